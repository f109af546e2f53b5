/*
 * Exercises a table of documents, each known by a level folder and a name, through adding, looking
 * up, saving and loading. A case either adds to the fixture's table or feeds a hand-built byte
 * section to Load, then compares a copy of the contents with the expected list. Titles come from
 * XML files under the harness's data folder and are not part of the saved section, so a load has
 * to read them again. Expected sections are put together from SaveCount and SaveText, a count
 * followed by a folder and name per entry.
 */
#include "game/GlobalsTable.h"

#include "game/StreamValues.h"
#include "tests/platform/files/StringStream.h"
#include "tests/support/EngineHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The defaulted comparison goes field by field, which lets EXPECT_EQ compare whole vectors,
// including their order.
struct Entry {
    std::string dir;
    std::string name;
    std::string title;

    bool operator==(const Entry&) const = default;
};

// Copies the contents into plain strings, so that a snapshot can be compared with a literal list
// or another table. Staying below Count matters, because At gives null from there on.
std::vector<Entry> Entries(const GlobalsTable& table)
{
    std::vector<Entry> entries;
    for (i32 index = 0; index < table.Count(); ++index) {
        const GlobalDocument* document = table.At(index);
        entries.push_back({document->dir, document->name, document->title});
    }
    return entries;
}

// Builds a saved string: a two-byte length, low byte first, that includes the closing zero, then
// the characters and the zero. "map" has length 4, so it becomes 04 00, m, a, p, 00, six bytes in
// all.
std::string SaveText(const std::string& text)
{
    std::string bytes;
    const std::size_t length = text.size() + 1;
    bytes += static_cast<char>(length & 0xFF);
    bytes += static_cast<char>(length >> 8);
    bytes += text;
    bytes += '\0';
    return bytes;
}

std::string SaveCount(const i32 count)
{
    StringStream stream;
    WriteI32(stream, count);
    return stream.Text();
}

class GlobalsTableTest : public testing::Test, protected EngineHarness {
protected:
    // The title goes into the id attribute of the root element, which is where the table looks for
    // it. It is inserted unescaped, so it must hold no quote or ampersand.
    void WriteDocument(const std::string& name, const std::string& title) const
    {
        data.Write("level_00/Globals/" + name + ".xml", "<screen id=\"" + title + "\"><static/></screen>");
    }

    GlobalsTable table;
};

// Add succeeds even without a readable title: a screen without an id and a document without a file
// both get "Unknown".
TEST_F(GlobalsTableTest, TakingADocumentReadsItsTitle)
{
    WriteDocument("letter", "A letter from the abbot");
    data.Write("level_00/Globals/blank.xml", "<screen><static/></screen>");
    EXPECT_TRUE(table.Add("level_00", "letter"));
    EXPECT_TRUE(table.Add("level_00", "blank"));
    EXPECT_TRUE(table.Add("level_00", "missing"));
    EXPECT_EQ(Entries(table), (std::vector<Entry>{{"level_00", "letter", "A letter from the abbot"},
                                                  {"level_00", "blank", "Unknown"},
                                                  {"level_00", "missing", "Unknown"}}));
}

// Folder and name are compared without regard to case. The second Add reports success because the
// document is already there, but makes no new entry.
TEST_F(GlobalsTableTest, TakingTheSameDocumentTwiceKeepsOneEntry)
{
    EXPECT_TRUE(table.Add("level_00", "letter"));
    EXPECT_TRUE(table.Add("LEVEL_00", "Letter"));
    EXPECT_TRUE(table.Add("level_01", "letter")) << "another folder is another document";
    EXPECT_EQ(table.Count(), 2);
    EXPECT_NE(table.Find("Level_00", "LETTER"), nullptr);
}

// The loop takes doc0 to doc23, which fills all 24 places, so doc24 is the first one refused.
// Adding doc3 again still succeeds, so the search for an existing entry must come before the check
// for a full table.
TEST_F(GlobalsTableTest, TheTwentyFifthDocumentIsNotTaken)
{
    for (int index = 0; index < GlobalsTable::kCapacity; ++index) {
        EXPECT_TRUE(table.Add("level_00", ("doc" + std::to_string(index)).c_str()));
    }
    EXPECT_FALSE(table.Add("level_00", "doc24"));
    EXPECT_EQ(table.Count(), 24);
    EXPECT_EQ(table.Find("level_00", "doc24"), nullptr);
    EXPECT_TRUE(table.Add("level_00", "doc3")) << "one already taken is still there";
    EXPECT_EQ(table.At(24), nullptr);
    EXPECT_EQ(table.At(-1), nullptr);
}

TEST_F(GlobalsTableTest, FoldersAndNamesThatLeaveTheirFolderAreRefused)
{
    // A hundred characters are too many for a name, which is refused rather than shortened.
    const std::string tooLong(100, 'a');
    // The pairs cover climbing out with "..", absolute paths, a drive prefix, and empty, null or
    // overlong parts, in the folder as well as the name. "notes\..\..\x" goes down one folder and
    // up two, so it ends one above its start even though it begins harmlessly.
    const struct {
        const char* dir;
        const char* name;
    } refused[] = {
        {"level_00", "..\\..\\secret"}, {"level_00", "notes\\..\\..\\x"}, {"level_00", "/etc/passwd"},
        {"level_00", "\\root"},         {"level_00", "c:boot"},           {"..", "letter"},
        {"level_00\\..\\..", "letter"}, {"", "letter"},                   {"level_00", ""},
        {nullptr, "letter"},            {"level_00", nullptr},            {"level_00", tooLong.c_str()},
    };
    for (const auto& entry : refused) {
        EXPECT_FALSE(table.Add(entry.dir, entry.name))
            << (entry.dir != nullptr ? entry.dir : "null") << " / " << (entry.name != nullptr ? entry.name : "null");
    }
    EXPECT_EQ(table.Count(), 0);
    // Shows that a backslash alone is no reason to refuse a name.
    EXPECT_TRUE(table.Add("level_00", "notes\\page1")) << "a folder below the documents stays inside";
}

// The path is put together from the entry alone; no such document is written here. Index 1 equals
// the count and is therefore already outside.
TEST_F(GlobalsTableTest, TheDocumentPathLiesInTheLevelsGlobalsFolder)
{
    ASSERT_TRUE(table.Add("level_00", "letter"));
    char path[kPathFieldSize];
    ASSERT_TRUE(table.DocumentPath(0, path));
    EXPECT_STREQ(path, "level_00\\Globals\\letter.xml");
    EXPECT_FALSE(table.DocumentPath(1, path));
}

// Titles are left out of the section. With 4 bytes for the count, 11 for each folder, 9 for
// "letter" and 6 for "map", it comes to 41 bytes.
TEST_F(GlobalsTableTest, TheSaveSectionHoldsTheCountAndEachFolderAndName)
{
    ASSERT_TRUE(table.Add("level_00", "letter"));
    ASSERT_TRUE(table.Add("level_00", "map"));
    StringStream stream;
    ASSERT_TRUE(table.Save(stream));
    EXPECT_EQ(stream.Text(), SaveCount(2) + SaveText("level_00") + SaveText("letter") + SaveText("level_00") +
                                 SaveText("map"));
    EXPECT_EQ(SaveText("level_00").size(), 2u + 9u);
}

TEST_F(GlobalsTableTest, SavingAndLoadingGivesTheSameDocumentsWithTheirTitles)
{
    WriteDocument("letter", "Letter");
    WriteDocument("map", "Old map");
    ASSERT_TRUE(table.Add("level_00", "letter"));
    ASSERT_TRUE(table.Add("level_00", "map"));
    StringStream stream;
    ASSERT_TRUE(table.Save(stream));

    GlobalsTable loaded;
    // The entry added beforehand must vanish, as Load replaces the contents instead of adding to
    // them.
    ASSERT_TRUE(loaded.Add("level_00", "other"));
    stream.Rewind();
    ASSERT_TRUE(loaded.Load(stream));
    EXPECT_EQ(Entries(loaded), Entries(table));
    // Standing at the end shows that Load reads exactly its own section, which matters when other
    // data follows in the same stream.
    EXPECT_EQ(stream.Tell(), stream.GetSize());

    // A count of zero is a valid section and empties the table.
    StringStream empty(SaveCount(0));
    ASSERT_TRUE(loaded.Load(empty));
    EXPECT_EQ(loaded.Count(), 0);
}

TEST_F(GlobalsTableTest, ATruncatedSectionChangesNothing)
{
    GlobalsTable saved;
    ASSERT_TRUE(saved.Add("level_00", "letter"));
    ASSERT_TRUE(saved.Add("level_00", "map"));
    StringStream full;
    ASSERT_TRUE(saved.Save(full));
    ASSERT_TRUE(table.Add("level_00", "kept"));
    // Tries every proper prefix, from 0 to 40 of the 41 bytes. At 24 bytes the first entry is
    // complete, yet it must not show up, so the new entries may replace the old ones only after
    // the last has been read.
    for (std::size_t length = 0; length < full.Text().size(); ++length) {
        StringStream cut(full.Text().substr(0, length));
        EXPECT_FALSE(table.Load(cut)) << length << " bytes";
        EXPECT_EQ(Entries(table), (std::vector<Entry>{{"level_00", "kept", "Unknown"}})) << length << " bytes";
    }
}

TEST_F(GlobalsTableTest, ACountOutsideTheTableChangesNothing)
{
    ASSERT_TRUE(table.Add("level_00", "kept"));
    for (const i32 count : {-1, 25, 1000000}) {
        std::string bytes = SaveCount(count);
        // Supplies 25 full entries, so a count of 25 fails because of its value and not because
        // the data runs out. They all name the same document, so merging duplicates does not
        // rescue the section either.
        for (int index = 0; index < 25; ++index) {
            bytes += SaveText("level_00") + SaveText("doc");
        }
        StringStream stream(bytes);
        EXPECT_FALSE(table.Load(stream)) << count;
        EXPECT_EQ(table.Count(), 1) << count;
    }
}

TEST_F(GlobalsTableTest, LoadedEntriesThatLeaveTheLevelFolderAreDropped)
{
    WriteDocument("letter", "Letter");
    // Of the four entries, the first has a climbing name and the second an absolute folder, and
    // both are dropped. The third stays and the fourth merges with it, differing only in case. A
    // bad entry does not fail the load, unlike a bad count or a cut section.
    StringStream stream(SaveCount(4) + SaveText("level_00") + SaveText("..\\..\\..\\etc\\passwd") +
                        SaveText("\\abs") + SaveText("letter") + SaveText("level_00") + SaveText("letter") +
                        SaveText("level_00") + SaveText("LETTER"));
    ASSERT_TRUE(table.Load(stream));
    EXPECT_EQ(Entries(table), (std::vector<Entry>{{"level_00", "letter", "Letter"}}));
    EXPECT_EQ(stream.Tell(), stream.GetSize()) << "the whole section is consumed";
}

}  // namespace
