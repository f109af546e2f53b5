/*
 * Drives a whole game through its public calls, one frame at a time: starting, changing scenes,
 * opening the game menu, saving, resuming and leaving. Each test writes or alters data files,
 * calls StartGame, then steps a hand-moved clock with Frame or Frames and looks at the current
 * scene, the active screens, the script logs and the save files. Work that is requested, such as a
 * scene change, is carried out by later frames, so the number of frames and the clock steps
 * between them matter. Several tests make one file unreadable or missing and check that play or
 * the menu goes on.
 */
#include "game/ItemTable.h"
#include "game/Level.h"
#include "game/SaveFile.h"
#include "gui/CursorManager.h"
#include "scene/Callback.h"
#include "scene/Scene.h"
#include "scene/SceneNode.h"
#include "scene/TimedCallbackList.h"
#include "tests/game/GameTestWorld.h"
#include "tests/support/FileCallHook.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

// Counts how a timer ended. While both counts are zero the timer has neither fired nor been
// cancelled, which is how the tests tell that it survived a failed scene change.
class CountingCallback final : public ICallback {
public:
    void Notify(void*) override { ++notified; }
    void Cancel(void*) override { ++cancelled; }

    int notified = 0;
    int cancelled = 0;
};

class GameFlowTest : public GameBoxesTest {
protected:
    // Only the files are written here. Each test calls StartGame itself, so it can first replace a
    // single file, as the tests for the broken menu and the finished level do.
    void SetUp() override { data.WriteStandardAdventure(); }
};

TEST_F(GameFlowTest, NewGameFromTheMainMenuPlaysTheAdventureAndReturnsToTheMenu)
{
    StartGame();
    EXPECT_EQ(TopScreen(game->MenuScreens()), "main_menu");
    EXPECT_EQ(g_guiRoot->Active(), game->MenuScreens());
    EXPECT_EQ(game->MenuMusic(), nullptr) << "the fixture has no menu music";

    ASSERT_TRUE(game->NewGame());
    ASSERT_NE(game->CurrentLevel(), nullptr);
    EXPECT_STREQ(game->GetLevelDir(), "level_00");
    ASSERT_NE(game->CurrentScene(), nullptr);
    EXPECT_STREQ(game->CurrentScene()->SceneKey(), "scene_01");
    EXPECT_EQ(CurrentNodeName(), "hall");
    EXPECT_EQ(game->GetVariable("scene_entry"), 1);
    EXPECT_EQ(game->GetVariable("hall_entry"), 1);
    EXPECT_EQ(game->GetVariable("door_entry"), 0);
    EXPECT_EQ(game->GetVariable("jump_map"), 0) << "entering a node clears jump_map";
    EXPECT_EQ(SceneScriptLog().front(), "enter scene_01");
    EXPECT_EQ(g_itemTable, game->CurrentLevel()->Items());
    EXPECT_EQ(g_itemTable->SlotItemId(0), 7) << "the default item is in the inventory";
    EXPECT_EQ(g_guiRoot->Active(), game->GameScreens());
    EXPECT_EQ(TopScreen(game->GameScreens()), "adventure");
    EXPECT_TRUE(Logged("adventure:4"));
    EXPECT_TRUE(Logged("adventure:25")) << "every scene starts with the map button off";
    EXPECT_FALSE(g_engineClock->IsPaused());

    Frames(3);
    game->OpenGameMenu();
    EXPECT_EQ(TopScreen(game->MenuScreens()), "game_menu");
    EXPECT_TRUE(game->IsGameMenuOpen());
    // The thumbnail is checked after a frame has run with the menu open; the tests that leave or
    // resume from the menu run this frame first as well.
    game->Frame();
    EXPECT_EQ(game->Thumbnail().Width(), 150);
    EXPECT_EQ(game->Thumbnail().Height(), 75);

    // An open game menu leaves no current scene, because the scene is parked. Leaving must
    // therefore clear both pointers, and the log shows that the parked scene was really deleted.
    game->ReturnToMainMenu();
    EXPECT_EQ(game->CurrentScene(), nullptr);
    EXPECT_EQ(game->ParkedScene(), nullptr);
    EXPECT_TRUE(ScriptLogged("delete scene_01 with gui"));
    EXPECT_EQ(g_guiRoot->Active(), game->MenuScreens());
    EXPECT_EQ(TopScreen(game->MenuScreens()), "main_menu");
    EXPECT_EQ(TopScreen(game->GameScreens()), "");
    EXPECT_TRUE(SaveFileExists("ruma.sav")) << "leaving through the game menu autosaves";
    Frames(2);
}

TEST_F(GameFlowTest, AFinishedFadeOutChangesTheSceneAndFreesTheOldOneInTheSameFrame)
{
    StartGame();
    ASSERT_TRUE(game->NewGame());
    // Kept to tell the old scene from the new one. It is not dereferenced after the frame that
    // changes the scene, as the scene is deleted there.
    Scene* const first = game->CurrentScene();
    game->RequestSceneChange("scene_01", "door");
    // The second request arrives while the fade-out of the first is already running and replaces
    // its target, so door is never entered and door_entry stays 0.
    game->RequestSceneChange("SCENE_02", "garden");
    EXPECT_TRUE(first->IsFadingOut());

    game->Frame();
    // Time passes only when the test moves the clock. After 1.01 the fade-out is finished, but the
    // frame that finishes it still holds the old scene; the change comes with the next frame.
    clock.Advance(1.01);
    game->Frame();
    EXPECT_TRUE(first->FadeOutDone());
    EXPECT_FALSE(g_cursorManager->IsInputEnabled()) << "the finished fade-out hides the cursor";
    EXPECT_EQ(game->CurrentScene(), first);
    EXPECT_FALSE(ScriptLogged("delete scene_01 with gui"));

    game->Frame();
    ASSERT_NE(game->CurrentScene(), first);
    EXPECT_STREQ(game->CurrentScene()->SceneKey(), "scene_02") << "the last request wins, matched without case";
    EXPECT_EQ(CurrentNodeName(), "garden");
    EXPECT_EQ(game->GetVariable("garden_scene_entry"), 1);
    EXPECT_EQ(game->GetVariable("garden_entry"), 1);
    EXPECT_EQ(game->GetVariable("door_entry"), 0);
    EXPECT_TRUE(ScriptLogged("delete scene_01 with gui")) << "the old scene goes in the frame of the change";
    EXPECT_TRUE(g_cursorManager->IsInputEnabled());
    EXPECT_FALSE(game->CurrentScene()->IsFadingOut());
}

TEST_F(GameFlowTest, AFailedSceneChangeLeavesTheOldScenePlaying)
{
    StartGame();
    ASSERT_TRUE(game->NewGame());
    Scene* const first = game->CurrentScene();
    CountingCallback timer;
    // The delay of 100 is far beyond the 2.02 that this test lets pass, so the timer cannot fire
    // by itself and hide a wrong cancellation.
    g_timedCallbacks->Add(100.0f, &timer, nullptr);

    // The direct call fails at once, without a fade; the same missing scene is then tried through
    // a request, which fades out first.
    EXPECT_FALSE(game->ChangeScene("scene_99", nullptr));
    EXPECT_EQ(game->CurrentScene(), first);
    EXPECT_EQ(g_timedCallbacks->PendingCount(), 1) << "a scene that cannot be read cancels no timer";

    game->RequestSceneChange("scene_99", nullptr);
    game->Frame();
    clock.Advance(1.01);
    // One frame finishes the fade-out and the next one tries the change. When that fails, the
    // cursor hidden by the fade comes back and the scene must become visible again.
    Frames(2);
    EXPECT_EQ(game->CurrentScene(), first);
    EXPECT_EQ(CurrentNodeName(), "hall");
    EXPECT_TRUE(g_cursorManager->IsInputEnabled());
    EXPECT_FALSE(ScriptLogged("delete scene_01 with gui"));
    clock.Advance(1.01);
    Frames(2);
    EXPECT_FALSE(game->CurrentScene()->IsFadingOut());
    EXPECT_EQ(timer.notified + timer.cancelled, 0);
    // A true result shows that the timer was still waiting. It also takes the callback off the
    // list before this local object goes out of scope.
    EXPECT_TRUE(g_timedCallbacks->Cancel(&timer, nullptr));
}

// A game menu whose file cannot be read is named and not opened: the game goes on where it was.
TEST_F(GameFlowTest, AGameMenuThatCannotBeReadLeavesTheGameGoing)
{
    data.Write("System/screens/main.xml",
               "<screens name=\"main\"><screen name=\"main_menu\" file=\"empty\"/>"
               "<screen name=\"game_menu\" file=\"game_menu.xml\"/><screen name=\"msg_ok\" file=\"empty\"/></screens>");
    // The button tag is never closed, so the file exists but cannot be parsed.
    data.Write("System/screens/game_menu.xml", "<screen><button id=\"back\"");
    testing::internal::CaptureStderr();
    StartGame();
    ASSERT_TRUE(game->NewGame());
    Scene* const playing = game->CurrentScene();
    // Emptied so that the later check for a shown game menu looks only at what OpenGameMenu does.
    screens.log.clear();
    game->OpenGameMenu();
    const std::string said = testing::internal::GetCapturedStderr();
    const std::string file = (ProgramFolder() / "Data" / "System" / "screens" / "game_menu.xml").string();
    ASSERT_EQ(boxes.size(), 1u) << said;
    EXPECT_EQ(boxes[0].text, "The screen cannot be opened: " + file + " cannot be read.");
    EXPECT_NE(said.find("caldrevin: the screen \"game_menu\" cannot be opened: \"" + file + "\" cannot be read\n"),
              std::string::npos)
        << said;
    EXPECT_EQ(game->CurrentScene(), playing);
    EXPECT_EQ(game->ParkedScene(), nullptr);
    EXPECT_FALSE(game->IsGameMenuOpen());
    EXPECT_EQ(g_guiRoot->Active(), game->GameScreens());
    EXPECT_NE(TopScreen(game->MenuScreens()), "game_menu");
    EXPECT_FALSE(Logged("show game_menu"));
    // Loading another node and seeing its entry script count to 1 shows that the scene still runs,
    // not merely that its pointer was kept.
    game->LoadNode("door", false);
    Frames(2);
    EXPECT_EQ(CurrentNodeName(), "door") << "the game goes on";
    EXPECT_EQ(game->GetVariable("door_entry"), 1);
}

// A scene whose start node's file is refused cannot be entered: the player is told, as for a scene
// that cannot be read, and goes on where they were, their timers kept.
TEST_F(GameFlowTest, ASceneWhoseStartNodeIsRefusedIsToldAndTheOldSceneGoesOn)
{
    // The scene file itself can be read and lists a second node that is not too deep, so the
    // refusal comes from the start node alone. The entry list sets a variable that would betray a
    // scene that was entered too early.
    data.Write("level_00/scene_03/scene.xml",
               "<scene><nodes><node name=\"deep\" file=\"deep.xml\"/><node name=\"fine\" file=\"fine.xml\"/></nodes>"
               "<start node=\"deep\"/><entry>" + AdventureFixture::SetVariable("garden_scene_entry", 1) +
                   "</entry></scene>");
    data.Write("level_00/scene_03/deep.xml", TooDeepNode());
    data.Write("level_00/scene_03/fine.xml", AdventureFixture::StandNode(AdventureFixture::SetVariable("garden_entry", 1)));
    StartGame();
    ASSERT_TRUE(game->NewGame());
    Scene* const first = game->CurrentScene();
    CountingCallback timer;
    g_timedCallbacks->Add(100.0f, &timer, nullptr);

    testing::internal::CaptureStderr();
    game->RequestSceneChange("scene_03", nullptr);
    // This frame runs the fade-out, and the two after the clock step finish it and try the scene,
    // so the box appears only then.
    game->Frame();
    clock.Advance(1.01);
    Frames(2);
    const std::string said = testing::internal::GetCapturedStderr();
    const std::string deep = (ProgramFolder() / "Data" / "level_00" / "scene_03" / "deep.xml").string();
    ASSERT_EQ(boxes.size(), 1u) << said;
    EXPECT_EQ(boxes[0].title, "ERROR");
    EXPECT_EQ(boxes[0].text, "The place cannot be entered: " + deep + " cannot be read.");
    EXPECT_NE(said.find("\"" + deep + "\" is refused or damaged"), std::string::npos) << said;
    EXPECT_EQ(game->CurrentScene(), first);
    EXPECT_EQ(CurrentNodeName(), "hall");
    EXPECT_EQ(game->GetVariable("garden_scene_entry"), 0) << "the refused scene's entry list never ran";
    EXPECT_EQ(g_timedCallbacks->PendingCount(), 1) << "the old scene's timers stay";
    EXPECT_TRUE(g_cursorManager->IsInputEnabled());
    // A second clock step gives the old scene time to come back from black.
    clock.Advance(1.01);
    Frames(2);
    EXPECT_FALSE(game->CurrentScene()->IsFadingOut()) << "the black of the fade-out is lifted";

    // Its other nodes are reached by name: the scene is refused only where it cannot be entered.
    game->LoadNode("door", false);
    Frames(2);
    EXPECT_EQ(CurrentNodeName(), "door") << "the player goes on";
    EXPECT_TRUE(g_timedCallbacks->Cancel(&timer, nullptr));
}

TEST_F(GameFlowTest, FinishingTheLevelFromAScriptEndsTheGameInThatFrame)
{
    // Replaces the hall node with one whose entry starts a timer of 0.5; the timer calls the
    // function done, which finishes the level from inside a running script.
    data.Write("level_00/scene_01/hall.xml",
               "<node type=\"stand\"><entry><cmd name=\"timer\" time=\"0.5\" cback=\"done\"/></entry>"
               "<functions><function name=\"done\"><cmd name=\"finish_level\"/></function></functions></node>");
    data.Write("Save/ruma.sav", "old game");
    data.Write("Save/info.sav", std::string(34, '\0'));
    StartGame();
    ASSERT_TRUE(game->NewGame());
    EXPECT_FALSE(SaveFileExists("ruma.sav")) << "a new game deletes the current-game file";
    // NewGame has just deleted the first file, so another is written. Its absence at the end can
    // then only come from finishing the level.
    data.Write("Save/ruma.sav", "old game");
    game->Frame();
    ASSERT_NE(game->CurrentScene(), nullptr);

    // 0.6 passes the timer's 0.5, so a single frame fires it, ends the game and brings up the main
    // menu.
    clock.Advance(0.6);
    game->Frame();
    EXPECT_EQ(game->CurrentScene(), nullptr);
    EXPECT_TRUE(game->IsGameCompleted());
    EXPECT_FALSE(SaveFileExists("ruma.sav"));
    EXPECT_EQ(g_guiRoot->Active(), game->MenuScreens());
    EXPECT_EQ(TopScreen(game->MenuScreens()), "main_menu");
    Frames(2);
}

TEST_F(GameFlowTest, AnAdventureThatCannotStartLeavesTheMenuWithoutAScene)
{
    StartGame();
    EXPECT_FALSE(game->StartAdventure("level_99", true));
    // A folder name that steps upwards is refused just like a level that does not exist.
    EXPECT_FALSE(game->StartAdventure("..\\level_00", true));
    EXPECT_EQ(game->CurrentLevel(), nullptr);
    EXPECT_EQ(game->CurrentScene(), nullptr);

    data.Write("level_00/level.xml", "<level><start scene=\"scene_missing\"/></level>");
    // The running game is destroyed before StartGame builds the next one, which then starts with
    // the changed level file.
    game.reset();
    StartGame();
    EXPECT_FALSE(game->NewGame());
    EXPECT_EQ(game->CurrentScene(), nullptr) << "no empty scene stays current";
    EXPECT_EQ(g_guiRoot->Active(), game->MenuScreens());
    Frames(2);
}

TEST_F(GameFlowTest, TheRulesViewShowsTheBoardAndLeavesWithoutSaving)
{
    StartGame();
    game->StartRulesView();
    ASSERT_NE(game->CurrentScene(), nullptr);
    EXPECT_STREQ(game->CurrentScene()->SceneKey(), "scene_02");
    EXPECT_EQ(CurrentNodeName(), "garden");
    EXPECT_TRUE(game->IsRulesViewActive());
    EXPECT_EQ(game->GetVariable("viewRules"), 1);
    EXPECT_TRUE(Logged("adventure:12"));
    Frames(2);

    // Unlike leaving through the game menu, ending the rules view writes no current game.
    game->EndRulesView();
    EXPECT_EQ(game->CurrentScene(), nullptr);
    EXPECT_FALSE(game->IsRulesViewActive());
    EXPECT_FALSE(SaveFileExists("ruma.sav"));
    EXPECT_EQ(TopScreen(game->MenuScreens()), "main_menu");

    // The board now points to a scene that does not exist. The view must then leave nothing half
    // open: no scene, no active flag and no game screen.
    data.Write("level_00/level.xml", "<level><board scene=\"nowhere\" node=\"x\"/></level>");
    game.reset();
    StartGame();
    game->StartRulesView();
    EXPECT_EQ(game->CurrentScene(), nullptr);
    EXPECT_FALSE(game->IsRulesViewActive());
    EXPECT_EQ(g_guiRoot->Active(), game->MenuScreens());
    EXPECT_EQ(TopScreen(game->GameScreens()), "");
}

TEST_F(GameFlowTest, ResumeWithoutACurrentGameStartsANewOne)
{
    StartGame();
    // Loading a named file that is missing simply fails, whereas resuming without a current game
    // falls back to a new one.
    EXPECT_FALSE(game->LoadGame("does-not-exist.sav"));
    ASSERT_TRUE(game->ResumeGame());
    ASSERT_NE(game->CurrentScene(), nullptr);
    EXPECT_EQ(CurrentNodeName(), "hall");
}

// The fallback to a new game waits behind the notice; the damaged file is kept aside, not lost.
TEST_F(GameFlowTest, ResumeWithAnUnreadableCurrentGameKeepsItAsideBehindTheNotice)
{
    data.Write("Save/ruma.sav", "SAV1 cut short");
    StartGame();
    // True here does not mean that a scene is running: the call also succeeds when it has put up
    // the notice and left the new game for later.
    ASSERT_TRUE(game->ResumeGame());
    EXPECT_EQ(game->CurrentScene(), nullptr) << "the new game starts after the notice";
    EXPECT_EQ(g_guiRoot->Active(), game->MenuScreens());
    EXPECT_EQ(TopScreen(game->MenuScreens()), "msg_ok");
    EXPECT_FALSE(SaveFileExists("ruma.sav"));
    EXPECT_TRUE(SaveFileExists("ruma.sav.bad"));
    EXPECT_EQ(ReadFileBytes(ProgramFolder() / "Data" / "Save" / "ruma.sav.bad"), "SAV1 cut short");
}

// A second damaged current game does not take the place of the first one kept aside.
TEST_F(GameFlowTest, EveryUnreadableCurrentGameIsKeptUnderANameOfItsOwn)
{
    StartGame();
    // The same file is damaged three times. The first copy gets the plain .bad name and later ones
    // are numbered from 2, so no round overwrites an earlier copy.
    for (const char* bytes : {"SAV1 first", "SAV1 second", "SAV1 third"}) {
        data.Write("Save/ruma.sav", bytes);
        ASSERT_TRUE(game->ResumeGame());
        game->MenuScreens()->Close();
    }
    const std::filesystem::path save = ProgramFolder() / "Data" / "Save";
    EXPECT_EQ(ReadFileBytes(save / "ruma.sav.bad"), "SAV1 first");
    EXPECT_EQ(ReadFileBytes(save / "ruma.sav.2.bad"), "SAV1 second");
    EXPECT_EQ(ReadFileBytes(save / "ruma.sav.3.bad"), "SAV1 third");
    EXPECT_FALSE(SaveFileExists("ruma.sav"));
}

// A current game that reads but cannot be loaded (its scene is gone) is kept aside behind the
// notice, not deleted by the new game that follows.
TEST_F(GameFlowTest, ACurrentGameWhoseSceneIsGoneIsKeptAsideBehindTheNotice)
{
    StartGame();
    ASSERT_TRUE(game->NewGame());
    // Opening the menu, running a frame and leaving makes the game write a real autosave, which
    // the test can then make unloadable.
    game->OpenGameMenu();
    game->Frame();
    game->ReturnToMainMenu();
    const std::filesystem::path save = ProgramFolder() / "Data" / "Save";
    const std::string saved = ReadFileBytes(save / "ruma.sav");
    ASSERT_FALSE(saved.empty());
    // The save still reads correctly, but the scene it names can no longer be loaded.
    std::filesystem::remove_all(ProgramFolder() / "Data" / "level_00" / "scene_01");

    testing::internal::CaptureStderr();
    ASSERT_TRUE(game->ResumeGame());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(game->CurrentScene(), nullptr);
    EXPECT_EQ(g_guiRoot->Active(), game->MenuScreens());
    EXPECT_EQ(TopScreen(game->MenuScreens()), "msg_ok");
    EXPECT_FALSE(SaveFileExists("ruma.sav"));
    EXPECT_EQ(ReadFileBytes(save / "ruma.sav.bad"), saved);
    EXPECT_NE(err.find("reads, but its game cannot be loaded"), std::string::npos) << err;
}

// Leaving for the main menu with a save that fails: the main menu comes with the notice over it,
// which says why (a read-only disk, no permission); the last good current game stays.
TEST_F(GameFlowTest, AnAutosaveThatFailsOnLeavingIsToldOverTheMainMenu)
{
    // Six empty messages come first, so that the messages with ids 6 and 7 also stand at places 6
    // and 7, counted from zero.
    data.Write("System/messages.xml", "<messages><message/><message/><message/><message/><message/><message/>"
                                      "<message id=\"6\" msg=\"read-only\"/><message id=\"7\" msg=\"no permission\"/>"
                                      "</messages>");
    StartGame();
    ASSERT_TRUE(game->NewGame());
    game->OpenGameMenu();
    game->Frame();
    game->ReturnToMainMenu();
    // The bytes of a save that worked; each failing round below must leave exactly these on disk.
    const std::string lastGood = ReadFileBytes(ProgramFolder() / "Data" / "Save" / "ruma.sav");
    ASSERT_FALSE(lastGood.empty());
    EXPECT_EQ(TopScreen(game->MenuScreens()), "main_menu") << "a save that works tells nothing";

    // Each error code is paired with the message that explains it: a read-only file system with 6,
    // refused permission with 7.
    const std::pair<int, i32> reasons[] = {{EROFS, 6}, {EACCES, 7}};
    for (const auto& [error, notice] : reasons) {
        ASSERT_TRUE(game->ResumeGame());
        // Moves the game away from the saved node, so that a save which went through by mistake
        // would differ from the last good one.
        game->LoadNode("door", false);
        game->OpenGameMenu();
        game->Frame();
        // Set up only after the game has been resumed and the menu opened, so that just the save
        // on leaving meets the failure. The object ends with the round, before the next resume.
        FileCallHookScope hook;
        hook.Fail(FileCall::kCreate, error);
        screens.log.clear();
        game->ReturnToMainMenu();
        EXPECT_EQ(game->ParkedScene(), nullptr);
        EXPECT_EQ(g_guiRoot->Active(), game->MenuScreens());
        EXPECT_EQ(TopScreen(game->MenuScreens()), "msg_ok");
        const GuiManager& menus = *game->MenuScreens();
        ASSERT_GT(menus.Depth(), 0);
        // The top screen is not part of this stack, so its last entry is the screen directly below
        // the notice.
        EXPECT_STREQ(menus.Stacked(menus.Depth() - 1)->Name(), "main_menu") << "over the main menu";
        EXPECT_EQ(game->SaveFailureNotice(), notice);
        EXPECT_TRUE(Logged("msg_ok:19"));
        EXPECT_EQ(ReadFileBytes(ProgramFolder() / "Data" / "Save" / "ruma.sav"), lastGood);
        // Closes the notice so that the next round starts from the main menu again.
        game->MenuScreens()->Close();
    }
}

// A load that failed from the game menu took the parked game: leaving then has nothing to save and
// tells nothing.
TEST_F(GameFlowTest, LeavingAfterAFailedLoadTellsNoFailedSave)
{
    StartGame();
    ASSERT_TRUE(game->NewGame());
    game->OpenGameMenu();
    game->Frame();
    char other[kPathFieldSize];
    ASSERT_TRUE(SaveFilePath("other", other));
    // Saving works with the menu open, while the game is parked. The scene folder is removed only
    // afterwards, so the file is good and the load fails because of the missing scene.
    ASSERT_TRUE(game->SaveGame(other));
    std::filesystem::remove_all(ProgramFolder() / "Data" / "level_00" / "scene_01");
    ASSERT_FALSE(game->LoadGame(other));
    ASSERT_EQ(game->ParkedScene(), nullptr);
    game->ReturnToMainMenu();
    EXPECT_EQ(TopScreen(game->MenuScreens()), "main_menu");
}

TEST_F(GameFlowTest, LeavingTheGameMenuFadesTheSceneBackIn)
{
    StartGame();
    ASSERT_TRUE(game->NewGame());
    Scene* const scene = game->CurrentScene();
    game->OpenGameMenu();
    EXPECT_EQ(game->CurrentScene(), nullptr);
    EXPECT_TRUE(g_engineClock->IsPaused());
    game->Frame();
    // Resuming brings back the very same scene object, so the menu parks the scene and does not
    // reload it.
    game->ResumeFromGameMenu();
    EXPECT_EQ(game->CurrentScene(), scene);
    EXPECT_FALSE(game->IsGameMenuOpen());
    EXPECT_FALSE(g_engineClock->IsPaused());
    EXPECT_EQ(g_guiRoot->Active(), game->GameScreens());
    EXPECT_EQ(TopScreen(game->MenuScreens()), "main_menu");
    Frames(2);
}

// A scripted fade-out clicked while the view lifts from the game menu's black ends as a fade of
// the node's own: the game neither changes the scene nor says that a place cannot be entered.
TEST_F(GameFlowTest, AScriptedFadeOutDuringTheFadeBackFromTheGameMenuChangesNoScene)
{
    StartGame();
    ASSERT_TRUE(game->NewGame());
    Scene* const scene = game->CurrentScene();
    game->OpenGameMenu();
    game->Frame();
    game->ResumeFromGameMenu();
    // 0.2 after resuming, the view is still lifting from black when the scripted fade-out starts.
    clock.Advance(0.2);
    game->Frame();
    scene->StartFade(false, nullptr, nullptr, false, 0.3f);
    // 0.31 carries the clock just past the fade of 0.3. A requested change happens in the frame
    // after its fade-out is finished, so three frames are enough for a mistaken one to show.
    clock.Advance(0.31);
    Frames(3);
    // The text after the check is evaluated only when the check fails, so front is not called on
    // an empty list.
    EXPECT_TRUE(boxes.empty()) << boxes.front().text;
    EXPECT_EQ(game->CurrentScene(), scene);
    EXPECT_EQ(CurrentNodeName(), "hall");
    EXPECT_TRUE(g_cursorManager->IsInputEnabled());
    EXPECT_FALSE(scene->IsFadingOut());
}

TEST_F(GameFlowTest, TheRightButtonReturnsTheHeldItemInTheGameFrame)
{
    StartGame();
    ASSERT_TRUE(game->NewGame());
    ItemTable& items = *g_itemTable;
    items.TakeToHand(items.FindItem("key"));
    input.SetButton(2, true);
    game->Frame();
    EXPECT_EQ(items.HeldItem(), nullptr);
    // Slot 0 already holds the default item 7, so the key, item 5, goes to slot 1.
    EXPECT_EQ(items.SlotItemId(1), 5);
}

TEST_F(GameFlowTest, AMovieOutsideTheAdventureTellsItsCallbackAtOnce)
{
    StartGame();
    CountingCallback callback;
    // The movie is refused, yet the callback is notified exactly once, so a script waiting for the
    // end of the movie can go on.
    EXPECT_FALSE(game->PlayMovie("intro", false, &callback, nullptr));
    EXPECT_EQ(callback.notified, 1);
    EXPECT_FALSE(game->IsMoviePlaying());
}

TEST_F(GameFlowTest, LockingTheScreenWithoutASceneDoesNothing)
{
    StartGame();
    ASSERT_EQ(game->CurrentScene(), nullptr);
    // With no scene there is nothing to lock, and the request is not remembered: the scene that
    // starts next is unlocked.
    game->LockScreen(true);
    ASSERT_TRUE(game->NewGame());
    ASSERT_NE(game->CurrentScene(), nullptr);
    EXPECT_FALSE(game->CurrentScene()->IsInputLocked());
    game->LockScreen(true);
    EXPECT_TRUE(game->CurrentScene()->IsInputLocked());
    game->LockScreen(false);
    EXPECT_FALSE(game->CurrentScene()->IsInputLocked());
}

}  // namespace
