/*
 * Pins down the byte format of a save file and how its readers treat damaged, foreign and very
 * long input. The fixture loads small tables and WriteFile writes them section by section;
 * ReadSaveGame takes the bytes back into a record, which is applied to the tables in a separate
 * step. Bad files are made from a good one by cutting it or by replacing bytes at computed
 * offsets, so those offsets depend on the fixture's exact state. The later tests feed single
 * sections to their own readers and check where the stream stands afterwards, since the next
 * section starts there.
 */
#include "game/GlobalsTable.h"
#include "game/ItemTable.h"
#include "game/NarrationTable.h"
#include "game/Notebook.h"
#include "game/Phone.h"
#include "game/SaveFile.h"
#include "game/SaveGameRecord.h"
#include "game/StreamValues.h"
#include "platform/Bitmap.h"
#include "platform/ReadStop.h"
#include "scene/SceneSaveState.h"
#include "scene/VariableTable.h"
#include "tests/game/AllocatedBytes.h"
#include "tests/platform/files/StringStream.h"
#include "tests/support/EngineHarness.h"
#include "tools/common/JpegDeclaredSize.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Bytes from pairs of hex digits; spaces are skipped.
std::string Hex(const std::string& digits)
{
    // Spaces may stand only between pairs: two characters are taken at a time, so a lone digit
    // would shift the pairs after it.
    std::string bytes;
    for (std::size_t index = 0; index < digits.size();) {
        if (digits[index] == ' ') {
            ++index;
            continue;
        }
        bytes.push_back(static_cast<char>(std::stoi(digits.substr(index, 2), nullptr, 16)));
        index += 2;
    }
    return bytes;
}

// Uses the real writer, so names put into hand-made sections get its length, terminating zero and
// cut. That layout itself is checked against plain bytes in the SaveText test.
std::string Text(const std::string& text)
{
    StringStream stream;
    WriteSaveText(stream, text.c_str());
    return stream.Text();
}

// A saved text of a prefix and a number, as "n12".
std::string NumberedText(const char* prefix, const u32 number)
{
    std::string text = prefix;
    text += std::to_string(number);
    return Text(text);
}

std::string I32(const i32 value)
{
    StringStream stream;
    WriteI32(stream, value);
    return stream.Text();
}

std::string U32(const u32 value)
{
    StringStream stream;
    WriteU32(stream, value);
    return stream.Text();
}

// Year, month, day, hour, minute. The hour and the minute have one digit each, so the time text
// 09:05 shows the padding of both.
constexpr SaveDate kMarch14 = {2007, 3, 14, 9, 5};

// The sections of a small level: item key (id 5) in slot 0, lamp (id 7) not taken, narration
// "intro" played, variable "day" 3, no documents; an empty notebook and an idle phone.
class SaveSectionsTest : public testing::Test, protected EngineHarness {
protected:
    // The tables are loaded first, because the state set below hangs on entries that exist only
    // after loading. A failed ASSERT ends the setup before a missing entry is dereferenced, and
    // the test body is then skipped.
    void SetUp() override
    {
        data.Write("level_00/items.xml", "<items><item name=\"key\" id=\"5\"/><item name=\"lamp\" id=\"7\"/></items>");
        data.Write("level_00/narrations.xml", "<narrations><narration name=\"intro\"/></narrations>");
        data.Write("level_00/vars.xml", "<vars><var name=\"day\" def=\"0\"/></vars>");
        ASSERT_TRUE(items.LoadFile("level_00", "items.xml"));
        ASSERT_TRUE(narrations.LoadFile("level_00", "narrations.xml"));
        ASSERT_TRUE(variables.LoadFile("level_00\\vars.xml"));
        items.AddToInventory(items.FindItem("key"));
        narrations.Find("intro")->played = true;
        variables.Find("day")->value = 3;
        scene.inSubView = true;
        CopyBounded(scene.backName, "hall");
        // The two rotations use different axes and values, so a reader that mixed up the nodes or
        // the axes would be noticed.
        scene.backRotation[1] = 90.0f;
        CopyBounded(scene.currentName, "closeup");
        scene.currentRotation[0] = 1.0f;
    }

    // The calls follow the order in which ReadSaveGame expects the sections. Without an argument
    // the thumbnail has no pixels and is stored as a size of 0, which keeps the file short and its
    // offsets easy to compute. The checks are EXPECT because ASSERT can't be used in a function
    // that returns a value.
    std::string WriteFile(const Bitmap& thumbnail = Bitmap())
    {
        StringStream stream;
        EXPECT_TRUE(WriteSaveHeaderRecord(stream, "level_00", "scene_01", kMarch14, thumbnail));
        EXPECT_TRUE(items.Save(stream));
        EXPECT_TRUE(narrations.Save(stream));
        EXPECT_TRUE(variables.Save(stream));
        EXPECT_TRUE(documents.Save(stream));
        EXPECT_TRUE(notebook.Save(stream));
        EXPECT_TRUE(phone.Save(stream));
        EXPECT_TRUE(WriteSceneSaveState(stream, scene));
        return stream.Text();
    }

    ItemTable items;
    NarrationTable narrations;
    VariableTable variables;
    // Stays empty in these tests, so its section is just a count of 0.
    GlobalsTable documents;
    Notebook notebook;
    Phone phone;
    SceneSaveState scene;
};

struct ThumbnailCase {
    const char* name;
    u16 declaredWidth;
    u16 declaredHeight;
    // Expected both as the result of DecodeThumbnail and as whether the bitmap then has pixels.
    bool decodes;
};

class ThumbnailSizeTest : public testing::TestWithParam<ThumbnailCase> {};

// The stored picture is always 150 x 75; only the size its header declares changes.
TEST_P(ThumbnailSizeTest, OnlyAThumbnailOfAtMostItsSizeDecodes)
{
    const ThumbnailCase& thumbnailCase = GetParam();
    // The writer makes a real JPEG of the full size first. Patching only the declared size
    // afterwards leaves the rest of the data as it was, so the outcome depends on that size alone.
    Bitmap thumbnail(kSaveThumbnailWidth, kSaveThumbnailHeight, 24);
    thumbnail.Clear();
    StringStream stream;
    ASSERT_TRUE(WriteSaveHeaderRecord(stream, "level_00", "scene_01", SaveDate{}, thumbnail));
    StringStream file(stream.Text());
    SaveHeaderRecord header;
    ASSERT_TRUE(ReadSaveHeaderRecord(file, header));
    // Copied into a vector, the form SetDeclaredJpegSize changes, and then back into a DataBuffer
    // for the decoder.
    std::vector<u8> jpeg(header.thumbnailJpeg.Data(), header.thumbnailJpeg.Data() + header.thumbnailJpeg.Size());
    ASSERT_TRUE(SetDeclaredJpegSize(jpeg, thumbnailCase.declaredWidth, thumbnailCase.declaredHeight));
    DataBuffer declared;
    // std::copy writes into existing room, so the buffer must have its full size before the copy.
    ASSERT_TRUE(declared.Resize(static_cast<u32>(jpeg.size())));
    std::copy(jpeg.begin(), jpeg.end(), declared.Data());
    Bitmap decoded;
    EXPECT_EQ(DecodeThumbnail(declared, decoded), thumbnailCase.decodes);
    EXPECT_EQ(decoded.HasPixels(), thumbnailCase.decodes);
}

// Width and height are each exceeded by one on their own, so a check that covers only one of them
// fails here. The names become part of the test names, so they must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Sizes, ThumbnailSizeTest,
    testing::Values(ThumbnailCase{"AsWritten", 150, 75, true}, ThumbnailCase{"Smaller", 100, 50, true},
                    ThumbnailCase{"OneWider", 151, 75, false}, ThumbnailCase{"OneTaller", 150, 76, false},
                    ThumbnailCase{"Huge", 16000, 16000, false}),
    [](const testing::TestParamInfo<ThumbnailCase>& info) { return info.param.name; });

TEST_F(SaveSectionsTest, ASmallStateGivesTheseBytes)
{
    // Slot 0 holds the key's id 5 and the other 59 hold -1, the mark of an empty slot.
    std::string slots = I32(5);
    for (int slot = 1; slot < ItemTable::kSlotCount; ++slot) {
        slots += I32(-1);
    }
    // In file order: tag, level, scene path, five 16-bit date values, thumbnail size; items with
    // id and flag, then 60 slots (3C); narrations; variables; documents; notebook version and
    // count; phone version, state and status byte; scene. Numbers are little-endian, so 2007,
    // 0x07D7, is D7 07. A string built with an explicit length, such as ("intro", 6), takes in the
    // terminating zero that the stored length counts too.
    const std::string expected =
        "SAV1" + Hex("09 00 6C 65 76 65 6C 5F 30 30 00") + Hex("09 00") + std::string("scene_01", 9) +
        Hex("D7 07 03 00 0E 00 09 00 05 00") + Hex("00 00 00 00") +
        Hex("02 00 00 00  05 00 00 00 01  07 00 00 00 00  3C 00 00 00") + slots +
        Hex("01 00 00 00  06 00") + std::string("intro", 6) + Hex("01") +
        Hex("01 00 00 00  04 00") + std::string("day", 4) + Hex("03 00 00 00") +
        Hex("00 00 00 00") +
        Hex("FE FF 00 00  00 00 00 00") +
        Hex("F2 F0 00 00  00 00 00 00  00") +
        Hex("01  05 00") + std::string("hall", 5) + Hex("00 00 00 00  00 00 B4 42  00 00 00 00") + Hex("08 00") +
        std::string("closeup", 8) + Hex("00 00 80 3F  00 00 00 00  00 00 00 00");
    EXPECT_EQ(WriteFile(), expected);
}

TEST_F(SaveSectionsTest, EverySectionReadsBackAsWritten)
{
    Bitmap thumbnail(150, 75, 24);
    thumbnail.Clear();
    StringStream file(WriteFile(thumbnail));
    SaveGameRecord record;
    SaveFault fault;
    // The tables are passed along so that the record can hold its entries by table position rather
    // than by name or id.
    ASSERT_TRUE(ReadSaveGame(file, record, fault, {&items, &narrations, &variables, &notebook}))
        << fault.section << ": " << fault.reason;
    EXPECT_STREQ(record.header.levelDir, "level_00");
    EXPECT_STREQ(record.header.scenePath, "scene_01");
    EXPECT_EQ(record.header.date.year, 2007);
    EXPECT_EQ(record.header.date.minute, 5);
    Bitmap decoded;
    ASSERT_TRUE(DecodeThumbnail(record.header.thumbnailJpeg, decoded));
    EXPECT_EQ(decoded.Width(), 150);
    EXPECT_EQ(decoded.Height(), 75);

    // By the tables' positions: key (id 5), lamp (id 7); intro; day.
    ASSERT_EQ(record.items.inInventory.size(), 2u);
    EXPECT_EQ(record.items.inInventory[0], true);
    EXPECT_EQ(record.items.inInventory[1], false);
    EXPECT_EQ(record.items.slots[0], 5);
    EXPECT_EQ(record.items.slots[1], -1);
    ASSERT_EQ(record.narrations.played.size(), 1u);
    EXPECT_EQ(record.narrations.played[0], true);
    ASSERT_EQ(record.variables.values.size(), 1u);
    EXPECT_EQ(record.variables.values[0], 3);
    EXPECT_TRUE(record.documents.empty());
    EXPECT_TRUE(record.notebook.knownVersion);
    EXPECT_TRUE(record.phone.knownVersion);
    EXPECT_EQ(record.phone.state, 0u);
    EXPECT_TRUE(record.scene.inSubView);
    EXPECT_STREQ(record.scene.backName, "hall");
    EXPECT_EQ(record.scene.backRotation[1], 90.0f);
    EXPECT_STREQ(record.scene.currentName, "closeup");
    EXPECT_EQ(record.scene.currentRotation[0], 1.0f);
    // Nothing is left over, so the readers together consumed exactly what the writers produced.
    EXPECT_EQ(record.trailingBytes, 0u);

    // The tables still hold the state that was saved. Without these resets the checks below would
    // pass even if ApplySection did nothing.
    items.ResetInventory();
    narrations.ResetPlayed();
    variables.ResetToDefaults();
    items.ApplySection(record.items);
    narrations.ApplySection(record.narrations);
    variables.ApplySection(record.variables);
    EXPECT_EQ(items.SlotItemId(0), 5);
    EXPECT_TRUE(items.FindItem("key")->inInventory);
    // Saved as "intro" and found as "INTRO": the lookup ignores case.
    EXPECT_TRUE(narrations.Find("INTRO")->played);
    EXPECT_EQ(variables.Find("day")->value, 3);
}

TEST_F(SaveSectionsTest, TheHeaderGivesTheDateAndTimeTexts)
{
    StringStream file(WriteFile());
    char level[kNameFieldSize];
    char scenePath[kNameFieldSize];
    char date[kNameFieldSize];
    char time[kNameFieldSize];
    // Starts out with a size of its own, so the check below can tell a cleared picture from one
    // that was never filled.
    Bitmap thumbnail(4, 4, 24);
    ASSERT_TRUE(SaveHeader::Read(file, level, scenePath, date, time, thumbnail));
    EXPECT_STREQ(level, "level_00");
    EXPECT_STREQ(scenePath, "scene_01");
    // The year is cut to two digits and the month is written as a Hungarian name in a one-byte
    // encoding, where E1 is the accented a. The escape ends at the r, which is no hex digit; a
    // letter from a to f there would be read as part of it.
    EXPECT_STREQ(date, "'07 M\xE1rcius 14");
    EXPECT_STREQ(time, "09:05");
    EXPECT_FALSE(thumbnail.HasPixels()) << "a file without a thumbnail clears the picture";

    // Only the four-byte tag differs, so the refusal can come from nothing else.
    StringStream notSaved("SAV2" + file.Text().substr(4));
    EXPECT_FALSE(SaveHeader::Read(notSaved, level, scenePath, date, time, thumbnail));
}

TEST_F(SaveSectionsTest, EveryCutOfTheFileIsRefused)
{
    Bitmap thumbnail(150, 75, 24);
    thumbnail.Clear();
    const std::string whole = WriteFile(thumbnail);
    // Runs from the empty file up to one byte short of the whole, so each section is cut at each
    // of its bytes, the last one included. The reported offset may not lie beyond the bytes that
    // were there.
    for (std::size_t length = 0; length < whole.size(); ++length) {
        StringStream cut(whole.substr(0, length));
        SaveGameRecord record;
        SaveFault fault;
        ASSERT_FALSE(ReadSaveGame(cut, record, fault)) << "cut at " << length;
        EXPECT_LE(fault.offset, length);
    }
}

// The file with the bytes from offset to offset + count replaced.
std::string Patched(std::string file, const std::size_t offset, const std::string& bytes, const std::size_t count)
{
    // The file comes in by value, so the caller's whole file stays intact for the next case. The
    // new bytes may be shorter or longer than count; everything after them then moves.
    return file.replace(offset, count, bytes);
}

TEST_F(SaveSectionsTest, CountsAndLengthsOutsideTheirBoundsAreRefused)
{
    const std::string whole = WriteFile();
    // The offsets build on each other from here, and a change to the fixture's names or entry
    // counts must be carried into them. The level text starts after the four-byte tag.
    const std::size_t level = 4;
    // Two texts of 2 + 8 + 1 = 11 bytes and a date of 5 * 2 = 10 bytes: 4 + 11 + 11 + 10 = 36.
    const std::size_t thumbnailSize = level + 11 + 11 + 10;
    const std::size_t itemsAt = thumbnailSize + 4;
    // The item count, then two items of a four-byte id and a one-byte flag: 40 + 4 + 10 = 54.
    const std::size_t slotCountAt = itemsAt + 4 + 2 * 5;
    const std::size_t narrationsAt = slotCountAt + 4 + 60 * 4;
    // Past the narration count, the length and six bytes of "intro" with its zero, and the played
    // flag: 298 + 13 = 311.
    const std::size_t variablesAt = narrationsAt + 4 + 2 + 6 + 1;
    const std::size_t documentsAt = variablesAt + 4 + 2 + 4 + 4;
    // Skips the document count of 0 and the notebook's version, so it points at the note count.
    const std::size_t notebookCountAt = documentsAt + 4 + 4;
    // Past the note count and the idle phone's nine bytes: version, state and one status byte.
    // This comes to 346, where the sub view flag stands; the back node's text follows one byte
    // later.
    const std::size_t sceneAt = notebookCountAt + 4 + 9;
    struct Case {
        const char* what;
        std::size_t offset;
        std::string bytes;
        std::size_t replaced;
        const char* section;
    };
    // Replacing 2 bytes changes only a text's length field. Replacing 11 or 7 swaps a whole stored
    // text, "level_00" or "scene_01" with 11 and "hall" with 7, so the file stays well formed and
    // only the name itself can be refused. In "a\..\..\x" one step down is followed by two up,
    // which ends above the start.
    const std::vector<Case> cases = {
        {"level text of 65535 bytes", level, Hex("FF FF"), 2, "header"},
        {"level text of length 0", level, Hex("00 00"), 2, "header"},
        {"thumbnail larger than the file", thumbnailSize, U32(0x7FFFFFFF), 4, "header"},
        {"huge item count", itemsAt, I32(0x7FFFFFFF), 4, "items"},
        {"negative item count", itemsAt, I32(-1), 4, "items"},
        {"61 slots", slotCountAt, I32(61), 4, "items"},
        {"huge narration count", narrationsAt, I32(1 << 28), 4, "narrations"},
        {"huge variable count", variablesAt, I32(1 << 28), 4, "variables"},
        {"25 documents", documentsAt, I32(25), 4, "documents"},
        {"huge note count", notebookCountAt, U32(0xFFFFFFFFu), 4, "notebook"},
        {"scene text longer than the file", sceneAt + 1, Hex("FF 7F"), 2, "scene"},
        {"level folder climbing out", level, Text(".."), 11, "header"},
        {"scene path climbing out", level + 11, Text("..\\..\\etc"), 11, "header"},
        {"back node climbing out", sceneAt + 1, Text("..\\x"), 7, "scene"},
        {"back node climbing out of a folder", sceneAt + 1, Text("a\\..\\..\\x"), 7, "scene"},
        {"back node with an absolute name", sceneAt + 1, Text("\\hall"), 7, "scene"},
        {"back node with a slash first", sceneAt + 1, Text("/hall"), 7, "scene"},
        {"back node on a drive", sceneAt + 1, Text("c:hall"), 7, "scene"},
        {"back node with a colon", sceneAt + 1, Text("hall:x"), 7, "scene"},
    };
    for (const Case& entry : cases) {
        StringStream file(Patched(whole, entry.offset, entry.bytes, entry.replaced));
        SaveGameRecord record;
        SaveFault fault;
        EXPECT_FALSE(ReadSaveGame(file, record, fault)) << entry.what;
        // The named section shows that the read stopped at the damaged place and not at some later
        // result of it.
        EXPECT_STREQ(fault.section, entry.section) << entry.what;
    }
}

TEST_F(SaveSectionsTest, NodeNamesInFoldersReadBack)
{
    const std::string whole = WriteFile();
    // The back node's text: u16 length, then "hall" and its zero.
    const std::size_t backNameAt = whole.rfind("hall") - 2;
    // Both slashes are allowed inside a name, and dots count as a step up only when they are a
    // whole part: "hall..2" and "..hall" are plain names.
    for (const char* const name : {"views\\hall", "views/hall", "a\\b\\c", "hall..2", "..hall"}) {
        StringStream file(Patched(whole, backNameAt, Text(name), 7));
        SaveGameRecord record;
        SaveFault fault;
        ASSERT_TRUE(ReadSaveGame(file, record, fault)) << name << ": " << fault.section << ": " << fault.reason;
        EXPECT_STREQ(record.scene.backName, name);
        // The new name has another length than "hall", so this also shows that the reader goes on
        // at the right byte after it.
        EXPECT_STREQ(record.scene.currentName, "closeup");
    }
}

TEST_F(SaveSectionsTest, ALongNameIsCutButConsumedWhole)
{
    const std::string longName(150, 'n');
    // 0x97 is 151: the 150 letters and the zero. Built by hand because the writer would already
    // cut the name to 99.
    const std::string storedName = Hex("97 00") + longName + std::string(1, '\0');
    StringStream section(I32(1) + storedName + I32(42) + "after");
    std::vector<VariableSaveEntry> entries;
    // The reader hands over one entry at a time; the callback returns true to go on.
    ASSERT_TRUE(VariableTable::ReadEntries(section, [&entries](const VariableSaveEntry& entry) {
        entries.push_back(entry);
        return true;
    }));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(std::string(entries[0].name), std::string(99, 'n'));
    EXPECT_EQ(entries[0].value, 42);
    char rest[6] = {};
    // If only the 99 kept letters had been consumed, the value and these bytes would come from the
    // middle of the name.
    EXPECT_EQ(section.Read(rest, 5), 5u);
    EXPECT_STREQ(rest, "after");
}

// Entries naming no item, narration, variable or note, as a save passed around may hold them.
constexpr u32 kUnknownEntries = 300000;
// What reading one list may take, whatever its length: the table's own size and a little more.
constexpr u64 kListMemory = 64 << 10;

// Each list: a known entry, the unknown ones, the known entry again with another value. What the
// read keeps follows the table, not the list; the last entry for a name counts, as when every
// entry was applied in turn; the read asks whether to stop every kEntriesPerQuestion entries and
// ends at the first yes, the table unchanged.
TEST_F(SaveSectionsTest, ALongListTakesTheMemoryOfItsTableAndStopsWhenAsked)
{
    // Two ids differ only in case, so one saved "b" must mark both notes, as the expected "b@2
    // B@2" shows.
    data.Write("Level_00/notebook.xml", R"(<note id="a"/><note id="b"/><note id="B"/>)");
    notebook.LoadFile();
    const auto unknown = [](const std::function<std::string(u32)>& entry) {
        std::string entries;
        for (u32 index = 0; index < kUnknownEntries; ++index) {
            entries += entry(index);
        }
        return entries;
    };
    std::string slots;
    for (int slot = 0; slot < ItemTable::kSlotCount; ++slot) {
        slots += I32(slot == 0 ? 7 : -1);
    }
    // Each section object serves two reads, first the stopped one and then the full one, so
    // whatever the first leaves in it must not show in the second.
    ItemSaveSection itemSection;
    NarrationSaveSection narrationSection;
    VariableSaveSection variableSection;
    NotebookSaveSection noteSection;
    const auto foundNotes = [this] {
        std::string found;
        for (const NoteEntry& entry : notebook.Found()) {
            found += std::string(notebook.Notes()[entry.noteIndex].id) + "@" + std::to_string(entry.day) + " ";
        }
        return found;
    };
    struct LongList {
        const char* name;
        std::string section;
        // Applies the section only when the read returned true; the comma then turns the finished
        // apply into a true result. A stopped read therefore never reaches the table.
        std::function<bool(Stream&, ReadStop&)> readAndApply;
        // The table's state, as a text.
        std::function<std::string()> state;
        std::string applied;
    };
    // The unknown ids start at 1000, well clear of the table's 5 and 7. For items, narrations and
    // variables the first and last entry name the same thing with different values: "day" goes
    // from 3 past a saved 5 to 8, and keeping the first entry would give 5. The notebook list
    // names "b" first and "a" last, and its notes come out in that order.
    const LongList lists[] = {
        {"items",
         I32(kUnknownEntries + 2) + I32(7) + Hex("00") + unknown([](u32 index) { return I32(1000 + static_cast<i32>(index)) + Hex("01"); }) +
             I32(7) + Hex("01") + I32(ItemTable::kSlotCount) + slots,
         [&](Stream& in, ReadStop& stop) { return items.ReadSection(in, itemSection, stop) && (items.ApplySection(itemSection), true); },
         [this] { return std::to_string(items.FindItem("lamp")->inInventory) + " " + std::to_string(items.SlotItemId(0)); },
         "1 7"},
        {"narrations",
         I32(kUnknownEntries + 2) + Text("INTRO") + Hex("01") + unknown([](u32 index) { return NumberedText("n", index) + Hex("01"); }) +
             Text("intro") + Hex("00"),
         [&](Stream& in, ReadStop& stop) {
             return narrations.ReadSection(in, narrationSection, stop) && (narrations.ApplySection(narrationSection), true);
         },
         [this] { return std::to_string(narrations.Find("intro")->played); },
         "0"},
        {"variables",
         I32(kUnknownEntries + 2) + Text("day") + I32(5) + unknown([](u32 index) { return NumberedText("v", index) + I32(1); }) +
             Text("DAY") + I32(8),
         [&](Stream& in, ReadStop& stop) {
             return variables.ReadSection(in, variableSection, stop) && (variables.ApplySection(variableSection), true);
         },
         [this] { return std::to_string(variables.Find("day")->value); },
         "8"},
        {"notebook",
         U32(Notebook::kSaveVersion) + U32(kUnknownEntries + 2) + Text("b") + U32(2) +
             unknown([](u32 index) { return NumberedText("x", index) + U32(1); }) + Text("a") + U32(3),
         [&](Stream& in, ReadStop& stop) { return notebook.ReadSection(in, noteSection, stop) && (notebook.ApplySection(noteSection), true); },
         foundNotes,
         "b@2 B@2 a@3 "},
    };
    for (const LongList& list : lists) {
        SCOPED_TRACE(list.name);
        const std::string before = list.state();
        // If the state already matched, neither the check after the stopped read nor the one after
        // the full read would prove anything.
        ASSERT_NE(before, list.applied);
        u32 questions = 0;
        ReadStop askedOnly([&questions] {
            ++questions;
            return false;
        });
        StringStream stopped(list.section);
        // Says yes only to the second question. A third would be counted and answered no, so the
        // count of 2 below shows that the reader asked nothing more.
        ReadStop stopAtTheSecond([&questions] { return ++questions == 2; });
        ASSERT_FALSE(list.readAndApply(stopped, stopAtTheSecond));
        EXPECT_EQ(questions, 2u) << "not asked after its yes";
        EXPECT_LE(stopped.Tell(), list.section.size() / 2) << "the read ended at the yes";
        EXPECT_EQ(list.state(), before) << "a stopped read changes nothing";

        questions = 0;
        StringStream whole(list.section);
        // Made after the stream, so the stream's own copy of the list isn't counted.
        const AllocationCount memory;
        ASSERT_TRUE(list.readAndApply(whole, askedOnly));
        // Keeping even one byte for each unknown entry would take 300000 bytes against the 65536
        // allowed. Checked before the state texts below allocate strings of their own.
        EXPECT_LE(memory.Bytes(), kListMemory);
        EXPECT_EQ(list.state(), list.applied);
        EXPECT_EQ(whole.Tell(), list.section.size());
        EXPECT_GE(questions, kUnknownEntries / ReadStop::kEntriesPerQuestion) << "asked as the read goes on";
    }
}

TEST(SaveText, WritesTheTerminatingZeroAndCutsAt99)
{
    EXPECT_EQ(Text("level_00"), Hex("09 00 6C 65 76 65 6C 5F 30 30 00"));
    // The stored length is 0x64, 100: the 99 letters that are kept and the zero.
    EXPECT_EQ(Text(std::string(120, 'x')), Hex("64 00") + std::string(99, 'x') + std::string(1, '\0'));
}

TEST(NotebookSection, NotesOfTheKnownVersionAndNoneOfAnother)
{
    StringStream known(U32(Notebook::kSaveVersion) + U32(2) + Text("note_a") + U32(3) + Text("note_b") + U32(4));
    std::vector<NoteSaveEntry> notes;
    const auto keep = [&notes](const NoteSaveEntry& note) {
        notes.push_back(note);
        return true;
    };
    bool knownVersion = false;
    ASSERT_TRUE(Notebook::ReadEntries(known, knownVersion, keep));
    EXPECT_TRUE(knownVersion);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_STREQ(notes[1].id, "note_b");
    EXPECT_EQ(notes[1].day, 4u);

    notes.clear();
    StringStream other(U32(0xFFFD) + "next");
    // Another version is no failure: the read returns true and hands over no notes. The flag is
    // still true from the read before, so the check below shows that it was set again.
    ASSERT_TRUE(Notebook::ReadEntries(other, knownVersion, keep));
    EXPECT_FALSE(knownVersion);
    EXPECT_TRUE(notes.empty());
    EXPECT_EQ(other.Tell(), 4u) << "another version consumes its four bytes";
}

TEST(PhoneSection, EachVersionReadsItsTextsAndAnotherRewinds)
{
    struct Case {
        u32 version;
        u32 state;
        int texts;
        bool status;
    };
    // The number of texts depends on version and state: version 0 has three and no status byte,
    // version 1 adds the status byte, version 2 adds a fourth text. In state 2, where nothing
    // waits, no texts are stored but the status byte remains.
    const std::vector<Case> cases = {
        {Phone::kSaveVersion0, Phone::kStateSmsWaiting, 3, false}, {Phone::kSaveVersion1, Phone::kStateCallWaiting, 3, true},
        {Phone::kSaveVersion2, Phone::kStateSmsWaiting, 4, true},  {Phone::kSaveVersion2, 2, 0, true},
    };
    const char* const names[4] = {"sms_1", "var", "narr", "func"};
    for (const Case& entry : cases) {
        std::string bytes = U32(entry.version) + U32(entry.state);
        for (int text = 0; text < entry.texts; ++text) {
            bytes += Text(names[text]);
        }
        if (entry.status) {
            bytes += Hex("01");
        }
        // The extra bytes let a reader that takes too much succeed, so that the position check
        // catches it.
        StringStream stream(bytes + "tail");
        PhoneSaveSection section;
        ASSERT_TRUE(Phone::ReadSection(stream, section)) << std::hex << entry.version;
        EXPECT_EQ(stream.Tell(), bytes.size()) << std::hex << entry.version;
        EXPECT_EQ(section.state, entry.state);
        EXPECT_EQ(section.hasStatus, entry.status);
        EXPECT_STREQ(section.name, entry.texts > 0 ? "sms_1" : "");
        EXPECT_STREQ(section.function, entry.texts == 4 ? "func" : "");
        // One byte short, the section lacks its status byte or, in version 0, the zero of its last
        // text.
        StringStream cut(bytes.substr(0, bytes.size() - 1));
        EXPECT_FALSE(Phone::ReadSection(cut, section)) << std::hex << entry.version;
    }

    StringStream other(U32(0xF0F3) + "scene");
    PhoneSaveSection section;
    ASSERT_TRUE(Phone::ReadSection(other, section));
    EXPECT_FALSE(section.knownVersion);
    // Unlike the notebook, which consumes the four bytes of a version it doesn't know.
    EXPECT_EQ(other.Tell(), 0u) << "another version leaves its four bytes to the next section";
}

TEST(SceneSaveStateSection, TheBackRotationIsThereOnlyInASubView)
{
    SceneSaveState state;
    CopyBounded(state.backName, "hall");
    CopyBounded(state.currentName, "door");
    state.currentRotation[2] = -2.5f;
    StringStream node;
    ASSERT_TRUE(WriteSceneSaveState(node, state));
    // The flag, two texts of 2 + 4 + 1 bytes and one rotation of three floats. In a sub view the
    // back rotation would add 12 more.
    EXPECT_EQ(node.Text().size(), 1u + 7u + 7u + 12u);
    // Writing left the position at the end, so the same stream must go back to its start before it
    // is read.
    node.Rewind();
    SceneSaveState read;
    ASSERT_TRUE(ReadSceneSaveState(node, read));
    EXPECT_FALSE(read.inSubView);
    EXPECT_STREQ(read.backName, "hall");
    EXPECT_STREQ(read.currentName, "door");
    EXPECT_EQ(read.currentRotation[2], -2.5f);

    for (std::size_t length = 0; length < node.Text().size(); ++length) {
        StringStream cut(node.Text().substr(0, length));
        // Given a name beforehand, because a cut late in the section comes after "door" has been
        // read; the reader may hand over its results only once everything is there.
        SceneSaveState untouched;
        CopyBounded(untouched.currentName, "kept");
        EXPECT_FALSE(ReadSceneSaveState(cut, untouched)) << length;
        EXPECT_STREQ(untouched.currentName, "kept") << "a failed read leaves the state as it was";
    }
}

}  // namespace
