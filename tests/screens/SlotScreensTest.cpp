/*
 * Checks how the load and save screens show their slots, when they ask before acting, and how they
 * report failure. A test usually writes slot files, opens a screen over the game menu, clicks a
 * slot and answers the box that appears. It then compares the recorded game calls, the name of the
 * current screen and the bytes of the slot file. Some results come only with later frames: a
 * notice after a confirmed save waits for the next one, and a load waits for its fade to end, so
 * the number of Frame calls is part of what is tested.
 */
#include "screens/LoadHandler.h"
#include "screens/MainMenuHandler.h"
#include "screens/MessageHandler.h"
#include "screens/SaveHandler.h"
#include "tests/screens/ScreenTestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using screens_test::SaveHeaderBytes;
using screens_test::ScreenWorld;

// Year, month, day, hour and minute, in header order. The one-digit hour and minute show that the
// time is padded, as 09:05.
constexpr u16 kMarch14th2007[5] = {2007, 3, 14, 9, 5};

// The test framework builds a new fixture for each test, so the journal, recorded calls and open
// screens start afresh.
class SlotScreensTest : public ::testing::Test, public ScreenWorld {
protected:
    void AddSlots(const char* screen)
    {
        // Call this before opening the screen, because the slots are filled as it opens and
        // controls added later would miss those messages.
        for (i32 id = 18; id <= 25; ++id) {
            AddControl(screen, id);
        }
    }
    // The default thumbnail size is one the slots show; the first test uses 300x150 for one they
    // leave out.
    void WriteSlot(const i32 slot, const std::string& scene = "scene_01", const i32 width = 150,
                   const i32 height = 75)
    {
        WriteFile(SlotFile(slot), SaveHeaderBytes("level_00", scene, kMarch14th2007, width, height));
    }
    std::vector<std::string> SlotMessages() const
    {
        std::vector<std::string> slots;
        // Ids 18 to 25 all start with 1 or 2. Ids such as 100 would pass as well, so tests that
        // use this add the slot controls alone.
        std::copy_if(journal.begin(), journal.end(), std::back_inserter(slots),
                     [](const std::string& entry) { return entry.starts_with("1") || entry.starts_with("2"); });
        return slots;
    }
    // Slots count from 1: slot 1 is control 18 and slot 8 is control 25.
    void ClickSlot(const char* screen, const i32 slot) { Click(screen, 17 + slot); }
    // Goes to whichever screen is on top, so the expected box has to be open by then.
    void Answer(const i32 id) { Click(CurrentName(), id); }
    void OpenOverGameMenu(const char* screen)
    {
        // Makes the game report its menu as open, and puts game_menu at the bottom so that a
        // closing slot screen has somewhere to return to.
        game.parked = true;
        menu->Open("game_menu");
        menu->Open(screen);
    }
};

TEST_F(SlotScreensTest, SlotsWithSaveFilesShowSceneDateTimeAndThumbnail)
{
    WriteSlot(2);
    // This slot differs twice: its scene has no display name, so the raw scene_09 is shown, and
    // its picture has another size, so no thumbnail is passed on.
    WriteSlot(5, "scene_09", 300, 150);
    WriteFile(SlotFile(7), "SAV0 not a save");
    // A folder under the slot's file name must be treated like a missing save, just as the wrong
    // header in slot 7.
    std::filesystem::create_directories(ProgramFolder() / SlotFile(8));
    AddSlots("load");
    menu->Open("load");
    // Two entries only: empty or unreadable slots get no message at all. The month's accented
    // letter is the single byte E1; the escape ends there because r is not a hex digit.
    EXPECT_EQ(SlotMessages(), (std::vector<std::string>{
                                  "19:0,0,Hall|'07 M\xE1rcius 14|09:05|150x75",
                                  "22:0,0,scene_09|'07 M\xE1rcius 14|09:05|none",
                              }));
    // The call is recorded with the names as stored in the file, before ScreenGame swaps in the
    // display names.
    EXPECT_TRUE(game.WasCalled("LookupDisplayNames(level_00,scene_01)"));
}

TEST_F(SlotScreensTest, SaveScreenShowsTheSameSlots)
{
    WriteSlot(1);
    AddSlots("save");
    menu->Open("save");
    EXPECT_EQ(SlotMessages(), (std::vector<std::string>{"18:0,0,Hall|'07 M\xE1rcius 14|09:05|150x75"}));
}

TEST_F(SlotScreensTest, SavingOverAnExistingSlotAsksAndCancelKeepsTheFile)
{
    WriteSlot(3);
    // Kept whole, so that even a partial write would show up in the comparison.
    const std::string before = ReadFile(SlotFile(3));
    OpenOverGameMenu("save");
    ClickSlot("save", 3);
    // Message 3, kind 2 for OK and Cancel, reply code 1.
    EXPECT_TRUE(game.WasCalled("ShowMessageBox(3,2,1)"));
    EXPECT_STREQ(CurrentName(), "msg_okcancel");
    Answer(MessageHandler::kCancel);
    EXPECT_STREQ(CurrentName(), "save");
    EXPECT_EQ(ReadFile(SlotFile(3)), before);
    // Matches on the start of the call, so a save to another path would fail the test too.
    EXPECT_TRUE(std::none_of(game.Calls().begin(), game.Calls().end(),
                             [](const std::string& call) { return call.starts_with("SaveGame"); }));
}

TEST_F(SlotScreensTest, SavingOverAnExistingSlotWithOkWritesItAndClosesBoxAndScreen)
{
    WriteSlot(3);
    OpenOverGameMenu("save");
    ClickSlot("save", 3);
    Answer(MessageHandler::kOk);
    EXPECT_TRUE(game.WasCalled("SaveGame(" + SlotPath(3) + ")"));
    EXPECT_EQ(ReadFile(SlotFile(3)), "saved");
    EXPECT_STREQ(CurrentName(), "game_menu");
    // Depth 0 with game_menu current means the box and the save screen were both closed, not just
    // covered.
    EXPECT_EQ(menu->Depth(), 0);
}

TEST_F(SlotScreensTest, AnEmptySlotIsSavedAtOnce)
{
    OpenOverGameMenu("save");
    ClickSlot("save", 6);
    EXPECT_FALSE(game.WasCalled("ShowMessageBox(3,2,1)"));
    EXPECT_EQ(ReadFile(SlotFile(6)), "saved");
    EXPECT_STREQ(CurrentName(), "game_menu");
}

TEST_F(SlotScreensTest, AFailedSaveKeepsTheScreenAndSaysSo)
{
    // The fake game then reports failure, and ScreenGame writes no file.
    game.saveGameResult = false;
    OpenOverGameMenu("save");
    ClickSlot("save", 6);
    // With no confirmation in between, the notice appears during the click itself.
    EXPECT_TRUE(game.WasCalled("ShowMessageBox(1,1,2)"));
    EXPECT_STREQ(CurrentName(), "msg_ok");
    Answer(MessageHandler::kOk);
    EXPECT_STREQ(CurrentName(), "save");

    // The slot is filled while the save screen is already open, and the click still has to ask
    // first.
    WriteSlot(4);
    // Without this, the notice recorded in the first half would spoil the check that none has come
    // yet.
    game.ClearCalls();
    ClickSlot("save", 4);
    Answer(MessageHandler::kOk);
    EXPECT_TRUE(game.WasCalled("SaveGame(" + SlotPath(4) + ")"));
    EXPECT_STREQ(CurrentName(), "save");
    // After a confirmed save the notice is held back: the confirmation closes first, save is
    // current again, and the next frame opens the notice.
    EXPECT_FALSE(game.WasCalled("ShowMessageBox(1,1,2)"));
    Frame();
    EXPECT_TRUE(game.WasCalled("ShowMessageBox(1,1,2)"));
    EXPECT_STREQ(CurrentName(), "msg_ok");
    Answer(MessageHandler::kOk);
    // One more frame after the OK must neither repeat the notice nor try the save again, hence the
    // count of 1 below.
    Frame();
    EXPECT_STREQ(CurrentName(), "save");
    EXPECT_EQ(std::count(game.Calls().begin(), game.Calls().end(), "SaveGame(" + SlotPath(4) + ")"), 1);
}

// A slot shown empty, its file empty or no save, is clicked as an empty one: the load screen
// offers nothing, the save screen writes it at once.
TEST_F(SlotScreensTest, ASlotThatDoesNotReadAsASaveIsClickedAsAnEmptyOne)
{
    // Two ways of not being a save: no bytes at all, and bytes with the wrong header.
    WriteFile(SlotFile(2), "");
    WriteFile(SlotFile(3), "SAV0 not a save");
    OpenOverGameMenu("load");
    ClickSlot("load", 2);
    ClickSlot("load", 3);
    EXPECT_FALSE(game.WasCalled("ShowMessageBox(4,2,1)"));
    EXPECT_STREQ(CurrentName(), "load");
    // Leaves the load screen, so that save opens directly over the game menu as in the other
    // tests.
    Click("load", SlotScreenHandler::kExit);

    menu->Open("save");
    ClickSlot("save", 2);
    EXPECT_FALSE(game.WasCalled("ShowMessageBox(3,2,1)"));
    EXPECT_EQ(ReadFile(SlotFile(2)), "saved");
    EXPECT_STREQ(CurrentName(), "game_menu");
}

// The game kept the slot's old file aside: the screen names it in a notice and closes at its OK,
// whether the slot was saved at once or after the confirmation.
TEST_F(SlotScreensTest, ASaveThatKeptTheOldFileAsideNamesItBeforeTheScreenCloses)
{
    game.keptAsideSave = "ruma_06.sav.bad";
    OpenOverGameMenu("save");
    ClickSlot("save", 6);
    EXPECT_EQ(ReadFile(SlotFile(6)), "saved");
    // Reply code 3 instead of the 2 used for failures: the OK to this notice closes the save
    // screen, while the OK to a failure leaves it open.
    EXPECT_TRUE(game.WasCalled("ShowMessageBoxNaming(8,1,3,ruma_06.sav.bad)"));
    EXPECT_STREQ(CurrentName(), "msg_ok");
    Frame();
    EXPECT_STREQ(CurrentName(), "msg_ok") << "one notice";
    Answer(MessageHandler::kOk);
    EXPECT_STREQ(CurrentName(), "game_menu");
    EXPECT_EQ(menu->Depth(), 0);

    WriteSlot(4);
    // The first half recorded the same notice, so the check below would pass without a new one.
    game.ClearCalls();
    menu->Open("save");
    ClickSlot("save", 4);
    Answer(MessageHandler::kOk);
    EXPECT_STREQ(CurrentName(), "save") << "the confirmation has closed";
    Frame();
    EXPECT_TRUE(game.WasCalled("ShowMessageBoxNaming(8,1,3,ruma_06.sav.bad)"));
    EXPECT_STREQ(CurrentName(), "msg_ok");
    Answer(MessageHandler::kOk);
    EXPECT_STREQ(CurrentName(), "game_menu");
    EXPECT_EQ(menu->Depth(), 0);
}

TEST_F(SlotScreensTest, AFailedSaveSaysWhyInTheGamesNotice)
{
    game.saveGameResult = false;
    // Replaces message 1 in the notice; the kind and reply code stay as for other failures.
    game.saveFailureNotice = 5;
    OpenOverGameMenu("save");
    ClickSlot("save", 6);
    EXPECT_TRUE(game.WasCalled("ShowMessageBox(5,1,2)"));
    EXPECT_STREQ(CurrentName(), "msg_ok");
}

TEST_F(SlotScreensTest, LoadAsksFadesAndLoadsTheChosenSlot)
{
    WriteSlot(2);
    OpenOverGameMenu("load");
    // Slot 1 has no file, so the click must not bring up the question.
    ClickSlot("load", 1);
    EXPECT_FALSE(game.WasCalled("ShowMessageBox(4,2,1)"));
    ClickSlot("load", 2);
    EXPECT_TRUE(game.WasCalled("ShowMessageBox(4,2,1)"));
    Answer(MessageHandler::kOk);
    EXPECT_STREQ(CurrentName(), "load");
    // OK only starts the fade. Input stays off until the load has been tried, so no second click
    // can get in between.
    EXPECT_TRUE(As<LoadHandler>("load").Fade().IsLeaving());
    EXPECT_FALSE(cursors.IsInputEnabled());
    // The first frame runs before the clock moves, the second sees a full second gone, and only
    // the third calls LoadGame.
    Frame();
    Wait(1.0);
    Frame();
    EXPECT_FALSE(game.WasCalled("LoadGame(" + SlotPath(2) + ")"));
    Frame();
    EXPECT_TRUE(game.WasCalled("LoadGame(" + SlotPath(2) + ")"));
    EXPECT_STREQ(CurrentName(), "game_menu");
    EXPECT_TRUE(cursors.IsInputEnabled());
}

TEST_F(SlotScreensTest, AFailedLoadLeavesTheLoadScreenOpenAndSaysSo)
{
    WriteSlot(2);
    game.loadResult = false;
    OpenOverGameMenu("load");
    ClickSlot("load", 2);
    Answer(MessageHandler::kOk);
    Frame();
    Wait(1.0);
    // The first of these frames ends the fade and the second tries the load, which fails.
    Frame();
    Frame();
    EXPECT_TRUE(game.WasCalled("LoadGame(" + SlotPath(2) + ")"));
    EXPECT_STREQ(CurrentName(), "load");
    // The fade has to be reset after a failure, or the screen would stay on its way out.
    EXPECT_FALSE(As<LoadHandler>("load").Fade().IsLeaving());
    EXPECT_TRUE(cursors.IsInputEnabled());
    // As with a confirmed save, the notice comes one frame after the failure.
    Frame();
    EXPECT_TRUE(game.WasCalled("ShowMessageBox(2,1,2)"));
    EXPECT_STREQ(CurrentName(), "msg_ok");
    Answer(MessageHandler::kOk);
    Frame();
    EXPECT_STREQ(CurrentName(), "load");
    EXPECT_FALSE(As<LoadHandler>("load").Fade().IsLeaving());
}

TEST_F(SlotScreensTest, LoadCancelAndOtherRepliesDoNothing)
{
    WriteSlot(2);
    OpenOverGameMenu("load");
    ClickSlot("load", 2);
    Answer(MessageHandler::kCancel);
    // The question was opened with reply code 1, so an answer carrying 3 must not start the load.
    Handler("load").OnMessage(16, 1, 3);
    EXPECT_FALSE(As<LoadHandler>("load").Fade().IsLeaving());
    Click("load", SlotScreenHandler::kExit);
    EXPECT_STREQ(CurrentName(), "game_menu");
}

// `starts` says whether this button should make the main menu begin its fade.
struct BoxCase {
    const char* box;
    i32 button;
    bool starts;
};

TEST_F(SlotScreensTest, MessageBoxesAnswerTheScreenBelowWithTheirReplyCode)
{
    AddControl("msg_ok", MessageHandler::kCaption);
    AddControl("msg_ok", MessageHandler::kMessage);
    const BoxCase cases[] = {
        {"msg_okcancel", MessageHandler::kOk, true},
        {"msg_okcancel", MessageHandler::kCancel, false},
        {"msg_ok", MessageHandler::kOk, true},
    };
    for (const BoxCase& entry : cases) {
        // Each round opens the main menu anew. The second case expects no fade right after the
        // first one started it, so the state must not carry over.
        menu->Open("main_menu");
        menu->Open(entry.box);
        // Sets the code directly on the box, as ScreenGame does after opening one; the main menu
        // acts on it only if the answer is OK.
        menu->SendToCurrent(19, 0, MainMenuHandler::kNewGameReply);
        Click(entry.box, entry.button);
        EXPECT_STREQ(CurrentName(), "main_menu") << entry.box;
        EXPECT_EQ(As<MainMenuHandler>("main_menu").Fade().IsLeaving(), entry.starts) << entry.box << entry.button;
        menu->Close();
    }
    // Drops whatever the loop's msg_ok round sent to the same two controls.
    journal.clear();
    game.ShowMessageBox(7, 1, 9);
    // The caption and text reach their controls as message 0 with a string. Message 4 to the text
    // control follows last, and its entry has no text because b is recorded only for message 0.
    EXPECT_EQ(journal, (std::vector<std::string>{"310:0,0,caption 7", "311:0,0,text 7", "311:4,0"}));
    EXPECT_EQ(As<MessageHandler>("msg_ok").ReplyCode(), 9);
}

}  // namespace
