/*
 * Builds the paths of saves and other user files, and converts between the stored save header and
 * what callers show. Every path starts at the user data folder, and names that would leave it are
 * refused before any text is joined. The header functions leave the byte layout to the save record
 * code and add the clock, the date texts and the decoded thumbnail.
 */
#include "game/SaveFile.h"

#include "compat/win32/Win32Path.h"
#include "compat/win32/Win32Time.h"
#include "compat/win32/Win32UserFolders.h"
#include "game/SaveGameRecord.h"
#include "graphics/JpegCodec.h"
#include "platform/Bitmap.h"
#include "platform/DiskFile.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"

#include <cstdio>
#include <string>

namespace {

constexpr u32 kSessionInfoSize = 34;
constexpr u32 kSessionIndexByte = 18;
constexpr u32 kSessionResumeByte = 19;

}  // namespace

bool SaveHeader::Write(Stream& stream, const char* const levelDir, const char* const scenePath,
                       const Bitmap& thumbnail)
{
    // Local time, not UTC, since the date is shown to the player as it is stored.
    SYSTEMTIME now = {};
    GetLocalTime(&now);
    const SaveDate date{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute};
    return WriteSaveHeaderRecord(stream, levelDir != nullptr ? levelDir : "", scenePath != nullptr ? scenePath : "",
                                 date, thumbnail);
}

bool SaveHeader::Read(Stream& stream, char (&levelDir)[kNameFieldSize], char (&scenePath)[kNameFieldSize],
                      char (&dateText)[kNameFieldSize], char (&timeText)[kNameFieldSize], Bitmap& thumbnail)
{
    SaveHeaderRecord header;
    // Nothing is copied out before the whole header has been read, so a failure leaves the
    // caller's texts and bitmap untouched.
    if (!ReadSaveHeaderRecord(stream, header)) {
        return false;
    }
    CopyBounded(levelDir, header.levelDir);
    CopyBounded(scenePath, header.scenePath);
    FormatSaveDate(header.date, dateText, timeText);
    // The result is ignored: a save whose picture is missing or broken still has a usable header,
    // and the bitmap is then without pixels.
    DecodeThumbnail(header.thumbnailJpeg, thumbnail);
    return true;
}

bool DecodeThumbnail(const DataBuffer& jpeg, Bitmap& thumbnail)
{
    JpegCodec codec;
    // The limit has to be set before Decode, which is where the declared size matters.
    codec.LimitSize(kSaveThumbnailWidth, kSaveThumbnailHeight);
    if (jpeg.IsEmpty() || !codec.Decode(jpeg, thumbnail)) {
        thumbnail.Free();
        return false;
    }
    return true;
}

bool SaveFolderPath(char (&out)[kPathFieldSize])
{
    return UserDataFilePath("Save", out);
}

bool UserDataFilePath(const char* const name, char (&out)[kPathFieldSize])
{
    const std::string folder = UserDataFolder();
    // Cleared before the checks, so every failure leaves an empty path.
    out[0] = '\0';
    if (folder.empty() || name == nullptr || name[0] == '\0' || !PathStaysInside(name)) {
        return false;
    }
    const int length = std::snprintf(out, sizeof out, "%s\\%s", folder.c_str(), name);
    // snprintf returns the length the full text would need, so a value of sizeof out or more means
    // the path was cut. A cut path could name another file and is dropped.
    if (length < 0 || length >= static_cast<int>(sizeof out)) {
        out[0] = '\0';
        return false;
    }
    return true;
}

bool SaveFilePath(const char* const name, char (&out)[kPathFieldSize])
{
    char folder[kPathFieldSize];
    if (name == nullptr || !PathStaysInside(name) || !SaveFolderPath(folder)) {
        return false;
    }
    const int length = std::snprintf(out, sizeof out, "%s\\%s.sav", folder, name);
    // Unlike UserDataFilePath, a failure here does not empty the buffer, so callers must go by the
    // result.
    return length >= 0 && length < static_cast<int>(sizeof out);
}

bool SaveSlotPath(const char* const levelDir, const i32 slot, char (&out)[kPathFieldSize])
{
    char folder[kPathFieldSize];
    if (levelDir == nullptr || !PathStaysInside(levelDir) || !SaveFolderPath(folder)) {
        return false;
    }
    // Slot 7 gives "ruma_07.sav". Two digits are the least width, not a limit: slot 100 is written
    // in full.
    const int length = std::snprintf(out, sizeof out, "%s\\%s\\ruma_%02d.sav", folder, levelDir, slot);
    return length >= 0 && length < static_cast<int>(sizeof out);
}

bool ReadSessionInfo(i32& adventureIndex, bool& resume)
{
    char path[kPathFieldSize];
    DiskFile file;
    if (!SaveFilePath("info", path) || !file.Open(path, kModeRead)) {
        return false;
    }
    u8 bytes[kSessionInfoSize] = {};
    // A short file is refused as a whole, before either output is changed.
    if (file.Read(bytes, sizeof bytes) != sizeof bytes) {
        return false;
    }
    adventureIndex = bytes[kSessionIndexByte];
    resume = bytes[kSessionResumeByte] == 1;
    return true;
}
