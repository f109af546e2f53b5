/*
 * Checks how the notebook reads its notes, marks them as found and stores the found ones in a save
 * section. Set-up loads three notes and their English names, then clears the recorded calls so
 * that the tests can compare whole call lists. Found entries refer to notes by index and keep the
 * order of finding, which Save writes and Load restores. Sections are written to an in-memory
 * stream, which has to be rewound before it is read.
 */
#include "game/Notebook.h"
#include "platform/SaveValues.h"
#include "tests/game/GameMediaFixture.h"
#include "tests/platform/files/StringStream.h"

#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

std::string Bytes(std::initializer_list<int> values)
{
    std::string bytes;
    for (const int value : values) {
        bytes.push_back(static_cast<char>(value));
    }
    return bytes;
}

// Notes a, b (both found by the movie "garden.kmv") and c, with names in "en" (a twice).
class NotebookTest : public GameMediaFixture {
protected:
    // The "other" element is no note and "zz" names no known id, so both are to be passed over.
    // "A" and "a" are the same id, and "b" gets no name.
    void SetUp() override
    {
        data.Write("Level_00/notebook.xml", R"(<note id="a" subtitle="garden.kmv"/><other id="x"/>)"
                                            R"(<note id="b" subtitle="GARDEN.KMV"/><note id="c"/>)");
        data.Write("Level_00/notebook_en.xml", R"(<note id="A" name="First"/><note id="zz" name="none"/>)"
                                               R"(<note id="a" name="Again"/><note id="c" name="Third"/>)");
        notebook.LoadFile();
        game.ClearCalls();
    }

    // Resolves each found entry through its index into Notes(), so the result shows the order of
    // finding and not the order in the file.
    std::vector<std::string> FoundIds() const
    {
        std::vector<std::string> ids;
        for (const NoteEntry& entry : notebook.Found()) {
            ids.emplace_back(notebook.Notes()[entry.noteIndex].id);
        }
        return ids;
    }

    Notebook notebook;
};

TEST_F(NotebookTest, ReadsTheTopLevelNotesAndTheirNames)
{
    ASSERT_EQ(notebook.Notes().size(), 3u);
    EXPECT_STREQ(notebook.Notes()[0].name, "Again") << "the last entry for an id wins";
    EXPECT_STREQ(notebook.Notes()[1].name, "");
    EXPECT_STREQ(notebook.Notes()[1].subtitle, "GARDEN.KMV");
    EXPECT_STREQ(notebook.Notes()[2].name, "Third");
}

TEST_F(NotebookTest, AMovieFindsEveryNoteItCarriesOnceAndFlashesPerFind)
{
    // The name matches "garden.kmv" and "GARDEN.KMV" alike, so one call finds two notes and
    // flashes twice. The second call finds both already there and does nothing.
    notebook.AddNoteForMovie("Garden.kmv", 4);
    EXPECT_EQ(FoundIds(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(notebook.Found()[1].day, 4u);
    EXPECT_EQ(game.Calls(), (Calls{"FlashMenuButton(note)", "FlashMenuButton(note)"}));
    game.ClearCalls();
    notebook.AddNoteForMovie("garden.kmv", 5);
    notebook.AddNoteForMovie("", 5);
    EXPECT_EQ(FoundIds().size(), 2u);
    EXPECT_TRUE(game.Calls().empty());
}

TEST_F(NotebookTest, AMovieWithoutANameFindsNoNoteWithoutAMovie)
{
    // Note "c" has no movie. An empty name must not count as equal to that empty field, or "c"
    // would be found here.
    notebook.AddNoteForMovie("", 1);
    EXPECT_TRUE(notebook.Found().empty());
}

TEST_F(NotebookTest, ANoteFoundAgainChangesNothing)
{
    // The first find wins: day 1 stays although day 2 is given later, and the one flash comes from
    // the first call.
    notebook.AddNote("C", 1, true);
    notebook.AddNote("c", 2, true);
    notebook.AddNote("unknown", 2, true);
    ASSERT_EQ(notebook.Found().size(), 1u);
    EXPECT_EQ(notebook.Found()[0].day, 1u);
    EXPECT_EQ(game.Calls(), Calls{"FlashMenuButton(note)"});
}

TEST_F(NotebookTest, TheSaveSectionHoldsTheFoundNotesInTheOrderFound)
{
    notebook.AddNote("c", 2, false);
    notebook.AddNote("a", 7, false);
    StringStream stream;
    ASSERT_TRUE(notebook.Save(stream));
    // Numbers are little-endian: version 0xFFFE, then the count 2. Each note is a 16-bit text
    // length that includes the closing zero, the text, and a 32-bit day. That makes 8 + 2 * (2 + 2
    // + 4) = 24 bytes.
    const std::string expected = Bytes({0xFE, 0xFF, 0, 0, 2, 0, 0, 0, 2, 0, 'c', 0, 2, 0, 0, 0, 2, 0, 'a', 0, 7, 0, 0, 0});
    EXPECT_EQ(stream.Text(), expected);
}

TEST_F(NotebookTest, LoadingKeepsTheOrderAndDropsUnknownIdsWithoutFlashing)
{
    StringStream stream;
    WriteU32(stream, Notebook::kSaveVersion);
    WriteU32(stream, 4);
    for (const auto& [id, day] : {std::pair{"c", 1u}, std::pair{"gone", 2u}, std::pair{"a", 3u}, std::pair{"b", 4u}}) {
        WriteSaveText(stream, id);
        WriteU32(stream, day);
    }
    // Loading replaces what was found before: "b" ends up last with day 4 from the section, not
    // first with day 9.
    notebook.AddNote("b", 9, false);
    stream.Seek(0, kSeekFromStart);
    ASSERT_TRUE(notebook.Load(stream));
    EXPECT_EQ(FoundIds(), (std::vector<std::string>{"c", "a", "b"}));
    EXPECT_EQ(notebook.Found()[2].day, 4u);
    EXPECT_TRUE(game.Calls().empty());
}

TEST_F(NotebookTest, AnIdOfNinetyNineCharactersIsKept)
{
    // With its closing zero the id takes 100 bytes. No bytes may be left over, which shows that
    // the day after it was read too.
    const std::string longId(99, 'n');
    data.Write("Level_00/notebook.xml", "<note id=\"" + longId + "\"/>");
    notebook.LoadFile();
    StringStream stream;
    WriteU32(stream, Notebook::kSaveVersion);
    WriteU32(stream, 1);
    WriteSaveText(stream, longId.c_str());
    WriteU32(stream, 6);
    stream.Seek(0, kSeekFromStart);
    ASSERT_TRUE(notebook.Load(stream));
    ASSERT_EQ(notebook.Found().size(), 1u);
    EXPECT_EQ(BytesLeft(stream), 0u);
}

TEST_F(NotebookTest, ASectionOfAnotherVersionRestoresNothingAndConsumesItsVersion)
{
    notebook.AddNote("a", 1, false);
    StringStream stream;
    WriteU32(stream, 0xFFFD);
    // This value stands behind the unknown version and must stay unread, so 4 of the 8 bytes are
    // left. Load still returns true, and the note found earlier is gone.
    WriteU32(stream, 0x12345678);
    stream.Seek(0, kSeekFromStart);
    ASSERT_TRUE(notebook.Load(stream));
    EXPECT_TRUE(notebook.Found().empty());
    EXPECT_EQ(BytesLeft(stream), 4u);
}

TEST_F(NotebookTest, AMissingNotesFileLeavesNoNotes)
{
    // The text breaks off inside an attribute. Set-up has already loaded three notes, so the empty
    // list shows that a failed reload does not keep the old ones.
    data.Write("Level_00/notebook.xml", "<note id=");
    notebook.LoadFile();
    EXPECT_TRUE(notebook.Notes().empty());
}

}  // namespace
