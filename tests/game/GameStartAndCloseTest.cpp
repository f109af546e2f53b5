// A new game that cannot start says which file it lacks; closing the window keeps the game.

#include "game/SaveFile.h"
#include "scene/Scene.h"
#include "scene/SceneNode.h"
#include "tests/game/GameTestWorld.h"
#include "tests/support/FileCallHook.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// SetUp writes the adventure but starts no game, so a test can still damage or replace files under
// Data before it calls StartGame. A failed start is then checked through the message boxes the
// base class collects.
class GameStartAndCloseTest : public GameBoxesTest {
protected:
    void SetUp() override { data.WriteStandardAdventure(); }

    // The buffer starts zeroed, and the EXPECT inside only records a failure, so the caller gets a
    // string back even when no path could be built.
    static std::string CurrentGamePath()
    {
        char path[kPathFieldSize] = {};
        EXPECT_TRUE(SaveFilePath("ruma", path));
        return path;
    }
    // The same save seen from the file system. Tests check the file through this path, built
    // independently of SaveFilePath, and load it through CurrentGamePath, so both must lead to one
    // file.
    fs::path CurrentGameFile() const { return ProgramFolder() / "Data" / "Save" / "ruma.sav"; }
};

TEST_F(GameStartAndCloseTest, ANewGameThatCannotStartNamesTheFileInAMessageBoxAndOnStderr)
{
    struct Case {
        const char* name;
        const char* levelFile;     // written over level_00/level.xml; null removes it
        const char* packageBytes;  // written as level_00/level_00.kfl when set
        const char* named;         // below Data
    };
    const std::vector<Case> cases = {
        {"no package and no level file", nullptr, nullptr, "level_00/level_00.kfl"},
        {"a package without a level file", nullptr, "not a package", "level_00/level.xml"},
        {"a start scene that is missing", "<level><start scene=\"scene_missing\"/></level>", nullptr,
         "level_00/scene_missing/scene.xml"},
    };
    // The cases share one data folder, so each pass rewrites the adventure before it takes away or
    // replaces files. Otherwise the level.xml removed by the first two cases would still be gone
    // for whatever runs next.
    for (const Case& test : cases) {
        data.WriteStandardAdventure();
        // The second case writes this package, and it must not be there when the third case runs.
        // Removing a file that is absent is not an error, so the first pass needs no check.
        fs::remove(ProgramFolder() / "Data" / "level_00" / "level_00.kfl");
        if (test.levelFile != nullptr) {
            data.Write("level_00/level.xml", test.levelFile);
        } else {
            fs::remove(ProgramFolder() / "Data" / "level_00" / "level.xml");
        }
        if (test.packageBytes != nullptr) {
            data.Write("level_00/level_00.kfl", test.packageBytes);
        }
        boxes.clear();
        // The old game has to go first. StartGame assigns a new Game to the same pointer, and
        // without this reset the new one would be built while the old one was still alive.
        game.reset();
        StartGame();

        // Capture begins after StartGame, so the text searched below comes from NewGame alone and
        // not from Init.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(game->NewGame()) << test.name;
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string diskPath = (ProgramFolder() / "Data" / test.named).string();
        EXPECT_NE(err.find("caldrevin: a new game cannot start: \"" + diskPath + "\""), std::string::npos)
            << test.name << ": " << err;
        // An ASSERT, because the lines below index boxes[0]. The exact count also catches a
        // failure that is reported twice.
        ASSERT_EQ(boxes.size(), 1u) << test.name;
        EXPECT_EQ(boxes[0].kind, Win32BoxKind::Error) << test.name;
        EXPECT_EQ(boxes[0].title, "ERROR") << test.name;
        EXPECT_NE(boxes[0].text.find(diskPath), std::string::npos) << test.name << ": " << boxes[0].text;
        EXPECT_EQ(game->CurrentScene(), nullptr) << test.name;
        EXPECT_EQ(g_guiRoot->Active(), game->MenuScreens()) << test.name;
    }
}

// A start node whose file is refused (nested past what the XML reader takes) keeps the new game
// from starting as an unreadable scene does: the box names the node's file and the main menu stays.
TEST_F(GameStartAndCloseTest, ANewGameWhoseStartNodeIsRefusedNamesItsFileAndStaysInTheMenu)
{
    // Replaces the file of the start node, hall, and leaves the level and scene files as they
    // were, so the start gets as far as the node before it fails.
    data.Write("level_00/scene_01/hall.xml", TooDeepNode());
    StartGame();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(game->NewGame());
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string diskPath = (ProgramFolder() / "Data" / "level_00" / "scene_01" / "hall.xml").string();
    EXPECT_NE(err.find("caldrevin: a new game cannot start: \"" + diskPath + "\" cannot be read"), std::string::npos)
        << err;
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "The adventure cannot start: " + diskPath + " cannot be read.");
    EXPECT_EQ(game->CurrentScene(), nullptr);
    EXPECT_EQ(g_guiRoot->Active(), game->MenuScreens());
    EXPECT_EQ(game->GetVariable("scene_entry"), 0) << "the scene's entry list never ran";

    // The files are mended but the Game object stays the same. The second NewGame therefore shows
    // that the failed start left nothing behind that blocks another one.
    data.WriteStandardAdventure();
    boxes.clear();
    EXPECT_TRUE(game->NewGame()) << "the menu still starts a game";
    EXPECT_EQ(CurrentNodeName(), "hall");
}

TEST_F(GameStartAndCloseTest, ANewGameThatStartsShowsNoBox)
{
    StartGame();
    EXPECT_TRUE(game->NewGame());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(GameStartAndCloseTest, ClosingDuringAGameSavesItWhereItStands)
{
    StartGame();
    ASSERT_TRUE(game->NewGame());
    Frames(2);
    game->LoadNode("door", false);
    Frames(2);
    ASSERT_EQ(CurrentNodeName(), "door");
    // Set after the last frame and right before closing, so 5 can only come back if the save takes
    // the variables as they are at that moment.
    game->SetVariable("map_enabled", 5);

    EXPECT_EQ(game->SaveBeforeClosing(), Game::CloseSave::kSaved);
    EXPECT_TRUE(fs::is_regular_file(CurrentGameFile()));
    EXPECT_NE(game->CurrentScene(), nullptr) << "the game goes on until the program ends";
    EXPECT_EQ(game->ParkedScene(), nullptr);
    EXPECT_EQ(game->Thumbnail().Width(), 150);
    // One more frame after the save, since the scene is still current and has to keep running.
    game->Frame();

    // Destroying the first game makes the file the only source of what is checked next: the scene,
    // the node door and the value 5.
    game.reset();
    StartGame();
    ASSERT_TRUE(game->LoadGame(CurrentGamePath().c_str()));
    EXPECT_STREQ(game->CurrentScene()->SceneKey(), "scene_01");
    EXPECT_EQ(CurrentNodeName(), "door");
    EXPECT_EQ(game->GetVariable("map_enabled"), 5);
}

TEST_F(GameStartAndCloseTest, ClosingUnderTheGameMenuSavesTheParkedGame)
{
    StartGame();
    ASSERT_TRUE(game->NewGame());
    Frames(2);
    // No Frame follows, so the save has to cope with a menu that is open but has not yet run. The
    // menu must still be open afterwards.
    game->OpenGameMenu();
    EXPECT_EQ(game->SaveBeforeClosing(), Game::CloseSave::kSaved) << "before the menu's first frame took the thumbnail";
    EXPECT_TRUE(fs::is_regular_file(CurrentGameFile()));
    EXPECT_EQ(game->Thumbnail().Width(), 150);
    EXPECT_TRUE(game->IsGameMenuOpen());
}

TEST_F(GameStartAndCloseTest, ClosingWithASaveThatFailsSaysSo)
{
    StartGame();
    ASSERT_TRUE(game->NewGame());
    Frames(2);
    // Installed only once the game is running, so the start is not disturbed and the failing
    // write, reported as a full disk, is met by the save.
    FileCallHookScope hook;
    hook.Fail(FileCall::kWrite, ENOSPC);
    EXPECT_EQ(game->SaveBeforeClosing(), Game::CloseSave::kFailed);
    // A failed save must leave no partial file under the save's name, and the scene must stay
    // current rather than parked.
    EXPECT_FALSE(fs::exists(CurrentGameFile()));
    EXPECT_NE(game->CurrentScene(), nullptr);
    EXPECT_EQ(game->ParkedScene(), nullptr);
}

TEST_F(GameStartAndCloseTest, ClosingOutsideAGameWritesNothing)
{
    StartGame();
    EXPECT_EQ(game->SaveBeforeClosing(), Game::CloseSave::kNothingToSave) << "the main menu";
    game->StartRulesView();
    ASSERT_TRUE(game->IsRulesViewActive());
    EXPECT_EQ(game->SaveBeforeClosing(), Game::CloseSave::kNothingToSave) << "the rules view";
    game->EndRulesView();
    ASSERT_TRUE(game->NewGame());
    game->OpenGameMenu();
    game->Frame();
    game->ReturnToMainMenu();
    // Clears away any save written on the way back to the menu. The last check then depends only
    // on what SaveBeforeClosing does.
    fs::remove(CurrentGameFile());
    EXPECT_EQ(game->SaveBeforeClosing(), Game::CloseSave::kNothingToSave) << "back in the main menu after a game";
    EXPECT_FALSE(fs::exists(CurrentGameFile()));
}

}  // namespace
