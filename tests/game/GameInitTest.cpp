/*
 * Checks what a Game has set up once it has started and what is left when it is destroyed. A test
 * normally lays out its packages, XML or save files first and then calls StartGame, because the
 * start is what reads them; the screenshot test instead adds its files to a running game. Results
 * are read back through the places the game leaves them: the g_ globals, the screen managers, the
 * error stream and the program folder on disk. Tests that loop over cases destroy the old game
 * before they rewrite the data, so that each case begins with a start of its own.
 */
#include "game/ItemTable.h"
#include "gui/CursorManager.h"
#include "platform/FileHandle.h"
#include "scene/TimedCallbackList.h"
#include "tests/game/GameTestWorld.h"
#include "tests/support/PackageFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Reads by the game's own backslash path through FileHandle, so the answer depends on which
// packages are mounted. A file that cannot be opened gives "<missing>", a text none of the
// packages holds, so a failed check shows at once that the file was not found.
std::string ReadThroughFileSystem(const char* path)
{
    FileHandle file;
    if (!file.Open(path)) {
        return "<missing>";
    }
    // The string gets its full length before the read, because Read fills memory that must already
    // be there.
    std::string text(file.GetSize(), '\0');
    file.Read(text.data(), static_cast<u32>(text.size()));
    return text;
}

class GameInitTest : public GameTest {
protected:
    void AddPackage(const std::string& relative, const PackageImage& image) const
    {
        WritePackage(program, "Data/" + relative, image);
    }

    // The number is padded to four digits, so 1 looks for shot0001.bmp in the Data folder.
    bool ShotExists(const int number) const
    {
        char name[32];
        std::snprintf(name, sizeof name, "shot%04d.bmp", number);
        return std::filesystem::exists(ProgramFolder() / "Data" / name);
    }
};

TEST_F(GameInitTest, UpdatePackagesAreMountedInOrderUntilOneIsMissing)
{
    // probe.txt is in all four packages with a different text in each, so what is read tells which
    // package wins. base.txt and one.txt are in one package each and show that the earlier
    // packages stay readable underneath.
    AddPackage("level_00/level_00.kfl", PackageImageOf("level_00", {{"probe.txt", "main"}, {"base.txt", "base"}}));
    AddPackage("level_00/update_01.kfl", PackageImageOf("level_00", {{"probe.txt", "first"}, {"one.txt", "one"}}));
    AddPackage("level_00/update_02.kfl", PackageImageOf("level_00", {{"probe.txt", "second"}}));
    // There is no update_03, so mounting stops after update_02 and this package is not reached. If
    // the numbering could have gaps, probe.txt would read "fourth".
    AddPackage("level_00/update_04.kfl", PackageImageOf("level_00", {{"probe.txt", "fourth"}}));
    StartGame();
    EXPECT_EQ(ReadThroughFileSystem("level_00\\probe.txt"), "second");
    EXPECT_EQ(ReadThroughFileSystem("level_00\\one.txt"), "one");
    EXPECT_EQ(ReadThroughFileSystem("level_00\\base.txt"), "base");
}

TEST_F(GameInitTest, InitMakesTheSaveFolderAndTheMenu)
{
    data.WriteStandardAdventure();
    StartGame();
    EXPECT_TRUE(std::filesystem::is_directory(ProgramFolder() / "Data" / "Save"));
    EXPECT_EQ(g_game, game.get());
    EXPECT_EQ(game->GetLevelCount(), 1);
    EXPECT_STREQ(game->GetAdventureDir(), "level_00");
    EXPECT_EQ(game->GetLevelIndex(), 0);
    EXPECT_EQ(TopScreen(game->MenuScreens()), "main_menu");
    // Frame tells its caller whether to go on: true while the game runs, false once Quit has been
    // called.
    EXPECT_TRUE(game->Frame());
    game->Quit();
    EXPECT_FALSE(game->Frame());
}

// Without its cursors file the game goes on drawing no cursor; the file is named once.
TEST_F(GameInitTest, AMissingOrUnreadableCursorsFileIsNamedOnceAndTheGameGoesOn)
{
    struct Case {
        const char* name;
        const char* cursors;  // the file's text; null: no file
        // Whether the start has to report the file on the error stream. A file that can be read
        // but defines no shapes is accepted without a word.
        bool named;
    };
    const Case cases[] = {
        {"missing", nullptr, true},
        {"unreadable", "<cursors><cursor hotspot=", true},
        {"without shapes", "<cursors/>", false},
    };
    // The end of the message, from the quote that closes the path. It completes the expected
    // message and also serves alone in the search for a second one.
    const std::string line = "\" is missing or cannot be read: no cursor is drawn\n";
    for (const Case& c : cases) {
        game.reset();
        data.WriteStandardAdventure();
        // Takes away whatever cursors file the standard data or the case before has left, so that
        // a case with a null text really has none. remove does not mind when there is nothing to
        // delete.
        std::filesystem::remove(ProgramFolder() / "Data" / "System" / "cursors" / "cursors.xml");
        if (c.cursors != nullptr) {
            data.Write("System/cursors/cursors.xml", c.cursors);
        }
        testing::internal::CaptureStderr();
        StartGame();
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string diskPath = (ProgramFolder() / "Data" / "System" / "cursors" / "cursors.xml").string();
        const std::string named = "caldrevin: the cursors file \"" + diskPath + line;
        const std::size_t at = err.find(named);
        EXPECT_EQ(at != std::string::npos, c.named) << c.name << ": " << err;
        if (at != std::string::npos) {
            // The search goes on just behind the first message and looks for its ending alone, so
            // a second report is found even if it spells the path differently.
            EXPECT_EQ(err.find(line, at + named.size()), std::string::npos) << c.name << ": said once";
        }
        ASSERT_NE(g_cursorManager, nullptr) << c.name;
        EXPECT_EQ(g_cursorManager->ShapeCount(), 0) << c.name;
        const char* const missing = game->MissingInterfaceFile();
        // Another interface file may be named here, but not the cursors file. The pointer is
        // printed only when the check fails, and it cannot be null then, since null passes.
        EXPECT_TRUE(missing == nullptr || std::string(missing).find("cursors") == std::string::npos)
            << c.name << ": " << missing;
        // Shapes set and the pointer drawn over the menu and a game, with nothing to draw.
        SetCursorShape(16);
        EXPECT_TRUE(game->Frame()) << c.name;
        ASSERT_TRUE(game->NewGame()) << c.name;
        SetCursorShape(2);
        EXPECT_TRUE(game->Frame()) << c.name;
    }
}

struct InterfaceCase {
    const char* name;
    const char* mainMenu;  // the main menu's screen file; null: the screens file gives it none
    const char* bar;       // the bar's screen file; null: the in-game screens file gives it none
    const char* named;     // what MissingInterfaceFile names; null: nothing
    // Compared only when a file is named, so the value in the first case, which names none, has no
    // effect.
    Game::InterfaceFault fault;
};

// The main menu needs a button its handler knows, for something to press, and a game its bar, for
// a way to the menus: the first file that gives neither is named with what is wrong with it.
TEST_F(GameInitTest, AMainMenuWithoutAButtonItKnowsOrAGameWithoutABarIsNamed)
{
    using Fault = Game::InterfaceFault;
    const char* const button = "<screen><button id=\"new_game\" pos=\"10,10\" size=\"100,20\"/></screen>";
    // Cut off in the middle of an attribute, so the XML cannot be parsed, although the id in front
    // of the cut is a known one.
    const char* const damaged = "<screen><button id=\"new_game\" pos=";
    const char* const mainMenuFile = "System\\screens\\main_menu.xml";
    // The cases with two faults at once fix the order of the checks: the main menu is looked at
    // before the bar, so a damaged menu together with no bar names main_menu.xml.
    const InterfaceCase cases[] = {
        {"a button it knows", button, "<screen/>", nullptr, Fault::kMissingOrUnreadable},
        {"its only button without an id", "<screen><button pos=\"10,10\" size=\"100,20\"/></screen>", "<screen/>",
         mainMenuFile, Fault::kNoMainMenuButton},
        {"a button it does not know", "<screen><button id=\"play\" pos=\"10,10\" size=\"100,20\"/></screen>",
         "<screen/>", mainMenuFile, Fault::kNoMainMenuButton},
        {"a known name on a control that is no button", "<screen><static id=\"new_game\" pos=\"10,10\"/></screen>",
         "<screen/>", mainMenuFile, Fault::kNoMainMenuButton},
        {"no controls", "<screen/>", "<screen/>", mainMenuFile, Fault::kNoMainMenuButton},
        {"the screens file gives it no file", nullptr, "<screen/>", "System\\screens\\main.xml",
         Fault::kNoMainMenuButton},
        {"a damaged main menu", damaged, "<screen/>", mainMenuFile, Fault::kMissingOrUnreadable},
        {"a damaged bar", button, damaged, "System\\screens\\adventure.xml", Fault::kMissingOrUnreadable},
        {"both damaged", damaged, damaged, mainMenuFile, Fault::kMissingOrUnreadable},
        {"the screens file gives no bar", button, nullptr, "System\\screens\\game.xml",
         Fault::kNoInterfaceBar},
        {"no button and a damaged bar", "<screen/>", damaged, mainMenuFile, Fault::kNoMainMenuButton},
        {"a damaged main menu and no bar", damaged, nullptr, mainMenuFile, Fault::kMissingOrUnreadable},
    };
    // The handlers of the test know this one id, which is why "play" counts as a button without a
    // use.
    screens.knownIds = {"new_game"};
    for (const InterfaceCase& test : cases) {
        game.reset();
        data.WriteStandardAdventure();
        data.Write("System/fonts/fonts.xml", "<fonts/>");
        // The two lists leave a screen out in different ways: the main menu stays listed with the
        // file "empty", while the bar's whole entry is dropped from game.xml.
        data.Write("System/screens/main.xml",
                   std::string("<screens name=\"main\"><screen name=\"main_menu\" file=\"") +
                       (test.mainMenu != nullptr ? "main_menu.xml" : "empty") +
                       "\"/><screen name=\"game_menu\" file=\"empty\"/><screen name=\"msg_ok\" file=\"empty\"/>"
                       "</screens>");
        data.Write("System/screens/game.xml",
                   std::string("<screens name=\"game\">") +
                       (test.bar != nullptr ? "<screen name=\"adventure\" file=\"adventure.xml\"/>" : "") +
                       "<screen name=\"map\" file=\"empty\"/></screens>");
        if (test.mainMenu != nullptr) {
            data.Write("System/screens/main_menu.xml", test.mainMenu);
        }
        if (test.bar != nullptr) {
            data.Write("System/screens/adventure.xml", test.bar);
        }
        testing::internal::CaptureStderr();
        StartGame();
        testing::internal::GetCapturedStderr();
        const char* const missing = game->MissingInterfaceFile();
        // EXPECT_STREQ takes null as equal to null alone, so this also checks the case in which
        // nothing may be named.
        EXPECT_STREQ(missing, test.named) << test.name;
        if (missing != nullptr && test.named != nullptr) {
            EXPECT_EQ(game->MissingInterfaceFault(), test.fault) << test.name;
        }
    }
}

TEST_F(GameInitTest, TheSessionInfoGivesTheAdventureIndexOnlyInsideTheCatalogue)
{
    std::string info(34, '\0');
    info[18] = 3;
    data.Write("Save/info.sav", info);
    StartGame();
    // The saved index 3 is outside the catalogue only if there are at most three levels, 0 to 2.
    // With more, index 3 would be valid and the check below would mean nothing.
    ASSERT_LE(game->GetLevelCount(), 3);
    EXPECT_EQ(game->GetLevelIndex(), 0);
}

TEST_F(GameInitTest, F2WritesOneShotPerPressUnderTheFirstFreeNumber)
{
    StartGame();
    // Written after the start, so the free number has to be looked up at the press. With 0 and 2
    // taken, the first press fills the gap at 1 and the second must step over 2 to 3.
    program.Write("Data/shot0000.bmp", "taken");
    program.Write("Data/shot0002.bmp", "taken");
    input.SetKey(Game::kScreenshotKey, true);
    game->Frame();
    EXPECT_TRUE(ShotExists(1));
    game->Frame();
    EXPECT_FALSE(ShotExists(3)) << "holding the key writes one picture";
    input.SetKey(Game::kScreenshotKey, false);
    // The game needs a frame with the key up to see the release; without it the next press would
    // look like the same one still held.
    game->Frame();
    input.SetKey(Game::kScreenshotKey, true);
    game->Frame();
    EXPECT_TRUE(ShotExists(3));
    EXPECT_FALSE(ShotExists(4));
}

TEST_F(GameInitTest, DestructionFreesTheScenesBeforeTheGuiAndClearsTheGlobals)
{
    data.WriteStandardAdventure();
    StartGame();
    ASSERT_TRUE(game->NewGame());
    game->Frame();
    game.reset();
    // The log line says that the gui was still there when scene_01 was deleted; the null globals
    // below show that both are gone in the end.
    EXPECT_TRUE(ScriptLogged("delete scene_01 with gui"));
    EXPECT_EQ(g_game, nullptr);
    EXPECT_EQ(g_guiRoot, nullptr);
    EXPECT_EQ(g_timedCallbacks, nullptr);
    EXPECT_EQ(g_itemTable, nullptr);
}

}  // namespace
