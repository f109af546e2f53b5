/*
 * Checks the effects one at a time, without going through a scene file: the tests give an effect
 * its geometry, move the test clock and call its update and draw steps by hand. Results are read
 * from the effect's own state or from the draws and textures recorded by the test device. Clearing
 * the recorded draws before a step makes the counts after it belong to that step alone.
 */
#include "compat/win32/CrtRand.h"
#include "graphics/Camera.h"
#include "graphics/Model.h"
#include "scene/MirrorEffect.h"
#include "scene/OceanEffect.h"
#include "scene/RippleTransition.h"
#include "scene/WinRainEffect.h"
#include "tests/graphics/math/MathExpect.h"
#include "tests/scene/SceneFxFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

using namespace scene_fx_test;

constexpr f32 kPi = std::numbers::pi_v<f32>;

class SceneFxTest : public SceneTest {
protected:
    // The ocean of the scene folder's files.
    void LoadOcean(OceanEffect& ocean, const std::string& shore)
    {
        WriteNode("water.kms", WaterGridBytes(4));
        WriteNode("shore.xml", "<shore>" + shore + "</shore>");
        ocean.Load("level_00\\scene_01\\water.kms", "level_00\\scene_01\\shore.xml", {1.0f, 1.0f, 1.0f, 1.0f});
    }

    static Camera CameraAt(const Vec3& eye, const Vec3& target)
    {
        Camera camera;
        const f32 viewport[4] = {0.0f, 0.0f, 800.0f, 600.0f};
        camera.SetPerspective(0.8f, 1.0f, 1000.0f, viewport);
        Matrix4 placement;
        placement.SetLookAt(eye, target);
        camera.SetWorld(placement);
        camera.SetPosition(eye);
        // The frustum is refreshed last, once both the lens and the placement are set, since it
        // depends on both.
        camera.RefreshFrustum();
        return camera;
    }
};

TEST_F(SceneFxTest, SurfStandsEveryFortyUnitsAlongTheShore)
{
    OceanEffect ocean;
    // The repeated point adds a segment of no length, which must neither add a wave nor break the
    // spacing. 200 / 40 gives five places, and one less is four waves, at x 40, 80, 120 and 160.
    LoadOcean(ocean, Vectors({"0,0,0", "100,0,0", "100,0,0", "200,0,0"}));
    ASSERT_EQ(ocean.WaveCount(), 4) << "200 units give five places and none at the start";
    for (i32 i = 0; i < 4; ++i) {
        const SurfWave& wave = ocean.WaveAt(i);
        EXPECT_NEAR(wave.x, 40.0f * static_cast<f32>(i + 1), 1e-3f);
        EXPECT_NEAR(wave.z, -40.0f, 1e-3f) << "each wave stands 40 units off the line";
        EXPECT_NEAR(wave.y, 0.01f, 1e-6f);
        EXPECT_GE(wave.surfIndex, 0);
        EXPECT_LE(wave.surfIndex, 2);
        EXPECT_GE(wave.phase, 0.0f);
        EXPECT_LE(wave.phase, 5.0f);
    }
    // The box holds the shore places and the water's own vertices (turned half round).
    EXPECT_GE(ocean.Box().max.x, 160.0f);
    EXPECT_LE(ocean.Box().min.x, -4.0f + 1e-4f);
    EXPECT_LE(ocean.Box().min.z, -4.0f + 1e-4f);

    OceanEffect shortShore;
    // 79 / 40 gives one place, and one less leaves none.
    LoadOcean(shortShore, Vectors({"0,0,0", "79,0,0"}));
    EXPECT_EQ(shortShore.WaveCount(), 0) << "a shore under 80 units has no wave";
    OceanEffect steepShore;
    // The climb of 50 and the run of 30 come to 80 units, so length alone does not rule out surf.
    // The place 40 units along lies on the climb, which has no direction on the ground to step off
    // from.
    LoadOcean(steepShore, Vectors({"0,0,0", "0,50,0", "30,50,0"}));
    EXPECT_EQ(steepShore.WaveCount(), 0) << "a segment with no length on the ground gives no surf";
}

TEST_F(SceneFxTest, SurfSwellsAndFadesOnATenSecondCycle)
{
    OceanEffect ocean;
    LoadOcean(ocean, Vectors({"0,0,0", "200,0,0"}));
    ASSERT_GT(ocean.WaveCount(), 0);
    const f32 phase = ocean.WaveAt(0).phase;
    for (const f32 t : {0.0f, 1.0f, 2.5f, 7.5f}) {
        SCOPED_TRACE(t);
        ocean.Animate();
        // The factor 0.2 * pi gives a period of 10 s, and the halving and shift keep the result in
        // 0 to 1. With phase 0 it is 1 at 2.5 s and 0 at 7.5 s.
        EXPECT_NEAR(ocean.WaveAt(0).intensity, std::sin((t + phase) * 0.2f * kPi) * 0.5f + 0.5f, 1e-3f);
        clock.Advance(t == 0.0f ? 1.0 : t == 1.0f ? 1.5 : 5.0);
    }
}

TEST_F(SceneFxTest, TheRippleMovesOnlyInnerLookups)
{
    OceanEffect ocean;
    LoadOcean(ocean, Vectors({"0,0,0", "200,0,0"}));
    ASSERT_TRUE(ocean.HasWater());
    // Vertex 0 is a corner, 12 the centre of the 5 x 5 grid.
    for (const f32 t : {0.0f, 0.3f, 1.7f}) {
        ExpectVecNear(ocean.LookupPosition(0, t), ocean.Surface().SubMeshAt(0).vertices[0].Position());
    }
    // Vertex 12 is row 2, column 2 of the grid, written at (2, 0, 2); the half turn on loading
    // brings it to (-2, 0, -2). It belongs to six triangles, while vertex 0 belongs to one.
    const Vec3 rest = ocean.Surface().SubMeshAt(0).vertices[12].Position();
    ExpectVecNear(rest, {-2.0f, 0.0f, -2.0f}, 1e-4f);
    EXPECT_NE(ocean.LookupPosition(12, 0.3f).y, ocean.LookupPosition(12, 1.1f).y);
    EXPECT_LE(std::fabs(ocean.LookupPosition(12, 0.3f).y), 0.5f + 1e-5f);
}

TEST_F(SceneFxTest, RainCountsFollowTheAreaAndDensity)
{
    const Vec3 window[4] = {{0.0f, 1.0f, 10.0f}, {0.0f, 0.0f, 10.0f}, {2.0f, 0.0f, 10.0f}, {2.0f, 1.0f, 10.0f}};
    struct Case {
        f32 density;
        i32 drops;
    };
    // The window is 2 x 1, so density 10 gives 20 drops. 0.1 gives 0.2, which is raised to one, as
    // are zero and negative densities. The last case asks for 2e12, more than an i32 can hold, so
    // the cap must apply before the conversion to an integer.
    for (const Case c : {Case{10.0f, 20}, Case{0.1f, 1}, Case{0.0f, 1}, Case{-3.0f, 1}, Case{1e12f, WinRainEffect::kMaxDrops}}) {
        SCOPED_TRACE(c.density);
        WinRainEffect rain;
        rain.Load(window, 0.1f, c.density, 5.0f, {0.0f, -1.0f, 0.0f});
        EXPECT_EQ(rain.DropCount(), c.drops);
        for (i32 i = 0; i < rain.DropCount(); i += 997) {
            EXPECT_GE(rain.DropAt(i).x, 0.0f);
            EXPECT_LE(rain.DropAt(i).x, rain.ExtentB());
            EXPECT_LE(rain.DropAt(i).y, 0.0f);
            EXPECT_GE(rain.DropAt(i).y, -rain.ExtentA());
        }
    }
}

TEST_F(SceneFxTest, RainFallsOnTheEngineClockAndStartsAgainBelow)
{
    const Vec3 window[4] = {{0.0f, 10.0f, 10.0f}, {0.0f, 0.0f, 10.0f}, {10.0f, 0.0f, 10.0f}, {10.0f, 10.0f, 10.0f}};
    WinRainEffect rain;
    rain.Load(window, 0.1f, 1.0f, 5.0f, {0.0f, -1.0f, 0.0f});
    // Drops range over the window less a margin: two sizes of 0.1 off the height and one off the
    // width. The drop count still uses the full 10 x 10 area, which at density 1 gives 100.
    EXPECT_NEAR(rain.ExtentA(), 10.0f - 0.2f, 1e-5f);
    EXPECT_NEAR(rain.ExtentB(), 10.0f - 0.1f, 1e-5f);
    ASSERT_EQ(rain.DropCount(), 100);
    rain.Animate();
    std::vector<Vec3> before;
    for (i32 i = 0; i < rain.DropCount(); ++i) {
        before.push_back(rain.DropAt(i));
    }
    clock.Advance(0.02);
    rain.Animate();
    // The drops start at random: each one is checked, against where it stood a frame before.
    const auto insideTheWindow = [&rain](const Vec3& drop) {
        return drop.x >= 0.0f && drop.x <= rain.ExtentB() && drop.y <= 0.0f && drop.y >= -rain.ExtentA();
    };
    for (i32 i = 0; i < rain.DropCount(); ++i) {
        SCOPED_TRACE(i);
        const Vec3& drop = rain.DropAt(i);
        const bool fell = std::fabs(drop.x - before[i].x) < 1e-4f && std::fabs(drop.y - (before[i].y - 0.1f)) < 1e-4f;
        // A drop at -9.75 would fall to -9.85, below the -9.8 limit, and must start again. The
        // small tolerance lets a drop that lands right on the limit do either.
        const bool leftTheWindow = before[i].y - 0.1f < -rain.ExtentA() + 1e-4f;
        EXPECT_TRUE(fell || (leftTheWindow && insideTheWindow(drop)))
            << "5 units a second for 0.02 s, or started again inside the window once below it";
    }

    std::vector<Vec3> atPause;
    for (i32 i = 0; i < rain.DropCount(); ++i) {
        atPause.push_back(rain.DropAt(i));
    }
    clock.Pause();
    clock.Advance(1.0);
    rain.Animate();
    for (i32 i = 0; i < rain.DropCount(); ++i) {
        EXPECT_TRUE(rain.DropAt(i) == atPause[i]) << "a paused clock moves no drop: " << i;
    }
    clock.Resume();

    // At 5 units a second this is 15 units, more than the 9.8 the drops range over, so a single
    // large step must still leave them inside.
    clock.Advance(3.0);
    rain.Animate();
    for (i32 i = 0; i < rain.DropCount(); ++i) {
        ASSERT_TRUE(insideTheWindow(rain.DropAt(i))) << "a drop below the window starts again inside it: " << i;
    }
}

TEST_F(SceneFxTest, RainWithoutADirectionDrawsNothing)
{
    const Vec3 window[4] = {{0.0f, 1.0f, 10.0f}, {0.0f, 0.0f, 10.0f}, {1.0f, 0.0f, 10.0f}, {1.0f, 1.0f, 10.0f}};
    Camera camera = CameraAt({}, {0.0f, 0.0f, 1.0f});
    WinRainEffect still;
    still.Load(window, 0.1f, 10.0f, 5.0f, {});
    still.SetCamera(&camera);
    still.Draw();
    EXPECT_TRUE(device.Draws().empty());
    WinRainEffect falling;
    falling.Load(window, 0.1f, 10.0f, 5.0f, {0.0f, -1.0f, 0.0f});
    falling.SetCamera(&camera);
    falling.Draw();
    EXPECT_EQ(device.Draws().size(), 10u);
    EXPECT_EQ(device.Draws()[0].vertexFormat, 0x05u);
}

TEST_F(SceneFxTest, TheVeilFadesOverTwoSecondsAndTheBorderStays)
{
    EXPECT_EQ(RippleTransition::VeilAlpha(0.0f), 255);
    // The alpha is 255 * (1 - t / 2) cut down to an integer: 127.5 becomes 127, and 1.999 s gives
    // 0.13, so 0. From two seconds on it stays at 0.
    EXPECT_EQ(RippleTransition::VeilAlpha(1.0f), 127);
    EXPECT_EQ(RippleTransition::VeilAlpha(1.999f), 0);
    EXPECT_EQ(RippleTransition::VeilAlpha(2.0f), 0);
    EXPECT_EQ(RippleTransition::VeilAlpha(30.0f), 0);
    RippleTransition ripple;
    for (const f32 t : {0.0f, 0.7f, 5.0f}) {
        ripple.MoveGrid(t);
        // The grid is 16 x 16 points over 800 x 600, so columns stand 53.33 apart and rows 40.
        // Border points must not move, or the picture would pull away from the edge of the screen.
        ExpectVecNear(ripple.VertexAt(0, 15).position, {800.0f, 0.0f, 0.0f}, 1e-3f);
        ExpectVecNear(ripple.VertexAt(15, 7).position, {7.0f * 53.333332f, 600.0f, 0.0f}, 1e-3f);
        EXPECT_NEAR(ripple.VertexAt(15, 15).u, 1.0f, 1e-5f);
    }
    ripple.MoveGrid(0.0f);
    ExpectVecNear(ripple.VertexAt(3, 4).position, {4.0f * 53.333332f, 120.0f, 0.0f}, 1e-4f);
    ripple.MoveGrid(2.0f);
    // The amplitude is about 0.6 pixels. x sways by the row and y by the column: the point at row
    // 3, column 4 moves from (213.33, 120) to about (213.31, 119.75).
    const f32 amplitude = 2.0f * 25.0f / 84.0f;
    EXPECT_NEAR(ripple.VertexAt(3, 4).position.x, 4.0f * 53.333332f + std::sin(3.0f * kPi / 8.0f + 2.0f) * amplitude, 1e-3f);
    EXPECT_NEAR(ripple.VertexAt(3, 4).position.y, 120.0f + std::sin(4.0f * kPi / 8.0f + 2.0f) * amplitude, 1e-3f);
}

TEST_F(SceneFxTest, ARestartReplacesTheCaptureAndStartsTheClockAgain)
{
    RippleTransition ripple;
    ripple.Update(nullptr);
    EXPECT_FALSE(ripple.HasCapture()) << "nothing is drawn before the first update after a restart";
    EXPECT_TRUE(device.Draws().empty());
    ripple.Restart();
    ripple.Update(nullptr);
    ASSERT_TRUE(ripple.HasCapture());
    ASSERT_EQ(device.Textures().size(), 1u);
    EXPECT_EQ(device.Textures()[0]->flags, TextureFlags::RenderTarget);
    // 15 strips and the veil at full white.
    ASSERT_EQ(device.Draws().size(), 16u);
    EXPECT_EQ(device.Draws()[0].textureFilter, static_cast<u32>(TextureFilter::Trilinear));
    // Draw 15 is the veil, after strips 0 to 14. Word 3 of its first vertex is the colour, with
    // alpha in the top byte.
    EXPECT_EQ(device.Draws()[15].VerticesAs<u32>()[3] >> 24, 255u);

    clock.Advance(1.0);
    device.ClearDraws();
    ripple.Update(nullptr);
    ASSERT_EQ(device.Draws().size(), 16u);
    ripple.Restart();
    ripple.Update(nullptr);
    EXPECT_TRUE(device.Textures()[0]->released) << "the old capture is released on restart";
    EXPECT_FALSE(device.Textures()[1]->released);
    clock.Advance(2.5);
    device.ClearDraws();
    ripple.Update(nullptr);
    EXPECT_EQ(device.Draws().size(), 15u) << "no veil after two seconds";
}

TEST_F(SceneFxTest, TheMirrorPicksItsCaptureEyeByDistance)
{
    data.Write("level_00/Models/cube.kms", CubeBytes());
    data.Write("level_00/Models/figure.kmd", "<model><animations><anim name='Idle' kms='cube.kms'/></animations></model>");
    // The figure is declared before the mirror and so destroyed after it, as the mirror keeps
    // pointing to it.
    Model figure;
    ASSERT_TRUE(figure.Load("level_00\\Models\\figure.kmd"));
    // A 4 x 4 mirror in the plane z = 25 facing the origin.
    const Vec3 corners[4] = {{-2.0f, 2.0f, 25.0f}, {2.0f, 2.0f, 25.0f}, {2.0f, -2.0f, 25.0f}, {-2.0f, -2.0f, 25.0f}};
    MirrorEffect mirror;
    mirror.Load(corners, &figure, 0.0f);
    ExpectVecNear(mirror.Centre(), {0.0f, 0.0f, 25.0f});
    const Plane3D& plane = mirror.MirrorPlane();
    struct Case {
        Vec3 viewer;
        f32 k;
    };
    // The normal times d is (0, 0, -25), so the eye moves 25 * k along z. Viewer z 0 gives 25, z
    // 10 gives 22.5, z 25 gives 37.5 and z -10 gives 40. k follows the viewer's distance from the
    // mirror: 0 and 15 give 0.5, 25 gives 1, 35 gives 2.
    for (const Case c : {Case{{0.0f, 0.0f, 0.0f}, 1.0f}, Case{{0.0f, 0.0f, 10.0f}, 0.5f}, Case{{0.0f, 0.0f, 25.0f}, 0.5f},
                         Case{{0.0f, 0.0f, -10.0f}, 2.0f}}) {
        SCOPED_TRACE(c.viewer.z);
        Camera camera = CameraAt(c.viewer, {0.0f, 0.0f, 100.0f});
        mirror.PrepareRender(&camera);
        ExpectVecNear(mirror.CaptureEye(), c.viewer - plane.Normal() * (c.k * plane.d), 1e-3f);
    }
    // From the origin the eye lies on the plane's foot point.
    Camera camera = CameraAt({}, {0.0f, 0.0f, 100.0f});
    mirror.PrepareRender(&camera);
    ExpectVecNear(mirror.CaptureEye(), {0.0f, 0.0f, 25.0f}, 1e-3f);
    // 20 units away the eye moves 25 units along the plane's normal, 5 units past the mirror,
    // and the view just holds the mirror.
    camera = CameraAt({0.0f, 0.0f, 5.0f}, {0.0f, 0.0f, 100.0f});
    mirror.PrepareRender(&camera);
    ExpectVecNear(mirror.CaptureEye(), {0.0f, 0.0f, 30.0f}, 1e-3f);
    // r is half the diagonal of the 4 x 4 mirror, about 2.83, and the eye is 5 past it. The half
    // angle to a corner is about 0.515; 2.4 times that, about 1.24, leaves a fifth more than the
    // two halves.
    const f32 r = std::sqrt(32.0f) / 2.0f;
    const f32 along = 5.0f;
    EXPECT_NEAR(mirror.FieldOfView(), 2.4f * std::asin(r / std::sqrt(r * r + along * along)), 1e-4f);
}

TEST_F(SceneFxTest, TheSecondMirrorRecomputesOnlyWhenTheViewerMoves)
{
    data.Write("level_00/Models/cube.kms", CubeBytes());
    data.Write("level_00/Models/figure.kmd", "<model><animations><anim name='Idle' kms='cube.kms'/></animations></model>");
    Model figure;
    ASSERT_TRUE(figure.Load("level_00\\Models\\figure.kmd"));
    const Vec3 corners[4] = {{-2.0f, 2.0f, 25.0f}, {2.0f, 2.0f, 25.0f}, {2.0f, -2.0f, 25.0f}, {-2.0f, -2.0f, 25.0f}};
    Mirror2Effect mirror;
    mirror.Load(corners, &figure, 0.0f);
    Camera camera = CameraAt({}, {0.0f, 0.0f, 100.0f});
    mirror.PrepareRender(&camera);
    // The first pass computes the camera even for a viewer at the origin: 25 units across.
    ExpectVecNear(mirror.CaptureEye(), mirror.Centre() - mirror.MirrorPlane().Normal() * 25.0f, 1e-3f);
    const Matrix4 first = mirror.CaptureView();
    // The viewer only turns here, and the tolerance of 0 below shows that the view was kept as it
    // was. The next camera moves up by one unit, which must change it.
    camera = CameraAt({}, {10.0f, 0.0f, 100.0f});
    mirror.PrepareRender(&camera);
    ExpectMatrixNear(mirror.CaptureView(), first, 0.0f);
    camera = CameraAt({0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 100.0f});
    mirror.PrepareRender(&camera);
    EXPECT_NE(mirror.CaptureView(), first);
}

TEST_F(SceneFxTest, AFigureOutsideTheCaptureDrawsNothing)
{
    data.Write("level_00/Models/cube.kms", CubeBytes());
    data.Write("level_00/Models/figure.kmd", "<model><animations><anim name='Idle' kms='cube.kms'/></animations></model>");
    Model figure;
    ASSERT_TRUE(figure.Load("level_00\\Models\\figure.kmd"));
    const Vec3 corners[4] = {{-2.0f, 2.0f, 25.0f}, {2.0f, 2.0f, 25.0f}, {2.0f, -2.0f, 25.0f}, {-2.0f, -2.0f, 25.0f}};
    MirrorEffect mirror;
    mirror.Load(corners, &figure, 0.0f);
    Camera camera = CameraAt({0.0f, 0.0f, 5.0f}, {0.0f, 0.0f, 100.0f});
    mirror.PrepareRender(&camera);
    ASSERT_TRUE(mirror.FigureVisible());
    mirror.SetCamera(&camera);
    mirror.Draw();
    ASSERT_FALSE(device.Draws().empty());
    // The mirror quad comes after the figure's draws in the capture. Its blend adds the captured
    // colour to the frame, so black parts of the capture change nothing.
    const DrawRecord& quad = device.Draws().back();
    EXPECT_EQ(quad.vertexFormat, 0x11u);
    EXPECT_EQ(quad.blendSource, static_cast<u32>(BlendFactor::SrcColor));
    EXPECT_EQ(quad.blendDestination, static_cast<u32>(BlendFactor::One));
    ASSERT_NE(quad.texture, nullptr);
    EXPECT_EQ(quad.texture->flags, TextureFlags::RenderTarget);
    // Far to the side the narrow capture view misses the figure.
    camera = CameraAt({30.0f, 0.0f, 0.0f}, {30.0f, 0.0f, 100.0f});
    // Cleared before PrepareRender so that the capture pass counts too: neither pass may draw.
    device.ClearDraws();
    mirror.PrepareRender(&camera);
    mirror.Draw();
    EXPECT_FALSE(mirror.FigureVisible());
    EXPECT_TRUE(device.Draws().empty());
}

}  // namespace
