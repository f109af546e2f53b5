/*
 * Plays the adventure screen inside a whole running Game: taking an item, using it, hovering over
 * slots and opening the menu. The fixture writes a small adventure to disk and plugs in a handler
 * factory that keeps a pointer to the AdventureHandler it makes, through which the tests see the
 * bar. Input goes in as pointer moves and button states, the clock is moved by hand, and
 * Game::Frame carries both to the screens. StartAdventure has to come first, because the game and
 * the bar do not exist before it.
 */
#include "screens/AdventureHandler.h"

#include "game/Game.h"
#include "game/ItemTable.h"
#include "gui/CursorManager.h"
#include "gui/GuiAInvSlot.h"
#include "gui/GuiManager.h"
#include "gui/GuiRoot.h"
#include "gui/GuiScreen.h"
#include "platform/Text.h"
#include "screens/GuiHandlerFactory.h"
#include "tests/game/GameTestWorld.h"
#include "tests/gui/GuiTestFiles.h"
#include "tests/support/EngineHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The game's own screens, with the interface bar for "adventure".
class BarScreens final : public IGuiHandlerFactory {
public:
    // Answers for "adventure" in any letter case and passes other names, a null one included, to
    // the game's own factory. The handler is handed out through out; the pointer kept here is for
    // looking and always names the one made last.
    bool Create(const char* screenName, IGuiHandler*& out) override
    {
        if (screenName != nullptr && EqualsNoCase(screenName, "adventure")) {
            adventure = new AdventureHandler();
            out = adventure;
            return true;
        }
        return g_guiHandlerFactory.Create(screenName, out);
    }

    AdventureHandler* adventure = nullptr;
};

// The standard adventure with carried pictures for its items, a hall whose hotspot 1 gives the
// key and whose hotspot 2 takes the key (setting door_entry to 5), and an interface bar with a
// menu button and the drawer's seven slots.
class AdventureFlowTest : public testing::Test, protected EngineHarness {
protected:
    // The standard adventure is written first and the test's own files after it, so these stand
    // where both use the same path.
    void SetUp() override
    {
        data.WriteStandardAdventure();
        // The lamp is carried from the start, as the first test sees in slot index 0, while the
        // key has to be taken in the hall. Both name a picture for the cursor to carry.
        data.Write("level_00/items.xml", "<items><item name=\"lamp\" id=\"7\" def=\"true\" cur=\"cur.kim\"/>"
                                         "<item name=\"key\" id=\"5\" cur=\"cur.kim\"/></items>");
        data.Write("level_00/Items/cur.kim", gui_test::KimBytes(16, 16, 0xFFFFFF));
        data.Write("level_00/scene_01/hall.xml",
                   "<node type=\"stand\"><hotspots><hotspot id=\"1\" min=\"400,300\" max=\"500,400\"/>"
                   "<hotspot id=\"2\" min=\"100,300\" max=\"200,400\"/></hotspots><actions>"
                   "<action id=\"1\"><cmd name=\"take_item\" item=\"key\"/></action>"
                   "<action id=\"2\"><use_test item=\"key\">" + AdventureFixture::SetVariable("door_entry", 5) +
                   "</use_test></action></actions></node>");
        data.Write("System/screens/game.xml",
                   "<screens name=\"game\"><screen name=\"adventure\" file=\"adventure.xml\"/>"
                   "<screen name=\"map\" file=\"empty\"/></screens>");
        data.Write("System/screens/button.kim", gui_test::KimBytes(32, 32, 0xB4965A));
        std::string page = "<page pos=\"0,0\" size=\"800,600\" transparent=\"true\">"
                           "<button id=\"menu\" pos=\"8,6\" group=\"1\"><image type=\"up\" src=\"button.kim\"/></button>";
        // Slots start at x 222 and are 54 apart, so (240, 80) is inside slot_1 and (300, 80) is
        // the middle of slot_2.
        for (int k = 0; k < 7; ++k) {
            page += "<ainvslot id=\"slot_" + std::to_string(k + 1) + "\" pos=\"" + std::to_string(222 + k * 54) +
                    ",55\" size=\"48,48\" group=\"3\"/>";
        }
        data.Write("System/screens/adventure.xml", page + "</page>");
    }

    // The game goes first, while the screens, the catalogue and the harness it runs on are still
    // there.
    ~AdventureFlowTest() override { game.reset(); }

    void StartAdventure()
    {
        GamePlugins plugins;
        // The game gets a pointer to the fixture's own factory, which therefore has to outlive it.
        plugins.screenHandlers = &screens;
        game = std::make_unique<Game>(catalogue, plugins);
        ASSERT_TRUE(game->Init());
        ASSERT_TRUE(game->NewGame());
        // Bar() follows this pointer without a check, so the fixture makes sure that the screen
        // was really created.
        ASSERT_NE(screens.adventure, nullptr);
        game->Frame();
    }

    // Gives the move, the press and the release a frame each, so the game sees three separate
    // states; set within one frame, the press would be over before anything looked at it. The
    // clock does not move during a click.
    void ClickAt(const i32 x, const i32 y)
    {
        input.MoveTo(x, y);
        game->Frame();
        input.SetButton(1, true);
        game->Frame();
        input.SetButton(1, false);
        game->Frame();
    }

    // A missing manager or an empty stack of screens gives an empty name, so a comparison fails
    // with a readable message instead of crashing.
    static std::string TopScreen(const GuiManager* manager)
    {
        return manager != nullptr && manager->Current() != nullptr ? manager->Current()->Name() : "";
    }

    const AdventureBar& Bar() const { return screens.adventure->Bar(); }

    TestCatalogue catalogue;
    BarScreens screens;
    std::unique_ptr<Game> game;
};

TEST_F(AdventureFlowTest, TakenItemIsPickedFromTheDrawerAndUsedOnAHotspot)
{
    StartAdventure();
    ASSERT_EQ(TopScreen(game->GameScreens()), "adventure");
    EXPECT_FALSE(Bar().IsDrawerOpen());
    // Slots are counted from 0 here and from 1 in the layout: index 0 is slot_1.
    EXPECT_EQ(Bar().Inventory().ShownId(0), 7);

    // The middle of hotspot 1, which spans 400 to 500 by 300 to 400.
    ClickAt(450, 350);
    ASSERT_EQ(g_itemTable->SlotItemId(1), 5) << "hotspot 1 gives the key";
    EXPECT_TRUE(Bar().IsDrawerOpen()) << "a taken item opens the drawer";
    EXPECT_EQ(Bar().Inventory().ShownId(1), 5);

    // Lets the drawer finish sliding open, so that slot_2 is at its resting place when it is
    // clicked.
    clock.Advance(0.6);
    ASSERT_NE(g_itemTable->FindItem("key")->cursorImage.Image(), nullptr) << "carried pictures are loaded";
    ClickAt(300, 80);
    ASSERT_NE(g_itemTable->HeldItem(), nullptr) << "slot_2 gives the key into the hand";
    EXPECT_STREQ(g_itemTable->HeldItem()->name, "key");
    // An item in the hand leaves its slot empty, which reads as -1.
    EXPECT_EQ(g_itemTable->SlotItemId(1), -1);
    EXPECT_EQ(g_cursorManager->CarriedItem(), g_itemTable->HeldItem()->cursorImage.Image());

    // The middle of hotspot 2. Its use_test asks for the key, so door_entry becomes 5 because the
    // key is held.
    ClickAt(150, 350);
    EXPECT_EQ(game->GetVariable("door_entry"), 5) << "the held key is used on hotspot 2";

    clock.Advance(2.5);
    game->Frame();
    EXPECT_FALSE(Bar().IsDrawerOpen()) << "the drawer closes by itself";
}

// The drawer closes by itself under a still pointer: the slot under it loses the pointer with the
// drawer, the held key stops asking about it, and neither comes back when the drawer opens again.
// A screen opened over the bar takes the pointer too, and gives it back when it closes.
TEST_F(AdventureFlowTest, ASlotTheDrawerTakesFromUnderThePointerIsHoveredNoMore)
{
    StartAdventure();
    ClickAt(450, 350);
    ASSERT_TRUE(Bar().IsDrawerOpen());
    clock.Advance(0.6);
    ClickAt(300, 80);
    ASSERT_NE(g_itemTable->HeldItem(), nullptr) << "the key in the hand";
    GuiScreen* const bar = game->GameScreens()->Find("adventure");
    // Looks the slot up by its layout name on each call. The cast holds because slot_1 is written
    // as an ainvslot.
    const auto lampSlot = [bar] { return static_cast<const GuiAInvSlot*>(bar->ControlById(bar->Handler().IdOf("slot_1"))); };
    input.MoveTo(240, 80);
    game->Frame();
    ASSERT_TRUE(lampSlot()->IsHovered());
    // With an item in the hand the bar also tracks the slot being asked about: index 0 for the
    // lamp, -1 for none.
    ASSERT_EQ(Bar().HoveredSlot(), 0) << "the key asks about the lamp";

    // The first frame comes after the drawer's time has run out, the second after a further 0.6 s
    // for the slide. The pointer stays at (240, 80) throughout.
    clock.Advance(2.5);
    game->Frame();
    clock.Advance(0.6);
    game->Frame();
    ASSERT_FALSE(Bar().IsDrawerOpen()) << "the drawer has closed by itself";
    EXPECT_FALSE(lampSlot()->IsHovered());
    EXPECT_EQ(Bar().HoveredSlot(), -1);
    // The slot, the bar and the screen each keep a note of what is hovered, and all three must
    // have let go.
    EXPECT_EQ(bar->Hovered(), nullptr);

    // The slot slides back under a pointer that has not moved, which must not count as hovering.
    game->ToggleInventory();
    game->Frame();
    clock.Advance(0.6);
    game->Frame();
    ASSERT_TRUE(Bar().IsDrawerOpen());
    EXPECT_FALSE(lampSlot()->IsHovered()) << "its name does not come back with the drawer";
    EXPECT_EQ(Bar().HoveredSlot(), -1);

    // One pixel is enough: it takes a real move to hover over the slot again.
    input.MoveTo(241, 80);
    game->Frame();
    ASSERT_TRUE(lampSlot()->IsHovered());
    // The hover is gone as soon as the map opens, before another frame has run.
    game->OpenMap();
    EXPECT_FALSE(lampSlot()->IsHovered()) << "the map has the pointer";
    EXPECT_EQ(Bar().HoveredSlot(), -1);
    game->Frame();
    // Closing the map works at once as well. Unlike the reopened drawer, the bar takes up the
    // pointer where it is, without a move.
    game->GameScreens()->Close();
    EXPECT_TRUE(lampSlot()->IsHovered()) << "back on the bar, the pointer is over the lamp again";
}

TEST_F(AdventureFlowTest, MenuButtonFadesIntoTheGameMenuAndBack)
{
    StartAdventure();
    // Inside the menu button, whose 32-pixel picture starts at (8, 6).
    ClickAt(20, 20);
    ASSERT_TRUE(Bar().IsMenuFading());
    // Input is off during the fade, so a second click cannot start anything else.
    EXPECT_FALSE(g_cursorManager->IsInputEnabled());
    EXPECT_FALSE(game->IsGameMenuOpen());
    // The fade is still running after 0.5 s and has ended by 1.1 s. The two frames after the
    // second step let it finish and the menu come up before the checks.
    clock.Advance(0.5);
    game->Frame();
    EXPECT_FALSE(game->IsGameMenuOpen());
    clock.Advance(0.6);
    game->Frame();
    game->Frame();
    ASSERT_TRUE(game->IsGameMenuOpen());
    EXPECT_EQ(TopScreen(game->MenuScreens()), "game_menu");
    EXPECT_TRUE(g_cursorManager->IsInputEnabled());

    // Coming back must undo all of it: the game's screens are active again, the fade is cleared
    // and the lamp is back in its slot.
    game->ResumeFromGameMenu();
    game->Frame();
    EXPECT_FALSE(game->IsGameMenuOpen());
    EXPECT_EQ(g_guiRoot->Active(), game->GameScreens());
    EXPECT_EQ(TopScreen(game->GameScreens()), "adventure");
    EXPECT_FALSE(Bar().IsMenuFading());
    EXPECT_EQ(Bar().Inventory().ShownId(0), 7) << "the drawer is shown again";
}

}  // namespace
