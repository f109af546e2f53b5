/*
 * Plays the bomb-making bench through clicks and frames, then checks the vessels, the visible
 * layers, the cursor icons and the game variables. The fixture writes small image files and a
 * recipe, and EnterBench loads a node whose hotspots, layers and puzzle_ready function come from
 * BenchNode. A click goes to a place by its id, the bench changes its state, and the tests read
 * that state directly or through LayerShown. Recipe and phase are set before EnterBench. The
 * global cursor manager points into the fixture, so the node has to be gone before the fixture's
 * own members are.
 */
#include "game/ItemTable.h"
#include "graphics/TiledImage.h"
#include "gui/CursorManager.h"
#include "puzzles/BombaPuzzle.h"
#include "tests/gui/GuiTestFiles.h"
#include "tests/puzzles/PuzzleFilesFixture.h"

#include <string>

namespace {

using namespace puzzle_test;
using namespace powder;

constexpr const char* kLayerNames[] = {
    "saletrom", "80_ures", "80_10", "80_20", "80_30", "80_40", "80_50", "80_60", "80_70", "80_80",
    "50_ures", "50_10", "50_20", "50_30", "50_40", "50_50", "50_sal", "50_szen", "30_ures", "30_10",
    "30_20", "30_30", "30_sal", "30_szen", "bomba_ures", "bomba_tele", "gyujto_ures", "gyujto_kevert",
    "gyujto_szen", "gyujto_ken", "gyujto_sal", "saletrom_250", "saletrom_200", "saletrom_0"};

// Hotspots 2 to 8 side by side, 50 pixels wide, from x = 100; a layer for every bench state.
std::string BenchNode()
{
    // All the layers share one tiny image, because the tests look at which names are visible and
    // not at pixels.
    std::string text = "<hotspots>";
    for (int id = 2; id <= 8; ++id) {
        // The id gives the position: id 4 spans x 400 to 450, and ClickPlace(4) hits its middle at
        // 425.
        const int left = 100 * id;
        text += "<hotspot id=\"" + std::to_string(id) + "\" min=\"" + std::to_string(left) + ",100\" max=\"" +
                std::to_string(left + 50) + ",150\"/>";
    }
    text += "</hotspots><layers><back>";
    for (const char* const name : kLayerNames) {
        text += std::string("<image name=\"") + name + "\" file=\"layer.kim\" pos=\"0,0\"/>";
    }
    text += R"(</back></layers><functions><function name="puzzle_ready"><cmd name="set_var" var="bomb" val="1"/>)"
            R"(</function></functions>)";
    return text;
}

class BombaTest : public PuzzleFilesTest {
protected:
    BombaTest()
    {
        // Set before any node is loaded, since the bench shows its carried icons through this
        // global manager.
        g_cursorManager = &cursors;
        game.DeclareVariable("charcoal_phase", 3);
        game.DeclareVariable("bomb", 0);
        for (const char* name : {"szen_ready", "ken_ready", "sal_ready"}) {
            game.DeclareVariable(name, 0);
        }
        data.Write("level_00/bench/layer.kim", gui_test::KimBytes(4, 4, 0x404040));
        for (const char* icon : {"ken_80as_uveg_80e", "ken_80as_uveg_50e", "ures_50es_uveg", "saletromos_edeny"}) {
            data.Write(std::string("level_00/bench/Icons/") + icon + "_c.kim", gui_test::KimBytes(8, 8, 0x808080));
            data.Write(std::string("level_00/bench/Icons/") + icon + "_ch.kim", gui_test::KimBytes(8, 8, 0xFFFFFF));
        }
        // The bowl accepts the amounts named here, 20 of sulphur and 200 of saltpetre; a test can
        // replace them as long as it does so before EnterBench.
        SetContent(R"(<bomba sulphur="20" saltpetre="200"/>)");
    }
    ~BombaTest() override
    {
        // The node is inherited and would outlive cursors, which is destroyed right after this
        // body, so it is unloaded and dropped here while the manager still exists. It is null when
        // no puzzle was loaded.
        if (node != nullptr) {
            node->Unload();
        }
        node.reset();
        g_cursorManager = nullptr;
    }

    // Returns null when loading fails, which the tests assert against before they use the bench.
    BombaPuzzle* EnterBench()
    {
        BombaPuzzle* const bench = LoadPuzzle<BombaPuzzle>("bomba", "bench", BenchNode());
        if (bench != nullptr) {
            bench->Enter();
        }
        return bench;
    }

    bool LayerShown(const char* const name) const
    {
        const LayerList& layers = node->BackLayers();
        for (i32 i = 0; i < layers.Count(); ++i) {
            if (CompareNoCase(layers.At(i).Name(), name) == 0) {
                return layers.At(i).IsVisible();
            }
        }
        // An unknown name is reported as a failure of its own; a bare false would let EXPECT_FALSE
        // pass on a misspelt layer.
        ADD_FAILURE() << "no layer " << name;
        return false;
    }

    // A click on the hotspot of that id.
    void ClickPlace(const i32 id) { Click(100 * id + 25, 125); }

    CursorManager cursors;
};

TEST_F(BombaTest, CarriedVesselsShowTheirIconsAndTheLayersFollowTheBench)
{
    BombaPuzzle* const bench = EnterBench();
    ASSERT_NE(bench, nullptr);
    EXPECT_TRUE(LayerShown("80_80"));
    EXPECT_TRUE(LayerShown("50_ures"));
    EXPECT_TRUE(LayerShown("gyujto_ures"));
    EXPECT_TRUE(LayerShown("bomba_ures"));

    // Lifting the 80 jar hides its full layer and must not show the empty one either, since the
    // jar is no longer on the bench.
    ClickPlace(kJar80Place);
    EXPECT_EQ(bench->Bench().State().carried, kJar80);
    EXPECT_FALSE(LayerShown("80_80"));
    EXPECT_FALSE(LayerShown("80_ures"));
    ASSERT_NE(bench->Icon(false), nullptr);
    Frame(500, 125, false);  // over the 30 jar, which takes sulphur
    // The icon has two forms: Icon(true) over a place that takes what is carried, Icon(false)
    // elsewhere.
    EXPECT_EQ(cursors.CarriedItem(), bench->Icon(true));
    Frame(10, 10, false);
    EXPECT_EQ(cursors.CarriedItem(), bench->Icon(false));

    ClickPlace(kJar30Place);
    EXPECT_TRUE(LayerShown("30_30"));
    // Jars count in tens: pouring 30 out of 80 leaves 50, stored as 5 and drawn as 80_50 once the
    // jar is put down.
    EXPECT_EQ(bench->Bench().Jar(kJar80), 5);
    ASSERT_NE(bench->Icon(false), nullptr) << "the icon of the 80 jar holding 50 is loaded in place of the old one";
    EXPECT_EQ(cursors.CarriedItem(), bench->Icon(true)) << "the 30 jar still takes sulphur";

    // A press and release with 2 as the last argument, away from the hotspots, puts the carried
    // jar back and takes its icon off the cursor.
    Frame(10, 10, true, 2);
    Frame(10, 10, false, 2);
    EXPECT_EQ(bench->Bench().State().carried, kNothing);
    EXPECT_EQ(bench->Icon(false), nullptr);
    EXPECT_EQ(cursors.CarriedItem(), nullptr);
    EXPECT_TRUE(LayerShown("80_50"));
}

TEST_F(BombaTest, TheWholeMixtureEndsWithTheBomb)
{
    BombaPuzzle* const bench = EnterBench();
    ASSERT_NE(bench, nullptr);
    // 200 of saltpetre (50 taken out with the 50 jar), then the 50 poured back into the vessel.
    EXPECT_TRUE(LayerShown("saletrom_250"));
    ClickPlace(3);
    EXPECT_FALSE(LayerShown("saletrom_250")) << "the carried vessel's amount is not left on the bench";
    ClickPlace(5);
    ClickPlace(3);
    EXPECT_TRUE(LayerShown("saletrom_200")) << "the vessel shows what is left in it";
    EXPECT_FALSE(LayerShown("saletrom_250"));
    // The vessel is lifted with its 200 and emptied into the bowl, exactly the recipe's amount,
    // which is what sets sal_ready. Its empty layer shows at once, so it is back on the bench
    // without another click.
    for (const i32 place : {3, 7}) {
        ClickPlace(place);
    }
    EXPECT_TRUE(LayerShown("saletrom_0"));
    EXPECT_EQ(game.Variable("sal_ready"), 1);
    EXPECT_TRUE(LayerShown("gyujto_sal"));
    // The 50 jar is lifted, poured back into the vessel and put down, which leaves it empty for
    // measuring the sulphur.
    for (const i32 place : {5, 3, 5}) {
        ClickPlace(place);
    }
    // 20 of sulphur measured with the 30 and 50 jars.
    for (const i32 place : {4, 6, 4, 6, 5, 6, 4, 6, 7}) {
        ClickPlace(place);
    }
    EXPECT_EQ(game.Variable("ken_ready"), 1);
    EXPECT_TRUE(LayerShown("gyujto_ken"));
    // The 30 jar's sulphur goes into the empty 80 jar.
    for (const i32 place : {6, 4, 6}) {
        ClickPlace(place);
    }
    ASSERT_EQ(bench->Bench().Jar(kJar30), kEmpty);
    // Nothing is carried now, so a command on the bowl must not count as adding charcoal.
    bench->OnCommand(7, 0);
    EXPECT_EQ(game.Variable("szen_ready"), 0);
    // The charcoal powder from the inventory fills the empty 30 jar.
    ItemTable items;
    TiXmlDocument document;
    document.Parse(R"(<items><item name="szenpor" id="1"/></items>)");
    items.Parse(document.RootElement());
    g_itemTable = &items;
    // The bench takes the powder from the item in hand, so the table has to be global and hold the
    // item before the click.
    items.TakeToHand(items.FindItem("szenpor"));
    ClickPlace(kJar30Place);
    EXPECT_EQ(items.HeldItem(), nullptr) << "the powder goes back to the inventory";
    EXPECT_EQ(bench->Bench().Jar(kJar30), kCharcoalFull);
    // The table is a local of this test, so the global pointer is cleared before the remaining
    // clicks and before the table goes out of scope.
    g_itemTable = nullptr;
    for (const i32 place : {6, 7}) {
        ClickPlace(place);
    }
    EXPECT_EQ(game.Variable("szen_ready"), 1);
    EXPECT_TRUE(LayerShown("gyujto_kevert"));
    // The node's XML sets bomb in puzzle_ready, so the variable shows that emptying the finished
    // bowl at place 8 ran that function.
    for (const i32 place : {7, 8, 8}) {
        ClickPlace(place);
    }
    EXPECT_EQ(game.Variable("bomb"), 1);
}

TEST_F(BombaTest, OutsideItsPhaseTheBenchDoesNothing)
{
    // The fixture starts in phase 3, where the bench works. With 2 set before entering, both a
    // click and a direct command are ignored.
    game.SetVariable("charcoal_phase", 2);
    BombaPuzzle* const bench = EnterBench();
    ASSERT_NE(bench, nullptr);
    EXPECT_FALSE(bench->IsActive());
    ClickPlace(kJar80Place);
    bench->OnCommand(kJar80Place, 0);
    EXPECT_EQ(bench->Bench().State().carried, kNothing);
}

TEST_F(BombaTest, WithoutItsRecipeTheBowlTakesNothingAndSaysSo)
{
    SetContent("");
    testing::internal::CaptureStderr();
    BombaPuzzle* const bench = EnterBench();
    const std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_NE(bench, nullptr);
    EXPECT_NE(errors.find("bomba"), std::string::npos) << errors;
    // The first nine clicks are those that measure 20 of sulphur in the mixture test, so the
    // variable stays 0 for want of a recipe and not because of a wrong amount.
    for (const i32 place : {4, 6, 4, 6, 5, 6, 4, 6, 7, 3, 7}) {
        ClickPlace(place);
    }
    EXPECT_EQ(game.Variable("ken_ready"), 0);
    EXPECT_EQ(game.Variable("sal_ready"), 0);
}

}  // namespace
