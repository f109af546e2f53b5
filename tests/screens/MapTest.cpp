/*
 * Exercises the map screen and its place table with a fake game that records the calls made to it.
 * The fixture loads a generated page with three pins plus a place list. Each screen test then sets
 * game variables, shows the map and sends it clicks or hover events, and judges the result by
 * visible controls, recorded calls and the screen left on top. Recorded calls are cleared before
 * each show, so an expectation covers just the latest visit. The table test at the end parses the
 * same place list without a screen.
 */
#include "screens/MapHandler.h"
#include "tests/screens/OwnScreensWorld.h"

#include <gtest/gtest.h>

namespace {

using screens_test::OwnScreensWorld;

// Pins 1 to 3 in their groups, with their labels in group 50, hidden at every show.
std::string MapPage()
{
    std::string page;
    for (int pin = 1; pin <= 3; ++pin) {
        const std::string number = std::to_string(pin);
        // Pin 2, for example, becomes pin-2 at 200,100 in group 2 with icon-2 below it at 200,130;
        // the tests address the two as 102 and 202.
        page += "<button id=\"pin-" + number + "\" pos=\"" + std::to_string(100 * pin) + ",100\" size=\"20,20\" group=\""
            + number + "\"/><statictext id=\"icon-" + number + "\" pos=\"" + std::to_string(100 * pin)
            + ",130\" size=\"60,20\" group=\"50\"/>";
    }
    return page + "<button id=\"exit\" pos=\"700,550\" size=\"60,30\"/>";
}

// Place 1 has no node, place 2 has one, and place 3 has a second scene chosen by a visit variable.
// The entries for pins 0 and 26 fall outside the table and must be dropped on loading.
constexpr const char* kPlaces = "<map>"
                                "<place pin=\"1\" key=\"court\" scene=\"scene_01\"/>"
                                "<place pin=\"2\" key=\"gate\" scene=\"scene_02\" node=\"n3\"/>"
                                "<place pin=\"3\" key=\"well\" scene=\"scene_01\" node=\"n2\" visit=\"well_seen\""
                                " visit_scene=\"scene_02\"/>"
                                "<place pin=\"0\" key=\"zero\" scene=\"scene_09\"/>"
                                "<place pin=\"26\" key=\"beyond\" scene=\"scene_09\"/>"
                                "</map>";

class MapTest : public testing::Test, public OwnScreensWorld {
protected:
    void SetUp() override
    {
        LoadScreens("", MapPage(), "");
        SetLevelContent(kPlaces);
        for (const char* variable : {"map_court", "map_gate", "map_well", "well_seen", "jump_map"}) {
            game.DeclareVariable(variable, 0);
        }
    }

    void Show()
    {
        // Without this, a call recorded during an earlier show could satisfy a later WasCalled
        // check.
        game.ClearCalls();
        screens->Open("map");
    }
    bool Visible(const i32 id) const { return Control("map", id)->IsVisible(); }
    std::vector<bool> Pins() const { return {Visible(101), Visible(102), Visible(103)}; }
};

TEST_F(MapTest, PinsAreShownByTheirPlaceVariablesAtEveryShow)
{
    Show();
    EXPECT_EQ(Pins(), (std::vector<bool> {false, false, false}));
    EXPECT_FALSE(Visible(201));
    EXPECT_TRUE(game.WasCalled("LockScreen(true)"));
    EXPECT_TRUE(game.WasCalled("GetVariable(map_court)"));
    ClickOwn("map", MapHandler::kExit);
    game.DeclareVariable("map_gate", 1);
    // Any value other than zero makes a place known, so 7 must show the pin just as 1 does.
    game.DeclareVariable("map_well", 7);
    Show();
    EXPECT_EQ(Pins(), (std::vector<bool> {false, true, true}));
    EXPECT_FALSE(Visible(202)) << "a label shows only while its pin is hovered";
}

TEST_F(MapTest, HoveringAPinShowsItsLabel)
{
    game.DeclareVariable("map_court", 1);
    Show();
    EventOwn("map", 101, kGuiEventMouseEnter);
    EXPECT_TRUE(Visible(201));
    EventOwn("map", 101, kGuiEventMouseLeave);
    EXPECT_FALSE(Visible(201));
}

struct TravelCase {
    i32 pinId;
    i32 wellSeen;
    const char* request;
};

TEST_F(MapTest, APinTravelsToItsPlaceAndEveryWayOutUnlocksTheScene)
{
    // Pin 103 goes to its visit scene, without a node, when well_seen is exactly 1; both 0 and 2
    // lead to scene_01 at n2.
    const TravelCase cases[] = {
        {101, 0, "RequestSceneChange(scene_01,null)"},
        {102, 0, "RequestSceneChange(scene_02,n3)"},
        {103, 0, "RequestSceneChange(scene_01,n2)"},
        {103, 1, "RequestSceneChange(scene_02,null)"},
        {103, 2, "RequestSceneChange(scene_01,n2)"},
    };
    for (const TravelCase& travel : cases) {
        game.DeclareVariable("well_seen", travel.wellSeen);
        // Reset for each case, so that the 1 expected below comes from this click and not from the
        // previous one.
        game.DeclareVariable("jump_map", 0);
        Show();
        ClickOwn("map", travel.pinId);
        EXPECT_TRUE(game.WasCalled(travel.request)) << travel.request;
        EXPECT_TRUE(game.WasCalled("LockScreen(false)"));
        EXPECT_EQ(game.Variable("jump_map"), 1);
        EXPECT_EQ(OwnTop(), "none");
    }
    Show();
    ClickOwn("map", MapHandler::kExit);
    EXPECT_TRUE(game.WasCalled("LockScreen(false)"));
    EXPECT_EQ(OwnTop(), "none");
    EXPECT_EQ(CallCount("RequestSceneChange(scene_01,null)"), 0);
}

TEST_F(MapTest, PinsOutsideTheTableOnlyCloseTheMap)
{
    // None of these ids has a place: the list names 1 to 3, and its entry for 26 is not taken
    // over.
    for (const i32 pinId : {125, 126, 130, 199}) {
        Show();
        ClickOwn("map", pinId);
        EXPECT_EQ(OwnTop(), "none") << pinId;
        for (const std::string& call : game.Calls()) {
            // Searching backwards from position 0 is a prefix test, so a scene change with any
            // arguments is caught.
            EXPECT_EQ(call.rfind("RequestSceneChange", 0), std::string::npos) << pinId << ": " << call;
            EXPECT_NE(call, "SetVariable(jump_map,1)") << pinId;
        }
    }
    Show();
    ClickOwn("map", 200);
    EXPECT_EQ(OwnTop(), "map") << "200 is no pin";
}

TEST(MapTableTest, PlacesAreReadWithinTheTableOnly)
{
    TiXmlDocument document;
    document.Parse(kPlaces);
    MapTable table;
    table.Load(*document.RootElement());
    EXPECT_EQ(table.Place(0), nullptr);
    EXPECT_EQ(table.Place(26), nullptr);
    EXPECT_EQ(table.Place(4), nullptr);
    ASSERT_NE(table.Place(3), nullptr);
    EXPECT_STREQ(table.Place(3)->visitScene, "scene_02");
    char variable[kNameFieldSize];
    EXPECT_TRUE(table.VariableName(2, variable));
    EXPECT_STREQ(variable, "map_gate");
    // The buffer still holds map_gate from the call above, so the empty result shows that a failed
    // lookup clears it.
    EXPECT_FALSE(table.VariableName(25, variable));
    EXPECT_STREQ(variable, "");
}

}  // namespace
