/*
 * Writes small dialogues.xml files into the test's data folder, loads them through DialogueIndex
 * and checks which path each name leads to. WriteIndex must come before Load, since the index is
 * read from the file at that moment. PathOf then turns the result of a lookup into a string that
 * the tests can compare.
 */
#include "game/DialogueIndex.h"

#include "tests/support/EngineHarness.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class DialogueIndexTest : public testing::Test, protected EngineHarness {
protected:
    void WriteIndex(const std::string& children) const
    {
        data.Write("level_00/Dialogue/dialogues.xml", "<dialogues>" + children + "</dialogues>");
    }

    // GetPath fills the caller's buffer and returns it, or returns null when there is no path. The
    // result is copied into a string before the local buffer goes away, and a pointer to anything
    // else shows up as its own marker text.
    std::string PathOf(const char* name) const
    {
        char path[kPathFieldSize];
        const char* result = index.GetPath(path, name);
        return result == nullptr ? "<null>" : (result == path ? result : "<another buffer>");
    }

    DialogueIndex index;
};

TEST_F(DialogueIndexTest, TheIndexGivesEachDialoguesFileBelowTheLevel)
{
    // The XML comment and the element called other are passed over, so four children give a count
    // of 2.
    WriteIndex("<dialogue name=\"Monk\" dir=\"monk\" file=\"monk.xml\"/><!-- x -->"
               "<dialogue name=\"baker\" dir=\"town\\baker\" file=\"talk.xml\"/><other name=\"skip\"/>");
    ASSERT_TRUE(index.Load("level_00"));
    EXPECT_EQ(index.Count(), 2);
    EXPECT_STREQ(index.LevelDir(), "level_00");
    EXPECT_EQ(PathOf("Monk"), "level_00\\Dialogue\\monk\\monk.xml");
    EXPECT_EQ(PathOf("MONK"), "level_00\\Dialogue\\monk\\monk.xml") << "ids differing only in case match";
    EXPECT_EQ(PathOf("baker"), "level_00\\Dialogue\\town\\baker\\talk.xml");
    EXPECT_EQ(PathOf("skip"), "<null>");
    EXPECT_EQ(PathOf("nobody"), "<null>");
    EXPECT_EQ(PathOf(nullptr), "<null>");
}

TEST_F(DialogueIndexTest, TheFirstOfTwoEqualNamesIsFound)
{
    // The names differ only in case, so both match Monk; the entry that comes first in the file
    // wins, hence folder a.
    WriteIndex("<dialogue name=\"monk\" dir=\"a\" file=\"1.xml\"/><dialogue name=\"MONK\" dir=\"b\" file=\"2.xml\"/>");
    ASSERT_TRUE(index.Load("level_00"));
    ASSERT_NE(index.Find("Monk"), nullptr);
    EXPECT_STREQ(index.Find("Monk")->dir, "a");
}

TEST_F(DialogueIndexTest, AnEntryWithoutAFolderNamesAFileDirectlyBelowTheDialogues)
{
    // A missing dir only shortens the path, while a missing file leaves nothing to name and gives
    // null.
    WriteIndex("<dialogue name=\"monk\" file=\"monk.xml\"/><dialogue name=\"nofile\" dir=\"a\"/>");
    ASSERT_TRUE(index.Load("level_00"));
    EXPECT_EQ(PathOf("monk"), "level_00\\Dialogue\\monk.xml");
    EXPECT_EQ(PathOf("nofile"), "<null>");
}

TEST_F(DialogueIndexTest, EntriesThatLeaveTheDialogueFolderGiveNoPath)
{
    // Entry a climbs out through its folder and b through its file, c and e start with a
    // separator, and d carries a drive letter.
    WriteIndex("<dialogue name=\"a\" dir=\"..\\..\" file=\"x.xml\"/>"
               "<dialogue name=\"b\" dir=\"monk\" file=\"..\\..\\..\\x.xml\"/>"
               "<dialogue name=\"c\" dir=\"\\etc\" file=\"x.xml\"/>"
               "<dialogue name=\"d\" dir=\"monk\" file=\"c:x.xml\"/>"
               "<dialogue name=\"e\" dir=\"monk\" file=\"/x.xml\"/>");
    ASSERT_TRUE(index.Load("level_00"));
    for (const char* name : {"a", "b", "c", "d", "e"}) {
        EXPECT_EQ(PathOf(name), "<null>") << name;
    }
}

TEST_F(DialogueIndexTest, LongAttributesAreCutToTheirFields)
{
    const std::string longName(150, 'n');
    WriteIndex("<dialogue name=\"" + longName + "\" dir=\"d\" file=\"f.xml\"/>");
    ASSERT_TRUE(index.Load("level_00"));
    // Of the 150 letters the first 99 are kept, and the entry is found under that cut name.
    const std::string cut(99, 'n');
    ASSERT_NE(index.Find(cut.c_str()), nullptr);
    EXPECT_EQ(std::string(index.Find(cut.c_str())->name), cut);
}

TEST_F(DialogueIndexTest, LoadingAgainReplacesTheEntriesAndAMissingIndexLeavesNone)
{
    WriteIndex("<dialogue name=\"monk\" dir=\"monk\" file=\"monk.xml\"/>");
    ASSERT_TRUE(index.Load("level_00"));
    data.Write("level_01/Dialogue/dialogues.xml", "<dialogues><dialogue name=\"guard\" dir=\"g\" file=\"g.xml\"/></dialogues>");
    ASSERT_TRUE(index.Load("level_01"));
    EXPECT_EQ(PathOf("monk"), "<null>");
    EXPECT_EQ(PathOf("guard"), "level_01\\Dialogue\\g\\g.xml");

    // No index was written for level_02: Load fails and the entries of level_01 are dropped too,
    // so no stale path can be given.
    EXPECT_FALSE(index.Load("level_02"));
    EXPECT_EQ(index.Count(), 0);
    EXPECT_EQ(PathOf("guard"), "<null>");
}

}  // namespace
