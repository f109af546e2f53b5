// tool-libs: scene game
// savdump: prints what the game reads from a "SAV1" save file.
//   savdump FILE.sav   the header and every section, with the byte offset where each starts
// A file that does not fit is reported on standard error with the offset and the reason, and
// the exit status is 1.

#include "game/SaveFile.h"
#include "game/SaveGameRecord.h"
#include "platform/Bitmap.h"
#include "tools/common/ToolFiles.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Writes into the line the caller has begun: the text starts with a space and has no newline, so
// the caller must end the line.
void PrintRotation(const f32 (&rotation)[3])
{
    std::printf(" rotation %g %g %g", static_cast<double>(rotation[0]), static_cast<double>(rotation[1]),
                static_cast<double>(rotation[2]));
}

// Takes everything from the record that ReadSaveGame filled, so it needs no stream and no seek.
void PrintHeader(const SaveHeaderRecord& header)
{
    const SaveDate& date = header.date;
    std::printf("header @0: level \"%s\" scene \"%s\" written %04u-%02u-%02u %02u:%02u\n", header.levelDir,
                header.scenePath, date.year, date.month, date.day, date.hour, date.minute);
    Bitmap thumbnail;
    // The JPEG is decoded only to learn its size in pixels. A thumbnail that does not decode is
    // reported by its byte count and does not make the dump fail.
    if (DecodeThumbnail(header.thumbnailJpeg, thumbnail)) {
        std::printf("  thumbnail: %u bytes of JPEG, %d x %d\n", header.thumbnailJpeg.Size(), thumbnail.Width(),
                    thumbnail.Height());
    } else {
        std::printf("  thumbnail: %u bytes, no picture\n", header.thumbnailJpeg.Size());
    }
}

// The entries of a list, read again from where its section starts (the file has been checked).
template <typename Entry>
std::vector<Entry> ListAt(Stream& stream, const u32 offset,
                          bool (*read)(Stream&, const std::function<bool(const Entry&)>&))
{
    std::vector<Entry> entries;
    // The seek is absolute, so it does not matter where an earlier section's read left the stream.
    stream.Seek(static_cast<i32>(offset), kSeekFromStart);
    read(stream, [&entries](const Entry& entry) {
        entries.push_back(entry);
        return true;
    });
    return entries;
}

// The item reader fills the slot array besides calling back per item, so it does not fit the
// signature ListAt takes and the seek and the read are done here.
void PrintItems(Stream& stream, const SaveGameRecord& record)
{
    std::vector<ItemSaveFlag> flags;
    i32 slots[kInventorySlotCount];
    // The value -1 marks an empty slot for the print loop below. Without the fill, a slot the
    // reader leaves alone would hold an indeterminate value.
    std::fill(std::begin(slots), std::end(slots), -1);
    stream.Seek(static_cast<i32>(record.offsets.items), kSeekFromStart);
    ItemTable::ReadEntries(
        stream,
        [&flags](const ItemSaveFlag& flag) {
            flags.push_back(flag);
            return true;
        },
        slots);
    std::printf("items @%u: %zu items\n", record.offsets.items, flags.size());
    for (const ItemSaveFlag& flag : flags) {
        std::printf("  item %d%s\n", flag.id, flag.inInventory ? " in the inventory" : "");
    }
    for (i32 slot = 0; slot < kInventorySlotCount; ++slot) {
        // With slots[2] == 7 this prints "slot 2: item 7"; a slot still at -1 prints nothing.
        if (slots[slot] != -1) {
            std::printf("  slot %d: item %d\n", slot, slots[slot]);
        }
    }
}

// Narrations and variables are read again from the stream through ListAt, while the documents are
// already held in the record and need only printing.
void PrintNamedValues(Stream& stream, const SaveGameRecord& record)
{
    const std::vector<NarrationSaveEntry> narrations =
        ListAt<NarrationSaveEntry>(stream, record.offsets.narrations, &NarrationTable::ReadEntries);
    std::printf("narrations @%u: %zu\n", record.offsets.narrations, narrations.size());
    for (const NarrationSaveEntry& narration : narrations) {
        std::printf("  \"%s\"%s\n", narration.name, narration.played ? " played" : "");
    }
    const std::vector<VariableSaveEntry> variables =
        ListAt<VariableSaveEntry>(stream, record.offsets.variables, &VariableTable::ReadEntries);
    std::printf("variables @%u: %zu\n", record.offsets.variables, variables.size());
    for (const VariableSaveEntry& variable : variables) {
        std::printf("  \"%s\" = %d\n", variable.name, variable.value);
    }
    std::printf("documents @%u: %zu\n", record.offsets.documents, record.documents.size());
    for (const DocumentSaveEntry& document : record.documents) {
        std::printf("  \"%s\" \"%s\"\n", document.levelDir, document.name);
    }
}

void PrintNotebookAndPhone(Stream& stream, const SaveGameRecord& record)
{
    std::vector<NoteSaveEntry> notes;
    // Starts as false, so a section counts as a known version only once the reader says so. The
    // flag tells a notebook of another version from a known one that holds zero notes.
    bool knownVersion = false;
    stream.Seek(static_cast<i32>(record.offsets.notebook), kSeekFromStart);
    Notebook::ReadEntries(stream, knownVersion, [&notes](const NoteSaveEntry& note) {
        notes.push_back(note);
        return true;
    });
    if (!knownVersion) {
        std::printf("notebook @%u: another version, no notes\n", record.offsets.notebook);
    } else {
        std::printf("notebook @%u: %zu notes\n", record.offsets.notebook, notes.size());
    }
    for (const NoteSaveEntry& note : notes) {
        std::printf("  \"%s\" day %u\n", note.id, note.day);
    }
    const PhoneSaveSection& phone = record.phone;
    // For another version only the offset is printed, and the return keeps the state, names and
    // status below from being shown as if they had been read. The scene still follows, as main
    // calls PrintScene separately.
    if (!phone.knownVersion) {
        std::printf("phone @%u: another version, not read (its four bytes belong to the scene)\n",
                    record.offsets.phone);
        return;
    }
    std::printf("phone @%u: state %u", record.offsets.phone, phone.state);
    // The four names are printed only in the two waiting states; in other states the line goes on
    // directly to the optional status.
    if (phone.state == Phone::kStateSmsWaiting || phone.state == Phone::kStateCallWaiting) {
        std::printf(" waiting \"%s\" variable \"%s\" narration \"%s\" function \"%s\"", phone.name, phone.variable,
                    phone.narration, phone.function);
    }
    if (phone.hasStatus) {
        std::printf(" status %d", phone.status ? 1 : 0);
    }
    // Ends the line that the state began, whichever of the optional parts were added to it.
    std::printf("\n");
}

// Builds each line in pieces: the newline stands at the front of the next piece, so that an
// optional rotation can still join the line before it.
void PrintScene(const SaveGameRecord& record)
{
    const SceneSaveState& scene = record.scene;
    std::printf("scene @%u: %s\n  back \"%s\"", record.offsets.scene, scene.inSubView ? "in a sub-view" : "in a node",
                scene.backName);
    // The back rotation is shown only for a sub-view; from a node just the back name is printed.
    // The current rotation below is printed in both cases.
    if (scene.inSubView) {
        PrintRotation(scene.backRotation);
    }
    std::printf("\n  current \"%s\"", scene.currentName);
    PrintRotation(scene.currentRotation);
    // An empty id, one whose first character is the terminator, means there is no dialogue line to
    // print.
    if (scene.dialogueId[0] != '\0') {
        std::printf("\n  dialogue \"%s\"", scene.dialogueId);
    }
    std::printf("\n");
    // Bytes left over are only mentioned; they do not change the exit status.
    if (record.trailingBytes > 0) {
        std::printf("%u bytes after the scene section\n", record.trailingBytes);
    }
}

}  // namespace

int main(const int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: savdump FILE.sav\n");
        return 1;
    }
    const std::string path = argv[1];
    std::vector<u8> bytes;
    if (!ReadFile(path, bytes)) {
        std::fprintf(stderr, "savdump: %s cannot be read\n", path.c_str());
        return 1;
    }
    ByteStream stream(bytes);
    SaveGameRecord record;
    SaveFault fault;
    // This check has to come before the printing: the print functions seek to the offsets it
    // stores in the record and ignore the results of their own reads. A file that fails here
    // prints nothing on standard output, only the fault.
    if (!ReadSaveGame(stream, record, fault)) {
        std::fprintf(stderr, "savdump: %s does not fit at byte %u (%s section): %s\n", path.c_str(), fault.offset,
                     fault.section, fault.reason);
        return 1;
    }
    PrintHeader(record.header);
    PrintItems(stream, record);
    PrintNamedValues(stream, record);
    PrintNotebookAndPhone(stream, record);
    PrintScene(record);
    return 0;
}
