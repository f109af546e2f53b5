/*
 * Checks the noise functions by their properties rather than by stored values: zeros at whole
 * coordinates, bounds, continuity and finite results. The fixture initialises the noise once
 * before its first test, and the tests share that state. One test initialises again and requires
 * that neither the noise nor the random sequence changes.
 */
#include "graphics/PerlinNoise.h"

#include "compat/win32/CrtRand.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class PerlinNoise : public testing::Test {
protected:
    static void SetUpTestSuite() { PerlinInit(); }
};

TEST_F(PerlinNoise, IsZeroAtLatticePoints)
{
    for (int i = -4100; i <= 300; i += 13) {
        const float x = static_cast<float>(i);
        EXPECT_EQ(PerlinNoise1(x), 0.0f) << x;
        EXPECT_EQ(PerlinNoise3(x, -3.0f, static_cast<float>(i % 7)), 0.0f) << x;
    }
}

TEST_F(PerlinNoise, VariesBetweenLatticePointsWithinBounds)
{
    float largest1 = 0.0f;
    float largest3 = 0.0f;
    for (int i = 0; i < 2000; ++i) {
        // The odd step places samples at varying positions within the cells, from -30 up to about
        // 44.
        const float x = -30.0f + static_cast<float>(i) * 0.0371f;
        const float value1 = PerlinNoise1(x);
        const float value3 = PerlinNoise3(x, x * 0.7f + 0.3f, 2.1f - x * 0.4f);
        ASSERT_LE(std::fabs(value1), 1.0f) << x;
        ASSERT_LE(std::fabs(value3), 1.5f) << x;
        largest1 = std::fmax(largest1, std::fabs(value1));
        largest3 = std::fmax(largest3, std::fabs(value3));
    }
    // Without these lower limits a function that always returned 0 would pass both this test and
    // the lattice test.
    EXPECT_GT(largest1, 0.1f);
    EXPECT_GT(largest3, 0.1f);
}

TEST_F(PerlinNoise, IsContinuousAcrossCellBoundaries)
{
    // The two samples lie 0.002 apart, so the tolerances allow for a steep slope but not for a
    // visible jump. In 3D one coordinate crosses at a time while the others stay off the lattice,
    // where the noise need not vanish.
    const float epsilon = 1e-3f;
    for (int cell = -5; cell <= 5; ++cell) {
        const float boundary = static_cast<float>(cell);
        EXPECT_NEAR(PerlinNoise1(boundary - epsilon), PerlinNoise1(boundary + epsilon), 1e-2f);
        EXPECT_NEAR(PerlinNoise3(boundary - epsilon, 0.37f, 0.61f), PerlinNoise3(boundary + epsilon, 0.37f, 0.61f), 2e-2f);
        EXPECT_NEAR(PerlinNoise3(0.52f, boundary - epsilon, 0.18f), PerlinNoise3(0.52f, boundary + epsilon, 0.18f), 2e-2f);
        EXPECT_NEAR(PerlinNoise3(0.29f, 0.83f, boundary - epsilon), PerlinNoise3(0.29f, 0.83f, boundary + epsilon), 2e-2f);
    }
}

TEST_F(PerlinNoise, InitAgainChangesNothingAndDrawsNothing)
{
    const float before1 = PerlinNoise1(0.3f);
    const float before3 = PerlinNoise3(1.25f, -0.5f, 7.75f);
    CrtSrand(5u);
    const int firstAfterSeed = CrtRand();
    // Restarting the sequence makes any draw inside PerlinInit visible: the next CrtRand would
    // then return a later number than firstAfterSeed.
    CrtSrand(5u);
    PerlinInit();
    EXPECT_EQ(CrtRand(), firstAfterSeed);
    EXPECT_EQ(PerlinNoise1(0.3f), before1);
    EXPECT_EQ(PerlinNoise3(1.25f, -0.5f, 7.75f), before3);
}

TEST_F(PerlinNoise, StaysFiniteFarBelowTheOffset)
{
    // Only finiteness is asked for at these distant coordinates, not the bounds tested above.
    EXPECT_TRUE(std::isfinite(PerlinNoise1(-5000.5f)));
    EXPECT_TRUE(std::isfinite(PerlinNoise3(-9000.25f, -4097.5f, -100000.75f)));
}

}  // namespace
