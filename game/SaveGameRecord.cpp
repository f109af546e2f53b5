/*
 * Writes the save header and reads whole save files into a record, without touching the running
 * game. Reading goes strictly forward: the header first, then the sections in file order, each
 * beginning where the one before it ended. A section reader wraps these steps, noting where each
 * section starts and, on failure, filling in the fault the caller sees. Counts, sizes and names
 * from the file are checked before they are used, so a damaged file ends in a fault.
 */
#include "game/SaveGameRecord.h"

#include "graphics/JpegCodec.h"
#include "platform/Bitmap.h"
#include "platform/ReadStop.h"
#include "platform/SaveValues.h"
#include "scene/SceneLoader.h"

#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

namespace {

// Four characters without a terminator, so it is compared by size with memcmp and never as a
// string.
constexpr char kMagic[4] = {'S', 'A', 'V', '1'};

// The month names in code page 1250.
constexpr const char* kMonthNames[12] = {
    "Janu\xE1r", "Febru\xE1r", "M\xE1rcius", "\xC1prilis", "M\xE1jus", "J\xFAnius",
    "J\xFAlius", "Augusztus", "Szeptember", "Okt\363ber", "November", "December",
};

// The picture is stored as a u32 size followed by that many JPEG bytes. A bitmap without pixels or
// a failed encoding does not spoil the save: the size is then 0, which ReadSaveHeaderRecord takes
// as no picture.
bool WriteThumbnail(Stream& stream, const Bitmap& thumbnail)
{
    DataBuffer jpeg;
    const JpegCodec codec;
    if (!thumbnail.HasPixels() || !codec.Encode(jpeg, thumbnail)) {
        jpeg.Free();
    }
    return WriteU32(stream, jpeg.Size()) && jpeg.Write(stream);
}

// A level folder or node name: one path component that is not "." or "..".
bool IsPlainName(const std::string_view name)
{
    // The colon is refused along with the separators because it would allow a drive prefix such as
    // "C:". An empty name passes.
    return name.find_first_of("\\/:") == std::string_view::npos && name != "." && name != "..";
}

// Runs the section reads and keeps the fault in step with them. It holds references only, so the
// stream, fault and stop must outlive it.
class SectionReader {
public:
    SectionReader(Stream& stream, SaveFault& fault, ReadStop& stop) : stream(stream), fault(fault), stop(stop) {}

    // Reads one section unless a stop comes first; on failure notes the position and why.
    template <typename Read>
    bool Section(const char* name, u32& offset, Read&& read)
    {
        // Set before the read, so the offset is known even for a section that fails.
        offset = stream.Tell();
        // The stop is asked first; once it says so, nothing more of the section is read.
        if (!stop.Now() && read(stream)) {
            return true;
        }
        fault.offset = stream.Tell();
        fault.section = name;
        // A section's own read may also have ended because of the stop, so this is asked again
        // before the file is blamed. Otherwise the bytes left decide: none means the file ended
        // too early, some means that a value was refused.
        fault.stopped = stop.Stopped();
        fault.reason = fault.stopped              ? "the read was stopped"
                       : BytesLeft(stream) == 0 ? "the file ends inside the section"
                                                : "a count or text length outside its bounds";
        return false;
    }

    // Records a fault found after the bytes were read. The caller passes the offset because the
    // stream has already moved on, and the constant false lets it return the call directly.
    bool Refuse(const char* name, const u32 offset, const char* reason)
    {
        fault.offset = offset;
        fault.section = name;
        fault.reason = reason;
        return false;
    }

private:
    Stream& stream;
    SaveFault& fault;
    ReadStop& stop;
};

// A node name may name a node in a folder ("closeups\desk"); it may not leave the level's folder.
bool IsNodeName(const std::string_view name)
{
    // An empty name is accepted: it names no node and so cannot lead anywhere.
    return name.empty() || IsContainedDataPath(name);
}

bool HasContainedNodeNames(const SceneSaveState& scene)
{
    return IsNodeName(scene.backName) && IsNodeName(scene.currentName);
}

}  // namespace

bool WriteSaveHeaderRecord(Stream& stream, const char* levelDir, const char* scenePath, const SaveDate& date,
                           const Bitmap& thumbnail)
{
    // This order is the file format, and ReadSaveHeaderRecord must read the same fields in the
    // same order. The chain ends at the first failed write, which leaves a partial header in the
    // stream.
    return stream.Write(kMagic, sizeof kMagic) == sizeof kMagic && WriteSaveText(stream, levelDir) &&
           WriteSaveText(stream, scenePath) && WriteU16(stream, date.year) && WriteU16(stream, date.month) &&
           WriteU16(stream, date.day) && WriteU16(stream, date.hour) && WriteU16(stream, date.minute) &&
           WriteThumbnail(stream, thumbnail);
}

bool ReadSaveHeaderRecord(Stream& stream, SaveHeaderRecord& header)
{
    char magic[sizeof kMagic] = {};
    if (stream.Read(magic, sizeof magic) != sizeof magic || std::memcmp(magic, kMagic, sizeof kMagic) != 0) {
        return false;
    }
    // Filled apart and moved out at the end, so a failed read leaves the caller's header as it
    // was.
    SaveHeaderRecord read;
    u32 thumbnailSize = 0;
    // The thumbnail size is held against the bytes left before it is used, so a damaged size
    // cannot ask for more than the file has.
    if (!ReadSaveText(stream, read.levelDir) || !ReadSaveText(stream, read.scenePath) ||
        !ReadU16(stream, read.date.year) || !ReadU16(stream, read.date.month) || !ReadU16(stream, read.date.day) ||
        !ReadU16(stream, read.date.hour) || !ReadU16(stream, read.date.minute) || !ReadU32(stream, thumbnailSize) ||
        thumbnailSize > BytesLeft(stream)) {
        return false;
    }
    if (thumbnailSize > 0 && !read.thumbnailJpeg.Read(stream, thumbnailSize)) {
        return false;
    }
    header = std::move(read);
    return true;
}

void FormatSaveDate(const SaveDate& date, char (&dateText)[kNameFieldSize], char (&timeText)[kNameFieldSize])
{
    // A month from a damaged file may be 0 or above 12; it gives an empty name instead of reading
    // outside the table.
    const char* const month = date.month >= 1 && date.month <= 12 ? kMonthNames[date.month - 1] : "";
    // The year 2007 becomes 7 and is printed as "07".
    std::snprintf(dateText, sizeof dateText, "'%02d %s %d", date.year - 2000, month, date.day);
    std::snprintf(timeText, sizeof timeText, "%02d:%02d", date.hour, date.minute);
}

bool ReadDocumentsSection(Stream& stream, std::vector<DocumentSaveEntry>& documents)
{
    i32 count = 0;
    // Checked before the vector is sized: a negative count would turn into a huge one in the cast.
    // 24 documents pass, 25 are refused.
    if (!ReadI32(stream, count) || count < 0 || count > kMaxSavedDocuments) {
        return false;
    }
    std::vector<DocumentSaveEntry> read(static_cast<std::size_t>(count));
    for (DocumentSaveEntry& document : read) {
        if (!ReadSaveText(stream, document.levelDir) || !ReadSaveText(stream, document.name)) {
            return false;
        }
    }
    documents = std::move(read);
    return true;
}

bool ReadSaveGameHeader(Stream& stream, SaveGameRecord& record, SaveFault& fault)
{
    // A stop that nobody triggers, since the header is short and is read in one go.
    ReadStop never;
    SectionReader reader(stream, fault, never);
    u32 headerOffset = stream.Tell();
    char magic[sizeof kMagic] = {};
    // The magic is tried on its own first, so that a foreign file gets its own reason instead of
    // the general one from Section.
    if (stream.Read(magic, sizeof magic) != sizeof magic || std::memcmp(magic, kMagic, sizeof kMagic) != 0) {
        return reader.Refuse("header", headerOffset, "not a \"SAV1\" file");
    }
    // ReadSaveHeaderRecord reads the magic itself, so the stream goes back to where the header
    // began, which need not be the start of the stream.
    stream.Seek(static_cast<i32>(headerOffset), kSeekFromStart);
    if (!reader.Section("header", headerOffset, [&](Stream& in) { return ReadSaveHeaderRecord(in, record.header); })) {
        return false;
    }
    // These texts come from the file and are checked before the caller can build paths from them.
    // The record already holds them when they are refused, so it must not be used after false.
    if (!IsPlainName(record.header.levelDir) || !IsContainedDataPath(record.header.scenePath)) {
        return reader.Refuse("header", headerOffset, "the level folder or scene path leads outside the level's folders");
    }
    return true;
}

bool ReadSaveGameSections(Stream& stream, SaveGameRecord& record, SaveFault& fault, const SaveTargets& targets,
                          ReadStop& stop)
{
    SectionReader reader(stream, fault, stop);
    // Empty tables stand in for those not given. Their sections must still be read, because the
    // next section is found only by reading through the one before it.
    const ItemTable noItems;
    const NarrationTable noNarrations;
    const VariableTable noVariables;
    const Notebook noNotes;
    const ItemTable& items = targets.items != nullptr ? *targets.items : noItems;
    const NarrationTable& narrations = targets.narrations != nullptr ? *targets.narrations : noNarrations;
    const VariableTable& variables = targets.variables != nullptr ? *targets.variables : noVariables;
    const Notebook& notebook = targets.notebook != nullptr ? *targets.notebook : noNotes;
    SaveSectionOffsets& at = record.offsets;
    // The order is that of the file and cannot be changed. The chain ends at the first failure,
    // with the earlier sections already in the record.
    const bool sectionsRead =
        reader.Section("items", at.items, [&](Stream& in) { return items.ReadSection(in, record.items, stop); }) &&
        reader.Section("narrations", at.narrations,
                       [&](Stream& in) { return narrations.ReadSection(in, record.narrations, stop); }) &&
        reader.Section("variables", at.variables,
                       [&](Stream& in) { return variables.ReadSection(in, record.variables, stop); }) &&
        reader.Section("documents", at.documents,
                       [&](Stream& in) { return ReadDocumentsSection(in, record.documents); }) &&
        reader.Section("notebook", at.notebook,
                       [&](Stream& in) { return notebook.ReadSection(in, record.notebook, stop); }) &&
        reader.Section("phone", at.phone, [&](Stream& in) { return Phone::ReadSection(in, record.phone); }) &&
        reader.Section("scene", at.scene, [&](Stream& in) { return ReadSceneSaveState(in, record.scene); });
    if (!sectionsRead) {
        return false;
    }
    // Section tells only whether the bytes could be read, so the names are judged afterwards. The
    // fault points to the start of the scene section.
    if (!HasContainedNodeNames(record.scene)) {
        return reader.Refuse("scene", at.scene, "a node name leads outside the level's folders");
    }
    record.trailingBytes = BytesLeft(stream);
    return true;
}

bool ReadSaveGame(Stream& stream, SaveGameRecord& record, SaveFault& fault, const SaveTargets& targets)
{
    ReadStop never;
    // The header read leaves the stream at the items section, where the second call has to begin.
    return ReadSaveGameHeader(stream, record, fault) && ReadSaveGameSections(stream, record, fault, targets, never);
}
