/*
 * Runs the real game object with the real screen handlers and follows a player from the main menu
 * into the adventure, through saving, and back in by loading. The screens are declared with empty
 * layouts, so events go straight to the current screen's handler by id instead of through buttons.
 * Since leaving a menu runs through a fade, the outcome of a click that enters the adventure is
 * checked only after the clock and several frames have moved on.
 */
#include "game/AdventureCatalogue.h"
#include "game/Game.h"
#include "gui/GuiRoot.h"
#include "scene/Scene.h"
#include "screens/GameMenuHandler.h"
#include "screens/MainMenuHandler.h"
#include "screens/MessageHandler.h"
#include "screens/SaveHandler.h"
#include "tests/screens/ScreenTestWorld.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The answers ignore the index, which suffices for a single level. The directory name also appears
// in the path of the save file checked below.
class OneAdventure final : public IAdventureCatalogue {
public:
    i32 GetLevelCount() const override { return 1; }
    const char* GetLevelName(i32) const override { return "Caldrevin"; }
    const char* GetLevelDir(i32) const override { return "level_00"; }
    bool GetEndFlag() const override { return false; }
};

// The game itself with the game's screen handlers, over the standard fixture adventure.
class GameScreensTest : public ::testing::Test, protected EngineHarness {
protected:
    void SetUp() override
    {
        data.WriteStandardAdventure();
        // All files are written before Init(), which is where the game starts up and needs them.
        data.Write("System/screens/main.xml",
                   "<screens name=\"main\">"
                   "<screen name=\"main_menu\" file=\"empty\"/><screen name=\"game_menu\" file=\"empty\"/>"
                   "<screen name=\"load\" file=\"empty\"/><screen name=\"save\" file=\"empty\"/>"
                   "<screen name=\"msg_ok\" file=\"empty\"/><screen name=\"msg_okcancel\" file=\"empty\"/>"
                   "</screens>");
        data.Write("System/messages.xml",
                   "<messages><message id=\"0\" msg=\"New game?\" cap=\"New\"/>"
                   "<message id=\"1\" msg=\"Not saved\" cap=\"Save\"/>"
                   "<message id=\"2\" msg=\"Not loaded\" cap=\"Load\"/>"
                   "<message id=\"3\" msg=\"Overwrite?\" cap=\"Save\"/>"
                   "<message id=\"4\" msg=\"Load?\" cap=\"Load\"/></messages>");
        GamePlugins plugins;
        // Without the factory the game would have no handlers to put behind the screen names.
        plugins.screenHandlers = &g_guiHandlerFactory;
        game = std::make_unique<Game>(catalogue, plugins);
        ASSERT_TRUE(game->Init());
    }
    // The journal is declared after the game and would be destroyed before it. Ending the game
    // here keeps the journal alive for as long as a recording control could still refer to it.
    void TearDown() override { game.reset(); }

    std::string Top() const
    {
        // An empty name covers both a missing menu and a menu with no current screen, which is the
        // state during play.
        const GuiManager* const menu = game->MenuScreens();
        return menu != nullptr && menu->Current() != nullptr ? menu->Current()->Name() : "";
    }
    void Click(const i32 id) { game->MenuScreens()->Current()->Handler().OnEvent(id, 0); }
    // Through a fade out and the frame after it.
    void FadeThrough()
    {
        // The first frame starts the fade, the one after a full second reaches black, and the last
        // runs the action that was waiting for it.
        game->Frame();
        clock.Advance(1.0);
        game->Frame();
        game->Frame();
    }

    OneAdventure catalogue;
    std::unique_ptr<Game> game;
    screens_test::Journal journal;
};

TEST_F(GameScreensTest, TheGameOpensTheMainMenuAndNewGameEntersTheAdventure)
{
    EXPECT_EQ(Top(), "main_menu");
    EXPECT_NE(dynamic_cast<MainMenuHandler*>(&game->MenuScreens()->Current()->Handler()), nullptr);
    Click(MainMenuHandler::kNewGame);
    FadeThrough();
    ASSERT_NE(game->CurrentScene(), nullptr);
    EXPECT_EQ(g_guiRoot->Active(), game->GameScreens());
    EXPECT_EQ(Top(), "");
}

TEST_F(GameScreensTest, TheGameMenuSavesIntoASlotAndLoadsItBack)
{
    Click(MainMenuHandler::kNewGame);
    FadeThrough();
    game->OpenGameMenu();
    game->Frame();
    ASSERT_EQ(Top(), "game_menu");

    Click(GameMenuHandler::kSave);
    ASSERT_EQ(Top(), "save");
    // Slot ids begin at 18 for slot_1, so 19 is the second slot and its file is ruma_02.sav.
    Click(19);
    EXPECT_EQ(Top(), "game_menu");
    ASSERT_TRUE(std::filesystem::exists(ProgramFolder() / "Data/Save/level_00/ruma_02.sav"));

    // Added before the load screen opens, because the empty layout has no slot control and opening
    // is when the slot's description is written.
    game->MenuScreens()->Find("load")->AddControl(
        new screens_test::RecordingControl(19, game->MenuScreens()->Find("load")->Handler(), journal));
    Click(GameMenuHandler::kLoad);
    ASSERT_EQ(Top(), "load");
    ASSERT_EQ(journal.size(), 1u);
    // Only the start of the entry and the "150x75" part are compared; what lies between them is
    // left unchecked.
    EXPECT_TRUE(journal[0].starts_with("19:0,0,Hall|'")) << journal[0];
    EXPECT_NE(journal[0].find("|150x75"), std::string::npos) << journal[0];

    // Choosing a filled slot asks first. Accepting returns to the load screen, and the saved game
    // is entered only once that screen has faded out.
    Click(19);
    ASSERT_EQ(Top(), "msg_okcancel");
    Click(MessageHandler::kOk);
    EXPECT_EQ(Top(), "load");
    FadeThrough();
    EXPECT_EQ(Top(), "");
    ASSERT_NE(game->CurrentScene(), nullptr);
    EXPECT_EQ(g_guiRoot->Active(), game->GameScreens());
}

}  // namespace
