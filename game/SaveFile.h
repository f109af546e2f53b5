#pragma once

#include "platform/Types.h"

class Bitmap;
class DataBuffer;
class Stream;

// The header of a save file: "SAV1", level folder, scene path, local time, JPEG thumbnail.
struct SaveHeader {
    static bool Write(Stream& stream, const char* levelDir, const char* scenePath, const Bitmap& thumbnail);
    // The date text "'07 Március 14" (code page 1250) and the time text "09:05".
    static bool Read(Stream& stream, char (&levelDir)[kNameFieldSize], char (&scenePath)[kNameFieldSize],
                     char (&dateText)[kNameFieldSize], char (&timeText)[kNameFieldSize], Bitmap& thumbnail);
};

// The size of the thumbnail a save holds.
inline constexpr i32 kSaveThumbnailWidth = 150;
inline constexpr i32 kSaveThumbnailHeight = 75;

// The stored JPEG into the bitmap; an empty or undecodable one, or one declaring more than the
// thumbnail's size, leaves it without pixels (false).
bool DecodeThumbnail(const DataBuffer& jpeg, Bitmap& thumbnail);

// The info file "info.sav" in the save folder: byte 18 the adventure index, byte 19
// equal to 1 the resume flag. False when it is missing or shorter than its 34 bytes.
bool ReadSessionInfo(i32& adventureIndex, bool& resume);

// "<user data folder>\<name>": where saves ("Save") and screenshots go; false (empty) when there is
// no such folder, the name would leave it, or the path does not fit.
bool UserDataFilePath(const char* name, char (&out)[kPathFieldSize]);
// "<user data folder>\Save", or "<user data folder>\Save\<name>.sav" for a name; false when the
// path does not fit or the name would leave the folder.
bool SaveFolderPath(char (&out)[kPathFieldSize]);
bool SaveFilePath(const char* name, char (&out)[kPathFieldSize]);
// "<user data folder>\Save\<level>\ruma_<slot as two digits>.sav"; false when it does not fit or
// the level folder would leave the save folder.
bool SaveSlotPath(const char* levelDir, i32 slot, char (&out)[kPathFieldSize]);
