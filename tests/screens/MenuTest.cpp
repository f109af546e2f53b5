/*
 * Drives the main menu and the game menu through their handlers, with a fake game recording what
 * they ask for and a journal recording messages sent to controls. Actions that leave a menu run at
 * the end of a fade out, so tests click, let frames and time pass, and then look at the recorded
 * calls and the current screen. The current game is represented by a save file that the tests
 * create or remove. A derived fixture replaces the next screens with unreadable files, to check
 * that a menu survives a failed opening with its input and fade in order.
 */
#include "compat/win32/Win32Report.h"
#include "screens/GameMenuHandler.h"
#include "screens/MainMenuHandler.h"
#include "tests/screens/ScreenTestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using screens_test::ScreenWorld;

class MenuTest : public ::testing::Test, public ScreenWorld {
protected:
    void WriteCurrentGame() const { WriteFile("Data/Save/ruma.sav", "SAV1"); }
    // Frames until the fade out has run its action.
    void FinishFade()
    {
        // The fade lasts one second, and its action runs one frame after the frame that reaches
        // the end; that is why two frames follow the wait.
        Frame();
        Wait(1.0);
        Frame();
        Frame();
    }
    bool Logged(const std::string& entry) const
    {
        // Entries are compared whole, so the control, the message and its values must all match.
        return std::find(journal.begin(), journal.end(), entry) != journal.end();
    }
    void OpenMainMenu()
    {
        // Added before the menu opens, because the handler sends the button its state during
        // opening and the journal has to catch it.
        AddControl("main_menu", MainMenuHandler::kResume);
        menu->Open("main_menu");
    }
};

TEST_F(MenuTest, ResumeIsEnabledOnlyWhenTheCurrentGameFileExists)
{
    OpenMainMenu();
    // Control 102 is the resume button; it gets message 21 when there is no file to resume and 20
    // when there is one.
    EXPECT_TRUE(Logged("102:21,0"));
    menu->Close();
    journal.clear();
    WriteCurrentGame();
    menu->Open("main_menu");
    EXPECT_TRUE(Logged("102:20,0"));
    menu->Close();
    journal.clear();
    std::filesystem::remove(ProgramFolder() / "Data/Save/ruma.sav");
    // A folder with the save file's name must not count as a current game, so a bare check that
    // the path exists would not be enough.
    std::filesystem::create_directories(ProgramFolder() / "Data/Save/ruma.sav");
    menu->Open("main_menu");
    EXPECT_TRUE(Logged("102:21,0"));
}

TEST_F(MenuTest, NewGameWithoutCurrentGameFadesOutAndStartsWithoutAsking)
{
    OpenMainMenu();
    Click("main_menu", MainMenuHandler::kNewGame);
    EXPECT_FALSE(game.WasCalled("ShowMessageBox(0,2,1)"));
    EXPECT_TRUE(As<MainMenuHandler>("main_menu").Fade().IsLeaving());
    Frame();
    Wait(0.5);
    Frame();
    // Half of the fade has passed. At the full second below the action is still pending, and the
    // next frame runs it.
    EXPECT_FALSE(game.WasCalled("NewGame()"));
    Wait(0.5);
    Frame();
    EXPECT_FALSE(game.WasCalled("NewGame()"));
    Frame();
    EXPECT_TRUE(game.WasCalled("NewGame()"));
    EXPECT_STREQ(CurrentName(), "none");
    // Input is off while a menu fades out, so it has to be back on once the game has started.
    EXPECT_TRUE(cursors.IsInputEnabled());
}

// One answer delivered to the menu, and whether it may start a new game.
struct ReplyCase {
    intptr_t answer;
    intptr_t reply;
    bool starts;
};

TEST_F(MenuTest, NewGameOverACurrentGameAsksAndOnlyItsOkAnswerStarts)
{
    WriteCurrentGame();
    // Both values must be 1: answer 2 with reply 1 does not start, nor does answer 1 with reply 3
    // or 0.
    const ReplyCase cases[] = {{1, 1, true}, {2, 1, false}, {1, 3, false}, {1, 0, false}};
    for (const ReplyCase& entry : cases) {
        menu->Open("main_menu");
        game.ClearCalls();
        Click("main_menu", MainMenuHandler::kNewGame);
        EXPECT_TRUE(game.WasCalled("ShowMessageBox(0,2,1)"));
        // With a current game the click just asks; the fade has to wait for the answer.
        EXPECT_FALSE(As<MainMenuHandler>("main_menu").Fade().IsLeaving());
        menu->Close();
        // The answer is handed straight to the handler as message 16, since the fake game records
        // the box request.
        Handler("main_menu").OnMessage(16, entry.answer, entry.reply);
        EXPECT_EQ(As<MainMenuHandler>("main_menu").Fade().IsLeaving(), entry.starts)
            << entry.answer << "," << entry.reply;
        // Run for refused answers too, so that a start wrongly scheduled would have had time to
        // show up.
        FinishFade();
        EXPECT_EQ(game.WasCalled("NewGame()"), entry.starts);
        // Closes whatever the case left open, so the next one begins without a current screen.
        while (menu->Current() != nullptr) {
            menu->Close();
        }
    }
}

TEST_F(MenuTest, FailedStartsBringTheMainMenuBack)
{
    // Both ways into the game fail here, and that is known only after the fade has already gone to
    // black.
    game.newGameResult = false;
    game.resumeResult = false;
    menu->Open("main_menu");
    Click("main_menu", MainMenuHandler::kNewGame);
    FinishFade();
    EXPECT_TRUE(game.WasCalled("NewGame()"));
    EXPECT_STREQ(CurrentName(), "main_menu");
    EXPECT_TRUE(As<MainMenuHandler>("main_menu").Fade().IsFadingIn());
    // The menu must come back as the current screen and not be stacked on top of itself.
    EXPECT_EQ(menu->Depth(), 0);

    // Using the same menu again proves that the failed new game left its buttons and fade usable.
    Click("main_menu", MainMenuHandler::kResume);
    FinishFade();
    EXPECT_TRUE(game.WasCalled("ResumeGame()"));
    EXPECT_STREQ(CurrentName(), "main_menu");
    EXPECT_TRUE(cursors.IsInputEnabled());
}

TEST_F(MenuTest, ResumeAndQuitRunAfterTheFade)
{
    menu->Open("main_menu");
    Click("main_menu", MainMenuHandler::kResume);
    FinishFade();
    EXPECT_TRUE(game.WasCalled("ResumeGame()"));
    EXPECT_STREQ(CurrentName(), "none");

    menu->Open("main_menu");
    Click("main_menu", MainMenuHandler::kQuit);
    EXPECT_FALSE(cursors.IsInputEnabled());
    FinishFade();
    EXPECT_TRUE(game.WasCalled("Quit()"));
    // The quit request is merely recorded by the fake game, so the menu remains current
    // afterwards.
    EXPECT_STREQ(CurrentName(), "main_menu");
}

TEST_F(MenuTest, ScreensThatDoNotExistYetLeaveTheMenuAsItIs)
{
    menu->Open("main_menu");
    // Options and encyclopedia are opened directly, without a fade; the extras further down are
    // opened after one, so that click needs FinishFade before the result can be judged.
    Click("main_menu", MainMenuHandler::kOptions);
    Click("main_menu", MainMenuHandler::kEncyclopedia);
    EXPECT_STREQ(CurrentName(), "main_menu");
    EXPECT_FALSE(As<MainMenuHandler>("main_menu").Fade().IsLeaving());
    Click("main_menu", MainMenuHandler::kExtras);
    FinishFade();
    EXPECT_STREQ(CurrentName(), "main_menu");
    EXPECT_TRUE(cursors.IsInputEnabled());
}

// Menus whose next screens have files that cannot be read (damaged, cut inside a tag, missing):
// every click on one names its file in a box and leaves the menu current and working.
class UnreadableScreensTest : public MenuTest {
protected:
    UnreadableScreensTest()
    {
        // No extra.xml is written below, which makes the extras the missing file. The two menus
        // use the file name empty, and the remaining screens get files that are damaged, cut short
        // or without content.
        data.Write("System/screens/main.xml",
                   "<screens name=\"main\">"
                   "<screen name=\"main_menu\" file=\"empty\"/><screen name=\"game_menu\" file=\"empty\"/>"
                   "<screen name=\"options\" file=\"options.xml\"/><screen name=\"extra\" file=\"extra.xml\"/>"
                   "<screen name=\"encyclopedia\" file=\"encyclopedia.xml\"/>"
                   "<screen name=\"load\" file=\"load.xml\"/><screen name=\"save\" file=\"save.xml\"/>"
                   "</screens>");
        data.Write("System/screens/options.xml", "\x01\x02 not a screen");
        data.Write("System/screens/save.xml", "<screen><button id=\"slot_1\" pos=\"10,10\"");
        data.Write("System/screens/load.xml", "<screen><static id=\"x\"/></scr");
        data.Write("System/screens/encyclopedia.xml", "");
        // The presenter stores each box in the fixture instead of showing it, and the earlier
        // presenter is kept for the destructor.
        previousPresenter = Win32SetModalBoxPresenter([this](const Win32ModalBox& box) { boxes.push_back(box); });
        testing::internal::CaptureStderr();
        menu->Load("System\\screens\\main.xml", g_guiHandlerFactory);
        // Ends the capture and drops its text. GoogleTest allows one stderr capture at a time, so
        // the tests could not start their own while this one was open.
        testing::internal::GetCapturedStderr();
    }
    // The installed presenter holds this fixture's address; left in place, a later box would be
    // written to a destroyed object.
    ~UnreadableScreensTest() override { Win32SetModalBoxPresenter(previousPresenter); }

    // The one box shown since the last call names the screen file.
    void ExpectOneBoxNaming(const char* file)
    {
        const std::string diskPath = (ProgramFolder() / "Data" / "System" / "screens" / file).string();
        // Fatal, because the next line reads the first element.
        ASSERT_EQ(boxes.size(), 1u) << file;
        EXPECT_EQ(boxes[0].text, "The screen cannot be opened: " + diskPath + " cannot be read.");
        // Emptied so that the next call counts just the boxes shown after this one.
        boxes.clear();
    }

    std::vector<Win32ModalBox> boxes;
    Win32ModalBoxPresenter previousPresenter;
};

TEST_F(UnreadableScreensTest, TheMainMenuStaysWhenItsScreensCannotBeRead)
{
    menu->Open("main_menu");
    testing::internal::CaptureStderr();
    Click("main_menu", MainMenuHandler::kOptions);
    ExpectOneBoxNaming("options.xml");
    Click("main_menu", MainMenuHandler::kEncyclopedia);
    ExpectOneBoxNaming("encyclopedia.xml");
    EXPECT_STREQ(CurrentName(), "main_menu");
    EXPECT_EQ(menu->Depth(), 0);

    // The extras come after the fade to black: the menu comes back from it.
    Frame();
    Wait(1.0);
    Frame();
    Click("main_menu", MainMenuHandler::kExtras);
    FinishFade();
    // Taken after the fade because the extras are opened there, and before the checks so that they
    // can search the text.
    const std::string err = testing::internal::GetCapturedStderr();
    ExpectOneBoxNaming("extra.xml");
    EXPECT_STREQ(CurrentName(), "main_menu");
    EXPECT_TRUE(cursors.IsInputEnabled());
    EXPECT_TRUE(As<MainMenuHandler>("main_menu").Fade().IsFadingIn());
    EXPECT_FALSE(As<MainMenuHandler>("main_menu").Fade().IsLeaving());
    EXPECT_NE(err.find("the screen \"extra\" cannot be opened"), std::string::npos) << err;

    // Still a menu that works.
    Click("main_menu", MainMenuHandler::kQuit);
    FinishFade();
    EXPECT_TRUE(game.WasCalled("Quit()"));
}

TEST_F(UnreadableScreensTest, TheGameMenuStaysWhenTheLoadAndSaveScreensCannotBeRead)
{
    // Save and Back do nothing unless the game holds a parked scene, so the save file would
    // otherwise not be tried at all.
    game.parked = true;
    menu->Open("game_menu");
    testing::internal::CaptureStderr();
    Click("game_menu", GameMenuHandler::kLoad);
    ExpectOneBoxNaming("load.xml");
    Click("game_menu", GameMenuHandler::kSave);
    ExpectOneBoxNaming("save.xml");
    testing::internal::GetCapturedStderr();
    EXPECT_STREQ(CurrentName(), "game_menu");
    EXPECT_EQ(menu->Depth(), 0);
    Click("game_menu", GameMenuHandler::kBack);
    FinishFade();
    EXPECT_TRUE(game.WasCalled("ResumeFromGameMenu()"));
}

TEST_F(MenuTest, GameMenuSaveAndBackNeedAParkedGame)
{
    menu->Open("game_menu");
    // Without a parked scene neither click may open a screen or begin a fade, while Load below
    // works regardless.
    Click("game_menu", GameMenuHandler::kSave);
    Click("game_menu", GameMenuHandler::kBack);
    EXPECT_STREQ(CurrentName(), "game_menu");
    EXPECT_FALSE(As<GameMenuHandler>("game_menu").Fade().IsLeaving());
    Click("game_menu", GameMenuHandler::kLoad);
    EXPECT_STREQ(CurrentName(), "load");
    menu->Close();

    game.parked = true;
    Click("game_menu", GameMenuHandler::kSave);
    EXPECT_STREQ(CurrentName(), "save");
    menu->Close();
    Click("game_menu", GameMenuHandler::kBack);
    FinishFade();
    EXPECT_TRUE(game.WasCalled("ResumeFromGameMenu()"));
}

TEST_F(MenuTest, GameMenuExitLeavesToTheMainMenuAfterTheFade)
{
    menu->Open("game_menu");
    Click("game_menu", GameMenuHandler::kExit);
    // One frame is too early for the request; it must wait until the fade has finished.
    Frame();
    EXPECT_FALSE(game.WasCalled("ReturnToMainMenu()"));
    FinishFade();
    EXPECT_TRUE(game.WasCalled("ReturnToMainMenu()"));
}

TEST_F(MenuTest, BackWithoutTheGameTakingTheMenuDownClosesIt)
{
    // The answer changes between the click and the action: the game no longer holds a parked scene.
    game.parked = true;
    menu->Open("game_menu");
    Click("game_menu", GameMenuHandler::kBack);
    game.parked = false;
    FinishFade();
    EXPECT_TRUE(game.WasCalled("ResumeFromGameMenu()"));
    // The game was asked to resume but did not take the menu down, so the menu has to close
    // itself; otherwise it would stay open after fading out.
    EXPECT_STREQ(CurrentName(), "none");
}

}  // namespace
