// Each puzzle drawn by the renderer at its start and solved, kept under artifacts/puzzles/.

#include "game/ItemTable.h"
#include "game/LevelContent.h"
#include "puzzles/BombaPuzzle.h"
#include "puzzles/CoatOfArmsPuzzle.h"
#include "puzzles/MinaretPuzzle.h"
#include "platform/Xml.h"
#include "puzzles/PuzzleFactory.h"
#include "tests/graphics/pano/PanoramaFixtures.h"
#include "tests/gui/GuiTestFiles.h"
#include "tests/puzzles/PuzzleFiles.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeGame.h"
#include "tests/support/FakeScene.h"
#include "tests/support/GuiGlTest.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace puzzle_test;
using render_test::Near;
using render_test::Rgb;

// The paints that commands 604, 602 and 605 choose, as they should appear on the screen.
constexpr Rgb kRed{204, 0, 0};
constexpr Rgb kGold{246, 195, 22};
constexpr Rgb kBlue{32, 75, 179};
// From here on the colours repeat the flat fills of the picture files written below, for instance
// 0x28C828 for the figure, so a pixel tells which picture was drawn.
constexpr Rgb kFigure{40, 200, 40};
constexpr Rgb kChooser{200, 200, 40};
constexpr Rgb kEmptyBomb{90, 90, 90};
constexpr Rgb kFullBomb{220, 120, 30};
constexpr Rgb kMixedBowl{150, 60, 150};

// Draws three puzzles with the real renderer and checks single pixels of the result. The files are
// written and the file system opened in OpenData, and SetUp connects the globals that the puzzles
// use and parses one content entry for each puzzle. A test then calls Enter to build its node,
// plays it through commands or Step and Drag, and calls Draw before it looks at the screen.
// TearDown takes the node away before it clears those globals.
class HallPuzzlesGlTest : public gl_test::GuiGlTest {
protected:
    void OpenData() override
    {
        WriteBoardFiles();
        WriteBenchFiles();
        // A fatal failure inside a helper ends only that helper, so it is passed on here;
        // otherwise the file system would be opened over a half-written tower folder.
        ASSERT_NO_FATAL_FAILURE(WriteTowerFiles());
        fileSystem = std::make_unique<FileSystem>((folder.WindowsPath() + "\\").c_str());
        g_fileSystem = fileSystem.get();
    }

    void SetUp() override
    {
        gl_test::GuiGlTest::SetUp();
        // The base SetUp can fail and still return here. Without this check the lines below would
        // use a root that may not exist.
        if (HasFatalFailure()) {
            return;
        }
        // The size matters to TowerPixel, which maps to the same 800 x 600 pixels.
        root->SetViewport(0, 0, 800, 600, &input);
        g_guiRoot = root.get();
        g_game = &game;
        g_inputDevice = &input;
        for (const char* name : {"charcoal_phase", "szen_ready", "ken_ready", "sal_ready", "done"}) {
            game.DeclareVariable(name, 0);
        }
        game.SetVariable("charcoal_phase", 3);
        TiXmlDocument document;
        // The coat of arms answer asks for no part pictures, so that test has to choose only the
        // shape, pattern, paints and figures. Its figures are all 0, the single figure its node
        // offers.
        document.Parse(R"(<content><coat_of_arms parts="-1,-1,-1,-1,-1,-1" colours="4,2,5" shape="0" pattern="0")"
                       R"( figures="0,0,0"/><bomba sulphur="20" saltpetre="200"/>)"
                       R"(<minaret slot="9" target="0.4,0.7,0.6,0.9" sound="win.mp3"/></content>)");
        g_levelContent.Parse(document.RootElement());
    }

    void TearDown() override
    {
        // The node is empty when a test fails before Enter. Otherwise it is unloaded and destroyed
        // first, while the game, the input and the GUI root it works with are still reachable
        // through the globals.
        if (node != nullptr) {
            node->Unload();
        }
        node.reset();
        SceneNode::DeletePending();
        // The content is global and outlives the fixture, so it is emptied to keep these answers
        // out of later tests.
        g_levelContent.Clear();
        g_inputDevice = nullptr;
        g_game = nullptr;
        g_guiRoot = nullptr;
        gl_test::GuiGlTest::TearDown();
    }

    void Write(const std::string& relative, const std::string& bytes) const { folder.Write(relative, bytes); }

    void WriteBoardFiles() const
    {
        // The margin is two pixels wide because the canvas is half the size of the outline: the
        // shield on 2..61 leaves one clear canvas pixel on each side.
        const Bitmap outline = gui_test::PaintedBitmap(64, 64, [](const i32 x, const i32 y) {
            return x > 1 && y > 1 && x < 62 && y < 62 ? 0xFFFFFFu : 0u;
        });
        // Regions 2, 3 and 4 match the three entries of colours="4,2,5" in that order: left half,
        // top right, bottom right.
        const Bitmap pattern = gui_test::PaintedBitmap(64, 64, [](const i32 x, const i32 y) {
            return x < 32 ? 2u : (y < 32 ? 3u : 4u);
        });
        Write("arms/shild_00.bmp", BmpBytes(outline));
        Write("arms/pattern_00.bmp", BmpBytes(pattern));
        Write("arms/icon.kim", gui_test::KimBytes(100, 100, 0xC8C828));
        Write("arms/figure.kim", gui_test::KimBytes(60, 60, 0x28C828));
    }

    void WriteBenchFiles() const
    {
        Write("bench/bomb_empty.kim", gui_test::KimBytes(100, 100, 0x5A5A5A));
        Write("bench/bomb_full.kim", gui_test::KimBytes(100, 100, 0xDC781E));
        Write("bench/bowl_mixed.kim", gui_test::KimBytes(100, 100, 0x963C96));
        Write("bench/bowl_empty.kim", gui_test::KimBytes(100, 100, 0x6E503C));
    }

    void WriteTowerFiles() const
    {
        // The folder has to exist before the tool is run, as the tool writes its models straight
        // into it.
        std::filesystem::create_directories(folder.Path() / "tower");
        const std::string models = pano_test::Quoted(folder.Path() / "tower") + "/";
        // The assertion leaves only the lambda, not WriteTowerFiles, which is why the calls below
        // are wrapped again. Each mesh is made before the model that names it.
        const auto tool = [this](const std::string& arguments) {
            const pano_test::ToolResult result = pano_test::RunTool(folder, "meshtool", arguments);
            ASSERT_EQ(result.status, 0) << arguments << ": " << result.err;
        };
        ASSERT_NO_FATAL_FAILURE(tool("tube " + models + "minaret.kms --segments 12 --rings 2 --radius 0.15 --height 1.2"
                                     " --materials Stone"));
        ASSERT_NO_FATAL_FAILURE(tool("model " + models + "minaret.kmd --anim Still minaret.kms --material Stone"
                                     " --color 0.8,0.8,0.8,1"));
        // A box 0.1 high centred at -0.05 has its top at y = 0, and it reaches from -2 to 2 in x
        // and from -1.5 to 1.5 in z. The points the tower test looks at on the table lie within
        // that area.
        ASSERT_NO_FATAL_FAILURE(tool("box " + models + "table.kms --size 4 0.1 3 --centre 0 -0.05 0 --materials Map"));
        ASSERT_NO_FATAL_FAILURE(
            tool("model " + models + "table.kmd --anim Still table.kms --material Map --color 0.4,0.9,0.3,1"));
        // Centred at half its height of 0.3, the candle stands with its foot at y = 0, level with
        // the table top.
        ASSERT_NO_FATAL_FAILURE(
            tool("box " + models + "gyertya.kms --size 0.1 0.3 0.1 --centre 0 0.15 0 --materials Wax"));
        ASSERT_NO_FATAL_FAILURE(
            tool("model " + models + "gyertya.kmd --anim Still gyertya.kms --material Wax --color 1,1,1,1"));
        // All 75 frames hold the same bytes, so the picture does not depend on which frame of the
        // flame is showing when it is drawn.
        for (int frame = 0; frame < 75; ++frame) {
            char name[64];
            std::snprintf(name, sizeof name, "tower/candlelight/candlelight%04d.tga", frame);
            Write(name, TgaBytes(16, 16, std::string("\x30\xE0\xFF\xFF", 4)));
        }
    }

    // Builds the node the way a level does: create by key, give it its name, folder and scene,
    // then load and enter. The trailing "node" stands for a file name, so the folder part is what
    // relative pictures such as icon.kim are found in. The document is gone when this returns, so
    // nothing may keep pointers into it. The result is null if the factory made another class.
    template <class PuzzleClass>
    PuzzleClass* Enter(const std::string& key, const std::string& folderName, const std::string& children)
    {
        node.reset(static_cast<StandNode*>(CreatePuzzle(key.c_str())));
        TiXmlDocument document;
        document.Parse(("<node type=\"puzzle_" + key + "\">" + children + "</node>").c_str());
        node->SetName(key.c_str());
        node->SetDirFromPath((folderName + "\\node").c_str());
        node->SetScene(&scene);
        scene.SetCurrentNode(node.get());
        node->Load(document.RootElement());
        node->Enter();
        return dynamic_cast<PuzzleClass*>(node.get());
    }

    // One frame: the pointer and button are set before the update, so the node sees both together.
    void Step(const i32 x, const i32 y, const bool down)
    {
        input.MoveTo(x, y);
        input.SetButton(1, down);
        node->Update();
    }

    // Four frames, the first with the button up so that the second is seen as a fresh press. With
    // equal start and end points this is a plain click.
    void Drag(const i32 fromX, const i32 fromY, const i32 toX, const i32 toY)
    {
        Step(fromX, fromY, false);
        Step(fromX, fromY, true);
        Step(toX, toY, true);
        Step(toX, toY, false);
    }

    // The screen member holds the latest picture only, so a check made after a change needs
    // another Draw first. Callers wrap the call, because a failure here would leave the old
    // picture in place.
    void Draw(const std::string& name)
    {
        ASSERT_NO_FATAL_FAILURE(DrawFrame([this] { node->Render(); }, "puzzles", name));
        screen = render_test::PictureOf(frame);
    }

    // The screen pixel of a point of the candle tower's world.
    void TowerPixel(const Vec3& point, i32& x, i32& y) const
    {
        const Camera& camera = *node->GetCamera();
        const Vec4 clip = (camera.View() * camera.Projection()).Transform(point);
        // Dividing by w gives -1..1 across the view, which is moved to 0..2 and scaled by half the
        // width, so the centre lands on 400. The vertical axis is turned over because screen rows
        // count downwards: a height of 1 gives row 0 and -1 gives row 600.
        x = static_cast<i32>(std::lround((clip.x / clip.w + 1.0f) * 400.0f));
        y = static_cast<i32>(std::lround((1.0f - clip.y / clip.w) * 300.0f));
    }

    TempFolder folder;
    FakeClock clock;
    FakeGame game;
    FakeScene scene;
    // Declared after the game and the scene, so that it is destroyed before them even if TearDown
    // has not emptied it.
    std::unique_ptr<StandNode> node;
    render_test::Picture screen;
};

TEST_F(HallPuzzlesGlTest, TheCoatOfArmsAtItsStartAndPainted)
{
    CoatOfArmsPuzzle* const board = Enter<CoatOfArmsPuzzle>(
        "coat_of_arms", "arms",
        R"(<parts><part name="a" pos="0,0"/><part name="b" pos="0,0"/><part name="c" pos="0,0"/>)"
        R"(<part name="d" pos="0,0"/><part name="e" pos="0,0"/><part name="f" pos="0,0"/></parts>)"
        R"(<figures><figure icon="icon.kim" image="figure.kim"/></figures>)"
        R"(<functions><function name="puzzle_ready"><cmd name="set_var" var="done" val="1"/></function></functions>)");
    ASSERT_NE(board, nullptr);
    ASSERT_NO_FATAL_FAILURE(Draw("coat_of_arms_start.bmp"));
    EXPECT_TRUE(Near(screen.At(600, 140), kChooser, 8)) << "the chooser shows the first figure";
    EXPECT_TRUE(Near(screen.At(300, 300), {0, 0, 0}, 4)) << "no shield before a shape is chosen";

    // Shape and pattern come first, since painting needs a pattern to find the region under the
    // click.
    board->OnCommand(200, 0);
    board->OnCommand(400, 0);
    for (const auto& [colour, x, y] : {std::tuple{604, 280, 300}, {602, 460, 300}, {605, 460, 480}}) {
        board->OnCommand(colour, 0);
        Drag(x, y, x, y);
    }
    // The drop points of slots 0, 1 and 8, the three that the answer compares.
    for (const auto& [x, y] : {std::pair{326, 324}, {410, 324}, {368, 388}}) {
        Drag(600, 140, x, y);
    }
    ASSERT_NO_FATAL_FAILURE(Draw("coat_of_arms_solved.bmp"));
    EXPECT_TRUE(Near(screen.At(270, 450), kRed, 8)) << screen.At(270, 450);
    EXPECT_TRUE(Near(screen.At(470, 290), kGold, 8)) << screen.At(470, 290);
    EXPECT_TRUE(Near(screen.At(470, 480), kBlue, 8)) << screen.At(470, 480);
    EXPECT_TRUE(Near(screen.At(368, 388), kFigure, 8)) << "the figure of slot 8, at full size";
    EXPECT_TRUE(Near(screen.At(326, 324), kFigure, 8)) << "the figure of slot 0, at half size";
    // The figure is 60 pixels wide. At half size it reaches 15 pixels from 326, 324, so row 360 is
    // below it, and slot 8's figure begins only at x = 338.
    EXPECT_TRUE(Near(screen.At(326, 360), kRed, 8)) << "beside the half-size figure the field shows";
    board->OnCommand(99, 0);
    EXPECT_EQ(game.Variable("done"), 1);
}

TEST_F(HallPuzzlesGlTest, ThePowderBenchAtItsStartAndWithTheBombFilled)
{
    BombaPuzzle* const bench = Enter<BombaPuzzle>(
        "bomba", "bench",
        R"(<hotspots><hotspot id="6" min="560,380" max="659,499"/></hotspots>)"
        R"(<layers><back><image name="bomba_ures" file="bomb_empty.kim" pos="600,150"/>)"
        R"(<image name="bomba_tele" file="bomb_full.kim" pos="600,150"/>)"
        R"(<image name="gyujto_ures" file="bowl_empty.kim" pos="300,180"/>)"
        R"(<image name="gyujto_kevert" file="bowl_mixed.kim" pos="300,180"/></back></layers>)"
        R"(<functions><function name="puzzle_ready"><cmd name="set_var" var="done" val="1"/></function></functions>)");
    ASSERT_NE(bench, nullptr);
    ASSERT_NO_FATAL_FAILURE(Draw("bomba_start.bmp"));
    // The pictures are 100 x 100 and placed at 600, 150, so this is the middle of the bomb; 350,
    // 230 is likewise the middle of the bowl.
    EXPECT_TRUE(Near(screen.At(650, 200), kEmptyBomb, 8)) << screen.At(650, 200);

    for (const i32 place : {3, 5, 3, 3, 7, 5, 3, 5, 4, 6, 4, 6, 5, 6, 4, 6, 7, 6, 4, 6}) {
        bench->OnCommand(place, 0);
    }
    ItemTable items;
    TiXmlDocument document;
    document.Parse(R"(<items><item name="szenpor" id="1"/></items>)");
    items.Parse(document.RootElement());
    // The table is a local of this test, so the global must be cleared before the test ends. Only
    // EXPECT checks stand in between, because an ASSERT would leave early with the pointer still
    // set.
    g_itemTable = &items;
    items.TakeToHand(items.FindItem("szenpor"));
    // Moves the pointer inside hotspot 6, which spans 560..659 x 380..499, before command 6 is
    // sent with the item in hand. The empty hand afterwards shows that the bench took it.
    Step(610, 440, false);
    bench->OnCommand(6, 0);
    EXPECT_EQ(items.HeldItem(), nullptr);
    g_itemTable = nullptr;
    for (const i32 place : {6, 7}) {
        bench->OnCommand(place, 0);
    }
    ASSERT_NO_FATAL_FAILURE(Draw("bomba_mixed.bmp"));
    EXPECT_TRUE(Near(screen.At(350, 230), kMixedBowl, 8)) << screen.At(350, 230);
    for (const i32 place : {7, 8, 8}) {
        bench->OnCommand(place, 0);
    }
    EXPECT_EQ(game.Variable("done"), 1);
    ASSERT_NO_FATAL_FAILURE(Draw("bomba_solved.bmp"));
    EXPECT_TRUE(Near(screen.At(650, 200), kFullBomb, 8)) << screen.At(650, 200);
    EXPECT_TRUE(Near(screen.At(350, 230), kMixedBowl, 8)) << "the pour leaves the bowl's picture: " << screen.At(350, 230);
}

TEST_F(HallPuzzlesGlTest, TheCandleTowerAtItsStartAndWithTheCandleInItsPlace)
{
    MinaretPuzzle* const tower = Enter<MinaretPuzzle>(
        "minaret", "tower",
        R"(<functions><function name="puzzle_ready"><cmd name="set_var" var="done" val="1"/></function></functions>)");
    ASSERT_NE(tower, nullptr);
    ASSERT_NE(tower->Flame(), nullptr);
    ASSERT_NO_FATAL_FAILURE(Draw("minaret_start.bmp"));
    i32 x = 0;
    i32 y = 0;
    TowerPixel(Vec3(-1.5f, 0.0f, 1.0f), x, y);
    const Rgb table = screen.At(x, y);
    // Lighting changes the brightness but should keep green above red, as in the model's 0.4, 0.9,
    // 0.3. The second check rules out a nearly black pixel.
    EXPECT_GT(table.g, table.r) << "the lit green table at " << x << "," << y << ": " << table;
    EXPECT_GT(table.g, 20);
    TowerPixel(tower->Flame()->Position() + Vec3(0.0f, 0.1f, 0.0f), x, y);
    EXPECT_GT(screen.At(x, y).r, 200) << "the flame over the candle at " << x << "," << y;

    // Slot 9 is the one named in the content entry.
    tower->PutCandleInSlot(9);
    TowerPixel(Vec3(0.0f, 0.0f, 0.9f), x, y);
    Drag(x, y, x, y);
    EXPECT_EQ(game.Variable("done"), 1);
    ASSERT_NO_FATAL_FAILURE(Draw("minaret_solved.bmp"));
    // The position is read again, because the flame has to be looked for where the candle stands
    // now.
    TowerPixel(tower->Flame()->Position() + Vec3(0.0f, 0.1f, 0.0f), x, y);
    EXPECT_GT(screen.At(x, y).r, 200) << "the flame moved with the candle to " << x << "," << y;
}

}  // namespace
