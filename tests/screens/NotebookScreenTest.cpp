/*
 * Tests the notebook screen with three found notes on a game day of 3. The fixture writes the note
 * lists, adds the notes and places recording controls for the list and the text box; the tests
 * then open the screen, pick day tabs or rows, and compare the exact messages in the journal. Row
 * values are indexes into the notes in the order found, which links the list to the text shown.
 */
#include "screens/NotebookHandler.h"
#include "tests/screens/ReadingScreensWorld.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace reading_test;

class NotebookScreenTest : public ::testing::Test, protected ReadingWorld {
protected:
    NotebookScreenTest()
    {
        data.Write("Level_00/notebook.xml",
                   "<note id=\"gate\" subtitle=\"gate_note\"/><note id=\"well\" subtitle=\"well_note\"/>"
                   "<note id=\"tower\" subtitle=\"\"/>");
        data.Write("Level_00/notebook_en.xml",
                   "<note id=\"gate\" name=\"The gate\"/><note id=\"well\" name=\"The well\"/>"
                   "<note id=\"tower\" name=\"The tower\"/>");
        notebook.LoadFile();
        game.DeclareVariable("day", 3);
        // The order of these calls fixes the indexes: well is 0, gate is 1 and tower is 2,
        // whatever their days.
        notebook.AddNote("well", 2, false);
        notebook.AddNote("gate", 1, false);
        notebook.AddNote("tower", 2, false);
        AddControl("notebook", NotebookHandler::kTextBox);
        AddControl("notebook", NotebookHandler::kNoteList);
    }

    NotebookHandler& Book() const { return As<NotebookHandler>("notebook"); }
    void Open()
    {
        screens->Open("notebook");
        // Drops the messages sent while opening, so the journal holds just what a test triggers.
        journal.clear();
    }
};

TEST_F(NotebookScreenTest, TabsUpToTodayAndTheMarkerOfTheSelectedDayAreShown)
{
    Open();
    EXPECT_TRUE(game.WasCalled("LockScreen(true)"));
    // Tabs count from zero and days from one, so this tab selects day 2.
    Click("notebook", NotebookHandler::kFirstTab + 1);
    EXPECT_EQ(Book().SelectedDay(), 2);
    EXPECT_TRUE(Visible("notebook", NotebookHandler::kFirstTab + 0));
    // The tab of the selected day is hidden; days 1 and 3 keep theirs, and days 4 and 5 are still
    // to come.
    EXPECT_FALSE(Visible("notebook", NotebookHandler::kFirstTab + 1));
    EXPECT_TRUE(Visible("notebook", NotebookHandler::kFirstTab + 2));
    EXPECT_FALSE(Visible("notebook", NotebookHandler::kFirstTab + 3));
    EXPECT_FALSE(Visible("notebook", NotebookHandler::kFirstTab + 4));
    for (i32 day = 1; day <= 5; ++day) {
        for (i32 selected = 1; selected <= day; ++selected) {
            EXPECT_EQ(Visible("notebook", NotebookHandler::MarkerId(day, selected)), day == 3 && selected == 2)
                << day << "_" << selected;
        }
    }
    // Day n has n markers, numbered row after row from 500: days 1 and 2 use 500 to 502, so day 3
    // starts at 503 and the last of the fifteen is 514.
    EXPECT_EQ(NotebookHandler::MarkerId(5, 5), 514);
    EXPECT_EQ(NotebookHandler::MarkerId(3, 1), 503);
}

TEST_F(NotebookScreenTest, TheListHoldsTheNotesOfTheSelectedDayInTheOrderFound)
{
    Open();
    Click("notebook", NotebookHandler::kFirstTab + 1);
    // Message 42 precedes the rows, and each 40 carries a note's index and name. Day 2 therefore
    // lists 0 and 2, skipping the gate of day 1.
    EXPECT_EQ(journal, (Journal{"206:42,0", "206:40,0,The well", "206:40,2,The tower"}));
    journal.clear();
    Click("notebook", NotebookHandler::kFirstTab);
    EXPECT_EQ(journal, (Journal{"206:42,0", "206:40,1,The gate"}));
}

TEST_F(NotebookScreenTest, ARowChosenShowsTheTextOfItsNoteFile)
{
    data.Write("Level_00/gate_note_en.srt",
               "1\r\n00:00\r\nThe code is\r\n@Gate\r\n2\r\n00:00\r\nfour digits.\r\n#\r\n");
    Open();
    Book().OnEvent(NotebookHandler::kNoteList, 1);
    // The heading comes first with style 1, then the texts of both records joined into one
    // paragraph with style 0.
    EXPECT_EQ(journal, (Journal{"205:51,0", "205:50,1,Gate", "205:50,0,The code is four digits.", "205:52,0"}));

    journal.clear();
    Book().OnEvent(NotebookHandler::kNoteList, 2);
    EXPECT_EQ(journal, (Journal{"205:51,0", "205:52,0"})) << "a missing file leaves the box empty";

    journal.clear();
    // Three notes give the valid indexes 0 to 2; one past the end and a negative value must both
    // be ignored.
    Book().OnEvent(NotebookHandler::kNoteList, 3);
    Book().OnEvent(NotebookHandler::kNoteList, -1);
    EXPECT_TRUE(journal.empty()) << "values outside the found notes change nothing";
}

TEST_F(NotebookScreenTest, ExitUnlocksTheSceneAndCloses)
{
    Open();
    Click("notebook", NotebookHandler::kExit);
    EXPECT_TRUE(game.WasCalled("LockScreen(false)"));
    EXPECT_STREQ(CurrentName(), "none");
}

}  // namespace
