/*
 * Drives the candle puzzle and the flame billboard with small models and pictures written at run
 * time. The fixture writes box meshes and a content entry; the tests then load and enter the
 * puzzle, turn world points into pixels through the puzzle's own camera, and feed those pixels
 * back as mouse frames. Results are read from the puzzle's getters and from the variable "solved",
 * which the "puzzle_ready" function sets. The billboard tests need no puzzle: they load numbered
 * frames from the harness's data and move its clock.
 */
#include "graphics/Camera.h"
#include "platform/Settings.h"
#include "puzzles/AnimBillboard.h"
#include "puzzles/MinaretPuzzle.h"
#include "tests/puzzles/PuzzleFilesFixture.h"

#include <cmath>
#include <string>

namespace {

using namespace puzzle_test;

class MinaretTest : public PuzzleFilesTest {
protected:
    MinaretTest()
    {
        // The variable, the models and the content entry have to be in place before EnterTower
        // loads the puzzle. A test can still replace the entry, since its body runs after this
        // constructor.
        game.DeclareVariable("solved", 0);
        // The box sizes return as expected numbers in the tests: the minaret's diagonal gives the
        // camera distance, the candle's height of 0.3 the place of the flame, and the 4 by 4 table
        // the map spot.
        WriteModel("minaret", Vec3(-0.2f, 0.0f, -0.2f), Vec3(0.2f, 1.5f, 0.2f));
        WriteModel("table", Vec3(-2.0f, -0.1f, -2.0f), Vec3(2.0f, 0.0f, 2.0f));
        WriteModel("gyertya", Vec3(-0.06f, 0.0f, -0.06f), Vec3(0.06f, 0.3f, 0.06f));
        SetContent(R"(<minaret slot="3" target="0.05,0.45,0.15,0.55" sound="win.mp3"/>)");
    }

    // Writes a mesh of one box and a model description whose single animation refers to that mesh.
    void WriteModel(const std::string& name, const Vec3& low, const Vec3& high) const
    {
        data.Write("level_00/tower/" + name + ".kms", BoxMeshBytes(low, high));
        data.Write("level_00/tower/" + name + ".kmd",
                   "<model><animations><anim name='Still' kms='" + name + ".kms'/></animations></model>");
    }

    MinaretPuzzle* EnterTower()
    {
        MinaretPuzzle* const tower = LoadPuzzle<MinaretPuzzle>(
            "minaret", "tower",
            R"(<functions><function name="puzzle_ready"><cmd name="set_var" var="solved" val="1"/></function></functions>)");
        // A failed load is passed on as null, so callers assert on the pointer before they use it.
        if (tower != nullptr) {
            tower->Enter();
        }
        return tower;
    }

    // The screen pixel of a world point in the puzzle's view.
    void ScreenOf(const Vec3& point, i32& x, i32& y)
    {
        const Camera& camera = *node->GetCamera();
        // View comes first and projection second. After the division by w the visible range is -1
        // to 1, scaled here to 800 by 600 pixels, with y flipped because pixels count downwards:
        // the centre of the view lands on 400,300.
        const Vec4 clip = (camera.View() * camera.Projection()).Transform(point);
        x = static_cast<i32>(std::lround((clip.x / clip.w + 1.0f) * 400.0f));
        y = static_cast<i32>(std::lround((1.0f - clip.y / clip.w) * 300.0f));
    }

    void CandleOnScreen(const MinaretPuzzle& tower, i32& x, i32& y)
    {
        // Half the candle's height is added so that the pixel lies on the middle of its body, not
        // at its foot.
        ScreenOf(tower.Candle()->GetMesh().Position() + Vec3(0.0f, 0.15f, 0.0f), x, y);
    }
};

TEST(MinaretSlotsTest, ReleasesGoToTheNearestSlotWithoutWrapping)
{
    struct Case {
        f32 angle;
        i32 slot;
    };
    // Slots lie 360/14, about 25.71, degrees apart starting at -60, so slots 0 and 1 meet at
    // -47.14: -47.2 goes to 0 and -47.0 to 1. Angles below -60 count a full turn higher: -90 is
    // 270, nearest to slot 13 at 274.29. Nothing wraps past the last slot: -61 is 299, one degree
    // short of slot 0, yet it stays in 13.
    const Case cases[] = {
        {-60.0f, 0},  {-47.2f, 0},  {-47.0f, 1}, {0.0f, 2},   {60.0f, 5},   {120.0f, 7},
        {180.0f, 9},  {-180.0f, 9}, {-90.0f, 13}, {-61.0f, 13}, {280.0f, 13}, {-70.0f, 13},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MinaretPuzzle::NearestSlot(c.angle), c.slot) << c.angle;
    }
    EXPECT_FLOAT_EQ(MinaretPuzzle::SlotAngle(0), -60.0f);
    EXPECT_NEAR(MinaretPuzzle::SlotAngle(13), 274.285705f, 1e-3f);
}

TEST_F(MinaretTest, EnterPutsTheCandleInSlotZeroWithItsFlameOnTop)
{
    MinaretPuzzle* const tower = EnterTower();
    ASSERT_NE(tower, nullptr);
    ASSERT_NE(tower->Candle(), nullptr);
    EXPECT_EQ(tower->CandleSlot(), 0);
    const Vec3 candle = tower->Candle()->GetMesh().Position();
    // The slots lie on a circle of radius 1.3 around x 0.04, z -0.35. At -60 degrees that gives x
    // = 0.04 + 0.65 = 0.69 and z = -0.35 - 1.126 = -1.476.
    EXPECT_NEAR(candle.x, 0.04f + 1.3f * std::cos(-60.0f / 180.0f * 3.14159265f), 1e-4f);
    EXPECT_NEAR(candle.y, 0.01f, 1e-6f);
    EXPECT_NEAR(candle.z, -0.35f + 1.3f * std::sin(-60.0f / 180.0f * 3.14159265f), 1e-4f);
    ASSERT_NE(tower->Flame(), nullptr);
    EXPECT_NEAR(tower->Flame()->Position().y, 0.31f, 1e-4f);
    EXPECT_NEAR(tower->Flame()->Position().x, candle.x, 1e-4f);
    EXPECT_FLOAT_EQ(tower->Pitch(), 3.14159265f / 4.0f);
    // Twice the diagonal of the minaret's 0.4 by 1.5 by 0.4 box, about 3.21.
    EXPECT_NEAR(tower->Distance(), 2.0f * std::sqrt(0.4f * 0.4f * 2.0f + 1.5f * 1.5f), 1e-4f);
}

TEST_F(MinaretTest, ADragOnTheCandleMovesItAndSnapsItToASlot)
{
    MinaretPuzzle* const tower = EnterTower();
    ASSERT_NE(tower, nullptr);
    i32 x = 0;
    i32 y = 0;
    CandleOnScreen(*tower, x, y);
    ASSERT_TRUE(tower->IsCandleUnder(x, y)) << x << "," << y;
    const f32 yaw = tower->Yaw();
    i32 toX = 0;
    i32 toY = 0;
    // The goal is 3 degrees past slot 4, about 45.86, so following the pointer and snapping to
    // 42.86 can be told apart.
    const f32 radians = (MinaretPuzzle::SlotAngle(4) + 3.0f) / 180.0f * 3.14159265f;
    ScreenOf(tower->TowerPosition() + Vec3(1.3f * std::cos(radians), 0.0f, 1.3f * std::sin(radians)), toX, toY);
    // A frame with the button up comes first, so that the next one counts as a press.
    Frame(x, y, false);
    Frame(x, y, true);
    EXPECT_TRUE(tower->IsHeld());
    Frame(toX, toY, true);
    // The goal was rounded to whole pixels, hence the tolerance of half a degree.
    EXPECT_NEAR(tower->CandleAngle(), MinaretPuzzle::SlotAngle(4) + 3.0f, 0.5f);
    Frame(toX, toY, false);
    EXPECT_FALSE(tower->IsHeld());
    EXPECT_EQ(tower->CandleSlot(), 4);
    EXPECT_FLOAT_EQ(tower->CandleAngle(), MinaretPuzzle::SlotAngle(4));
    EXPECT_EQ(tower->Yaw(), yaw) << "a drag of the candle never turns the view";
}

TEST_F(MinaretTest, TheCandleIsTakenWhereTheButtonWentDownAndPutWhereItCameUp)
{
    MinaretPuzzle* const tower = EnterTower();
    ASSERT_NE(tower, nullptr);
    i32 x = 0;
    i32 y = 0;
    CandleOnScreen(*tower, x, y);
    // Indexed by slot number, which is why slot 6 needs seven entries; just 4 and 6 are filled.
    i32 slotX[7] = {};
    i32 slotY[7] = {};
    for (const i32 slot : {4, 6}) {
        const f32 radians = (MinaretPuzzle::SlotAngle(slot) + 3.0f) / 180.0f * 3.14159265f;
        ScreenOf(tower->TowerPosition() + Vec3(1.3f * std::cos(radians), 0.0f, 1.3f * std::sin(radians)), slotX[slot],
                 slotY[slot]);
    }
    // The late press below has the pointer here, so this pixel must be off the candle for the test
    // to prove anything.
    ASSERT_FALSE(tower->IsCandleUnder(slotX[4], slotY[4]));
    const f32 yaw = tower->Yaw();
    Frame(x, y, false);
    // By the frame that sees the press the pointer has left the candle.
    LateFrame(input, *tower, x, y, true, slotX[4], slotY[4]);
    EXPECT_TRUE(tower->IsHeld());
    Frame(slotX[4], slotY[4], true);
    EXPECT_NEAR(tower->CandleAngle(), MinaretPuzzle::SlotAngle(4) + 3.0f, 0.5f);
    // Let go over slot 6; the pointer is far off by the frame that sees it.
    LateFrame(input, *tower, slotX[6], slotY[6], false, 10, 10);
    EXPECT_FALSE(tower->IsHeld());
    EXPECT_EQ(tower->CandleSlot(), 6);
    EXPECT_EQ(tower->Yaw(), yaw) << "a drag of the candle never turns the view";

    // A turn of the view counts from where the button went down.
    Frame(100, 500, false);
    LateFrame(input, *tower, 100, 500, true, 140, 500);
    Frame(140, 500, true);
    Frame(140, 500, false);
    // 40 pixels turn the view by 10 degrees, a quarter of a degree each. The pointer was already
    // at 140 in the frame that saw the press, so counting from there would give no turn.
    EXPECT_NEAR(tower->Yaw(), yaw + 10.0f / 180.0f * 3.14159265f, 1e-4f);
    EXPECT_EQ(tower->CandleSlot(), 6);
}

TEST_F(MinaretTest, ADragOnTheTableTurnsTheViewWithinItsLimits)
{
    MinaretPuzzle* const tower = EnterTower();
    ASSERT_NE(tower, nullptr);
    const f32 yaw = tower->Yaw();
    Drag(100, 500, 140, 500);
    EXPECT_NEAR(tower->Yaw(), yaw + 10.0f / 180.0f * 3.14159265f, 1e-4f);
    Drag(100, 500, 100, 100);
    EXPECT_FLOAT_EQ(tower->Pitch(), MinaretPuzzle::kMinPitch);
    Drag(100, 100, 100, 599);
    EXPECT_FLOAT_EQ(tower->Pitch(), MinaretPuzzle::kMaxPitch);
    EXPECT_EQ(tower->CandleSlot(), 0);

    // With key 162 down a vertical drag changes the distance: upwards to the far limit, downwards
    // to the near one.
    input.SetKey(162, true);
    Drag(100, 599, 100, 0);
    EXPECT_FLOAT_EQ(tower->Distance(), tower->MaxDistance()) << "the zoom is clamped";
    Drag(100, 0, 100, 599);
    Drag(100, 0, 100, 599);
    EXPECT_FLOAT_EQ(tower->Distance(), tower->MinDistance());
    input.SetKey(162, false);
}

TEST_F(MinaretTest, TheMapSpotSolvesOnlyWithTheCandleInTheSolutionSlot)
{
    MinaretPuzzle* const tower = EnterTower();
    ASSERT_NE(tower, nullptr);
    i32 x = 0;
    i32 y = 0;
    // On the 4 by 4 table this point is 0.4 from the +x edge, 0.4 / 4 = 0.1, and halfway along z,
    // 0.5, which fits the middle of the target. The first coordinate therefore runs from the +x
    // side, and the mirrored point at -1.6 has to miss.
    ScreenOf(Vec3(1.6f, 0.0f, 0.0f), x, y);
    EXPECT_FALSE(tower->IsTargetUnder(x, y));
    Click(x, y);
    EXPECT_EQ(game.Variable("solved"), 0);
    // Slot 3 is the one named in the content entry; with the candle in slot 0 the same spot was
    // dead.
    tower->PutCandleInSlot(3);
    ScreenOf(Vec3(1.6f, 0.0f, 0.0f), x, y);
    EXPECT_TRUE(tower->IsTargetUnder(x, y));
    i32 offX = 0;
    i32 offY = 0;
    ScreenOf(Vec3(-1.6f, 0.0f, 0.0f), offX, offY);
    EXPECT_FALSE(tower->IsTargetUnder(offX, offY));
    Click(x, y);
    EXPECT_EQ(game.Variable("solved"), 1);
}

TEST_F(MinaretTest, WithoutItsContentEntryNoSpotSolvesAndTheLogSaysSo)
{
    SetContent("");
    // Capturing starts before the load, so a message from either loading or entering is caught.
    testing::internal::CaptureStderr();
    MinaretPuzzle* const tower = EnterTower();
    const std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_NE(tower, nullptr);
    EXPECT_NE(errors.find("minaret"), std::string::npos) << errors;
    // The candle goes to the slot that solves in the test above, leaving the absent entry as the
    // reason for the refusal.
    tower->PutCandleInSlot(3);
    i32 x = 0;
    i32 y = 0;
    ScreenOf(Vec3(1.6f, 0.0f, 0.0f), x, y);
    EXPECT_FALSE(tower->IsTargetUnder(x, y));
}

class AnimBillboardTest : public testing::Test, protected EngineHarness {};

TEST_F(AnimBillboardTest, FramesOfAnotherSizeAreSkippedAndTheLoopRepeats)
{
    data.Write("level_00/flame/f0000.tga", TgaBytes(8, 8));
    data.Write("level_00/flame/f0001.tga", TgaBytes(4, 4));
    data.Write("level_00/flame/f0002.tga", TgaBytes(8, 8));
    AnimBillboard flame;
    testing::internal::CaptureStderr();
    // Four frames are requested; the second differs in size and the fourth has no file. The load
    // still succeeds and both gaps keep their place in the timing.
    ASSERT_TRUE(flame.Load("level_00\\flame\\f%04d.tga", 4, 25, 0.25f, 0.25f));
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("f0001.tga"), std::string::npos) << errors;
    EXPECT_TRUE(flame.HasFrame(0));
    EXPECT_FALSE(flame.HasFrame(1));
    EXPECT_TRUE(flame.HasFrame(2));
    EXPECT_FALSE(flame.HasFrame(3));
    EXPECT_EQ(flame.FrameAt(0.0), 0);
    // At 25 per second a frame lasts 0.04 s and the loop 0.16 s, so 0.05 falls in frame 1,
    // although its picture was skipped, and 0.17 is 0.01 into the second round.
    EXPECT_EQ(flame.FrameAt(0.05), 1);
    EXPECT_EQ(flame.FrameAt(0.17), 0);
    clock.Advance(0.05);
    flame.Update();
    EXPECT_EQ(flame.CurrentFrame(), 1);

    AnimBillboard candle;
    ASSERT_FALSE(candle.Load("level_00\\missing\\f%04d.tga", 75, 25, 0.25f, 0.25f));
    // These patterns fail although the folder holds frames: %s is no integer conversion, and %n is
    // a second one after a valid %04d.
    EXPECT_FALSE(candle.Load("level_00\\flame\\f%s.tga", 3, 25, 0.25f, 0.25f)) << "only an integer format is used";
    EXPECT_FALSE(candle.Load("level_00\\flame\\f%04d%n.tga", 3, 25, 0.25f, 0.25f));
}

TEST_F(AnimBillboardTest, SeventyFiveFramesAtTwentyFiveRepeatEveryThreeSeconds)
{
    data.Write("level_00/flame/f0000.tga", TgaBytes(2, 2));
    AnimBillboard flame;
    // The requested count sets the loop length, not the number of files found: 75 / 25 = 3 s with
    // one picture present. At 4.5 s the second round is 1.5 s old, and 1.5 * 25 = 37.5 is cut to
    // 37.
    ASSERT_TRUE(flame.Load("level_00\\flame\\f%04d.tga", 75, 25, 0.25f, 0.25f));
    EXPECT_EQ(flame.FrameAt(2.99), 74);
    EXPECT_EQ(flame.FrameAt(3.0), 0);
    EXPECT_EQ(flame.FrameAt(4.5), 37);
}

TEST_F(AnimBillboardTest, TheQuadFacesTheCameraAroundThePosition)
{
    data.Write("level_00/flame/f0000.tga", TgaBytes(2, 2));
    AnimBillboard flame;
    ASSERT_TRUE(flame.Load("level_00\\flame\\f%04d.tga", 1, 25, 0.5f, 0.25f));
    flame.SetPosition(Vec3(1.0f, 2.0f, 3.0f));
    Camera camera;
    flame.Build(camera);
    const SpriteVertex* const quad = flame.Vertices();
    // The sizes act as half extents: x runs 0.5 either side of 1. Vertically the middle is raised
    // by half of 0.25, to 2.125, so the quad spans 1.875 to 2.375. The top edge has v = 1.
    EXPECT_FLOAT_EQ(quad[0].x, 0.5f);
    EXPECT_FLOAT_EQ(quad[1].x, 1.5f);
    EXPECT_FLOAT_EQ(quad[0].y, 2.375f);
    EXPECT_FLOAT_EQ(quad[2].y, 1.875f);
    EXPECT_FLOAT_EQ(quad[3].z, 3.0f);
    EXPECT_FLOAT_EQ(quad[0].v, 1.0f);
    EXPECT_FLOAT_EQ(quad[3].u, 1.0f);
}

}  // namespace
