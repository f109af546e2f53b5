/*
 * Checks a hanging cloth through its public calls: Load builds the grid from a line of points,
 * Draw marks it as seen, Animate moves it by the clock only after a draw, and Step moves it
 * directly. The fixture supplies a fake clock and a recording device, so the tests decide how much
 * time passes and can count the draw calls. A refused Load leaves nothing to draw.
 */
#include "scene/ClothEffect.h"

#include "tests/graphics/math/MathExpect.h"
#include "tests/support/FakeClock.h"
#include "tests/support/RecordingRenderDevice.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class ClothEffectTest : public testing::Test {
protected:
    ClothEffectTest() { device.Install(); }

    bool LoadStraight(const f32 length, const i32 tile, const f32 sizey, const bool random = true)
    {
        // The line runs along x at z 10. A length of 23 puts neighbouring columns exactly 1 apart,
        // so column 5 starts at x 5.
        const Vec3 points[2] = {{0.0f, 0.0f, 10.0f}, {length, 0.0f, 10.0f}};
        return cloth.Load(points, 2, tile, sizey, 1.0f, random, {1.0f, 0.0f, 0.5f}, "");
    }

    // The cloth is declared last and so destroyed first, while the clock and the device still
    // exist.
    FakeClock clock;
    RecordingRenderDevice device;
    ClothEffect cloth;
};

TEST_F(ClothEffectTest, TheGridHangsBelowTheTopLine)
{
    ASSERT_TRUE(LoadStraight(23.0f, 2, 0.0f));
    for (u32 c = 0; c < ClothEffect::kColumns; ++c) {
        ExpectVecNear(cloth.VertexAt(c, 0).Position(), {static_cast<f32>(c), 0.0f, 10.0f}, 1e-4f);
    }
    EXPECT_NEAR(cloth.VertexAt(23, 0).u, 2.0f, 1e-4f);
    EXPECT_NEAR(cloth.VertexAt(0, 20).v, 2.0f, 1e-4f);
    // Rows lie 23/21 apart before the settling step lets them sag a little.
    EXPECT_NEAR(cloth.VertexAt(5, 1).y, -23.0f / 21.0f, 0.05f);
    // With a sizey of 0 the height follows the line's length of 23, so row 20 hangs about 21.9
    // below the line. The wider tolerance leaves room for sag that adds up over the rows.
    EXPECT_NEAR(cloth.VertexAt(5, 20).y, -20.0f * 23.0f / 21.0f, 0.1f);
}

TEST_F(ClothEffectTest, ABentLineIsWalkedByArcLength)
{
    // The repeated point makes a segment of no length, which must not upset the walk. The whole
    // line is 23 long, so column 13 lies 13 along it: 11.5 on the first leg and 1.5 on the second.
    const Vec3 points[4] = {{0.0f, 0.0f, 0.0f}, {11.5f, 0.0f, 0.0f}, {11.5f, 0.0f, 0.0f}, {11.5f, 0.0f, 11.5f}};
    ASSERT_TRUE(cloth.Load(points, 4, 1, 5.0f, 1.0f, true, {}, ""));
    ExpectVecNear(cloth.VertexAt(10, 0).Position(), {10.0f, 0.0f, 0.0f}, 1e-4f);
    ExpectVecNear(cloth.VertexAt(13, 0).Position(), {11.5f, 0.0f, 1.5f}, 1e-4f);
    ExpectVecNear(cloth.VertexAt(23, 0).Position(), {11.5f, 0.0f, 11.5f}, 1e-3f);
}

TEST_F(ClothEffectTest, TooFewPointsOrNoLengthAreRefused)
{
    const Vec3 one[1] = {{1.0f, 2.0f, 3.0f}};
    EXPECT_FALSE(cloth.Load(one, 1, 1, 0.0f, 1.0f, true, {}, ""));
    // There are enough points here, but the line they make has no length to spread the columns
    // along.
    const Vec3 same[3] = {{1.0f, 2.0f, 3.0f}, {1.0f, 2.0f, 3.0f}, {1.0f, 2.0f, 3.0f}};
    EXPECT_FALSE(cloth.Load(same, 3, 1, 0.0f, 1.0f, true, {}, ""));
    EXPECT_FALSE(cloth.Load(nullptr, 0, 1, 0.0f, 1.0f, true, {}, ""));
    cloth.Draw();
    EXPECT_TRUE(device.Draws().empty());
}

TEST_F(ClothEffectTest, ItStepsOnlyAfterBeingDrawnAndAtMostAHundredthOfASecond)
{
    ASSERT_TRUE(LoadStraight(23.0f, 1, 0.0f));
    const Vec3 before = cloth.VertexAt(12, 20).Position();
    // Time passes without a draw, so the vertex must not move at all, hence the tolerance of 0.
    clock.Advance(0.05);
    cloth.Animate();
    ExpectVecNear(cloth.VertexAt(12, 20).Position(), before, 0.0f);

    cloth.Draw();
    EXPECT_TRUE(cloth.WasDrawn());
    // Each draw call joins two neighbouring rows, with two vertices for every column.
    EXPECT_EQ(device.Draws().size(), ClothEffect::kRows - 1);
    EXPECT_EQ(device.Draws()[0].vertexCount, 2 * ClothEffect::kColumns);
    clock.Advance(0.05);
    cloth.Animate();
    EXPECT_FALSE(cloth.WasDrawn());
    const Vec3 after = cloth.VertexAt(12, 20).Position();
    EXPECT_NE(after, before);

    // The same move as one capped step of a second cloth.
    ClothEffect twin;
    const Vec3 points[2] = {{0.0f, 0.0f, 10.0f}, {23.0f, 0.0f, 10.0f}};
    ASSERT_TRUE(twin.Load(points, 2, 1, 0.0f, 1.0f, true, {1.0f, 0.0f, 0.5f}, ""));
    // Step needs neither the clock nor a draw. The two cloths agree only if Animate cut its longer
    // elapsed time down to kMaxStep.
    twin.Step(ClothEffect::kMaxStep);
    ExpectVecNear(twin.VertexAt(12, 20).Position(), after, 1e-4f);
}

TEST_F(ClothEffectTest, TenThousandStepsStayFiniteAndBounded)
{
    struct Run {
        bool random;
        int steps;
    };
    for (const Run run : {Run{true, 10000}, Run{false, 2000}}) {
        SCOPED_TRACE(run.random);
        const bool random = run.random;
        ClothEffect windy;
        const Vec3 points[3] = {{0.0f, 10.0f, 0.0f}, {10.0f, 10.0f, 0.0f}, {20.0f, 10.0f, 5.0f}};
        ASSERT_TRUE(windy.Load(points, 3, 1, 15.0f, 2.0f, random, {3.0f, 0.0f, 2.0f}, ""));
        for (int i = 0; i < run.steps; ++i) {
            windy.Step(ClothEffect::kMaxStep);
        }
        for (u32 r = 0; r < ClothEffect::kRows; ++r) {
            for (u32 c = 0; c < ClothEffect::kColumns; ++c) {
                const MeshVertex& vertex = windy.VertexAt(c, r);
                ASSERT_TRUE(std::isfinite(vertex.x) && std::isfinite(vertex.y) && std::isfinite(vertex.z));
                // Summing the three magnitudes lets one bound catch a drift along any axis.
                ASSERT_LT(std::fabs(vertex.x) + std::fabs(vertex.y) + std::fabs(vertex.z), 200.0f);
                ASSERT_NEAR(vertex.nx * vertex.nx + vertex.ny * vertex.ny + vertex.nz * vertex.nz, 1.0f, 1e-2f);
            }
        }
        // The top corner is held in place, so it must equal the loaded point exactly after all the
        // steps.
        ExpectVecNear(windy.VertexAt(0, 0).Position(), {0.0f, 10.0f, 0.0f}, 0.0f);
        const BoundingBox& box = windy.Box();
        EXPECT_LE(box.min.y, windy.VertexAt(0, 20).y);
        EXPECT_GE(box.max.x, 20.0f - 1e-4f);
    }
}

}  // namespace
