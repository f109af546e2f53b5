/*
 * Checks how a stand node shares mouse and keys with the page of buttons it carries, and with the
 * screen of an active manager. Each test loads a node from text, feeds it frames through the
 * fixture and reads the journal, where a click has code 0. The value of variable a in each entry
 * tells whether an action had already run. Most tests clear the journal after the first frame, so
 * that hover commands do not mix with the clicks.
 */
#include "gui/GuiManager.h"
#include "gui/GuiScreen.h"
#include "tests/gui/GuiEnvironment.h"
#include "tests/gui/GuiTestControls.h"
#include "tests/scene/StandNodeFixture.h"

#include <algorithm>

namespace {

using namespace stand_test;

// Hotspot 3 covers the whole view, so it is under both buttons. Button 7 spans 300 to 350 each way
// and button 12 lies at the lower left, around (5, 505). The plane is also named 12, so one
// numeric name can address a layer and a control together.
constexpr const char* kPageNode =
    R"(<hotspots><hotspot id="3" min="0,0" max="799,599"/></hotspots>)"
    R"(<actions><action id="7"><cmd name="set_var" var="a" val="7"/></action></actions>)"
    R"(<layers><back><plane name="12" min="0,0" max="10,10" color="1,2,3,4" vis="true"/></back>)"
    R"(<screen size="800,600" transparent="true"><button id="7" pos="300,300" size="50,50"/><button id="12" pos="0,500" size="20,20"/></screen>)"
    R"(</layers>)";

Journal CommandsOf(const Journal& journal, const i32 id)
{
    Journal out;
    // The comma ends the id, so looking for 7 does not pick up 70.
    const std::string prefix = "OnCommand(" + std::to_string(id) + ",";
    std::copy_if(journal.begin(), journal.end(), std::back_inserter(out),
                 [&prefix](const std::string& entry) { return entry.starts_with(prefix); });
    return out;
}

TEST_F(StandNodeTest, AClickOnPageControlSevenRunsActionSevenThenItsCommand)
{
    LoadNode(kPageNode);
    ASSERT_NE(node->Page(), nullptr);
    Frame(310, 310, false);
    // Code 1 comes from the pointer arriving over the button. The variable is still 0, so hovering
    // has not run action 7.
    EXPECT_EQ(CommandsOf(journal, 7), (Journal{"OnCommand(7,1) a=0"}));
    journal.clear();
    Frame(310, 310, true);
    Frame(310, 310, false);
    // The 7 shows that set_var ran before the command was reported. Hotspot 3 reports 0 for the
    // same release, so its click came before the page's action.
    EXPECT_EQ(CommandsOf(journal, 7), (Journal{"OnCommand(7,0) a=7"}));
    // The release over the node's own page is a click on the hotspot under it as well.
    EXPECT_EQ(CommandsOf(journal, 3), (Journal{"OnCommand(3,0) a=0"}));
}

TEST_F(StandNodeTest, APageControlIsPressedWhereTheButtonWentDownNotWhereThePointerWentSince)
{
    // By the frames that see the button change the pointer has left control 7, for empty page or
    // for control 12.
    struct Case {
        i32 awayX;
        i32 awayY;
    };
    // The first point is empty page, and the second lies inside control 12, which would receive
    // the click if the pointer's latest position were used.
    const Case cases[] = {{700, 100}, {5, 505}};
    for (const Case& c : cases) {
        LoadNode(kPageNode);
        Frame(700, 100, false);
        journal.clear();
        LateFrame(310, 310, true, c.awayX, c.awayY);
        LateFrame(310, 310, false, c.awayX, c.awayY);
        Journal pageClicks;
        std::copy_if(journal.begin(), journal.end(), std::back_inserter(pageClicks), [](const std::string& entry) {
            // Keeps code 0 entries and drops those of hotspot 3, which lies under every point used
            // here and is clicked by the same release.
            return entry.find(",0) ") != std::string::npos && !entry.starts_with("OnCommand(3,");
        });
        EXPECT_EQ(pageClicks, (Journal{"OnCommand(7,0) a=7"})) << c.awayX << "," << c.awayY;
    }
}

// The page is told of the release where the button came up, not where it went down: a press on
// control 7 held onto control 12 and let go there clicks neither.
TEST_F(StandNodeTest, APageControlLetGoAwayFromWhereItWasPressedIsNoClick)
{
    LoadNode(kPageNode);
    Frame(310, 310, false);
    Frame(310, 310, true);
    Frame(5, 505, true);
    // Cleared while the button is still held, so whatever remains comes from the release alone.
    journal.clear();
    LateFrame(5, 505, false, 700, 100);
    Journal pageClicks;
    std::copy_if(journal.begin(), journal.end(), std::back_inserter(pageClicks), [](const std::string& entry) {
        return entry.find(",0) ") != std::string::npos && !entry.starts_with("OnCommand(3,");
    });
    EXPECT_EQ(pageClicks, Journal{});
    // The pointer is already at (700, 100) when the node updates, so control 12 can be hovered
    // only if the page was given the release point.
    EXPECT_EQ(node->Page()->Hovered(), node->Page()->ControlById(12)) << "the page saw the release over control 12";
}

TEST_F(StandNodeTest, QueuedKeysReachThePageAndSpaceTogglesTheInventoryOnlyWithAPage)
{
    struct Case {
        std::string children;
        Journal keys;
        i64 toggles;
    };
    // With a page, x arrives as character 120, the space as 32 and the last key without its base
    // as 37. The space is passed on to the page as well as toggling the inventory. Without a page
    // nothing is handed on and nothing toggles.
    const Case cases[] = {
        {kPageNode, {"OnChar(120)", "OnChar(32)", "OnKey(37)"}, 1},
        {R"(<layers><back/></layers>)", {}, 0},
    };
    for (const Case& c : cases) {
        LoadNode(c.children);
        journal.clear();
        game.ClearCalls();
        input.EnableKeyQueue(true);
        input.Type('x');
        input.Type(32);
        input.Type(kKeyCodeBase + 37);
        Frame(700, 10, false);
        Journal keys;
        // Hover commands may be journalled in the same frame, so they are left out of the
        // comparison.
        std::copy_if(journal.begin(), journal.end(), std::back_inserter(keys),
                     [](const std::string& entry) { return !entry.starts_with("OnCommand"); });
        EXPECT_EQ(keys, c.keys) << c.children;
        EXPECT_EQ(std::count(game.Calls().begin(), game.Calls().end(), "ToggleInventory()"), c.toggles) << c.children;
    }
}

TEST_F(StandNodeTest, NumericLayerNamesAddressLayersAndPageControls)
{
    LoadNode(kPageNode);
    GuiScreen* const page = node->Page();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->ControlById(12), nullptr);
    // The one call has to hide the plane and make the button unreachable at (5, 505), a point
    // inside it. Calling it again with true must bring both back.
    node->SetLayerActive("12", false);
    EXPECT_FALSE(node->BackLayers().At(0).IsVisible());
    EXPECT_EQ(page->ControlAt(5, 505), nullptr);
    node->SetLayerActive("12", true);
    EXPECT_TRUE(node->BackLayers().At(0).IsVisible());
    EXPECT_EQ(page->ControlAt(5, 505), page->ControlById(12));
}

// The release-as-click rule against the active screen manager's current screen.
class StandNodeManagerTest : public StandNodeTest {
protected:
    StandNodeManagerTest()
    {
        // The files have to be written before the manager loads the screen list and opens the bar.
        environment.Write("screens\\main.xml", "<screens><screen name=\"bar\" file=\"bar.xml\"/></screens>");
        environment.Write("screens\\bar.xml",
                          "<page size=\"800,600\" transparent=\"true\"><button id=\"1\" pos=\"0,550\" size=\"800,50\"/></page>");
        root.SetViewport(0, 0, 800, 600, &input);
        g_guiRoot = &root;
        // The manager pointer starts as null and is set by this call, so nothing may use it
        // earlier.
        root.CreateGuiManager(manager);
        manager->Load("screens\\main.xml", factory);
        manager->Open("bar");
        root.SetActive(manager);
    }

    ~StandNodeManagerTest() override
    {
        // The root lets go of the manager before it is released, so it is not left pointing at it.
        root.SetActive(nullptr);
        manager->Release();
        g_guiRoot = nullptr;
    }

    gui_test::GuiEnvironment environment;
    // Kept apart from the node's journal, so the expected clicks hold nothing but the node's own
    // entries.
    Journal guiJournal;
    gui_test::RecordingFactory factory {guiJournal, {"bar"}};
    GuiRoot root;
    GuiManager* manager = nullptr;
};

TEST_F(StandNodeManagerTest, AReleaseOverTheManagersScreenIsNoClick)
{
    struct Case {
        i32 x;
        i32 y;
        Journal expected;
    };
    // The bar covers the view from y 550 down, so 560 is on it and 549 is one pixel above. The
    // case on button 7 comes last because its action sets a to 7, and the variable is not reset
    // between cases.
    const Case cases[] = {
        {400, 560, {}},
        {400, 549, {"OnCommand(3,0) a=0"}},
        {310, 310, {"OnCommand(3,0) a=0", "OnCommand(7,0) a=7"}},
    };
    for (const Case& c : cases) {
        LoadNode(kPageNode);
        Frame(c.x, c.y, false);
        journal.clear();
        Frame(c.x, c.y, true);
        Frame(c.x, c.y, false);
        Journal clicks;
        std::copy_if(journal.begin(), journal.end(), std::back_inserter(clicks),
                     [](const std::string& entry) { return entry.ends_with(",0) a=0") || entry.ends_with(",0) a=7"); });
        EXPECT_EQ(clicks, c.expected) << c.x << "," << c.y;
    }
}

}  // namespace
