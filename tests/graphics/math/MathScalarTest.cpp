/*
 * Checks the scalar root functions against exact values, by relative error where results are very
 * large or small.
 */
#include "graphics/MathScalar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(FastInvSqrt, OfFourIsOneHalf)
{
    EXPECT_NEAR(FastInvSqrt(4.0f), 0.5f, 1e-6f);
}

TEST(FastInvSqrt, IsWithinSinglePrecisionOverTheWholeRange)
{
    const float values[] = {
        std::numeric_limits<float>::denorm_min(), 1e-40f, std::numeric_limits<float>::min(), 3e-38f, 1e-20f,
        1e-6f, 0.01f, 0.25f, 0.5f, 0.7f, 1.0f, 2.0f, 3.0f, 10.0f, 12345.678f, 1e10f, 1e30f,
        std::numeric_limits<float>::max(),
    };
    for (const float x : values) {
        // The results run from about 5e-20 to 3e22, so the ratio to a double-precision reference
        // is compared; one absolute tolerance could not suit both ends.
        const double exact = 1.0 / std::sqrt(static_cast<double>(x));
        EXPECT_NEAR(FastInvSqrt(x) / exact, 1.0, 1e-6) << "x = " << x;
    }
}

TEST(FastSqrt, IsZeroForZeroAndNegativeAndTheRootOtherwise)
{
    EXPECT_EQ(FastSqrt(0.0f), 0.0f);
    EXPECT_EQ(FastSqrt(-4.0f), 0.0f);
    EXPECT_NEAR(FastSqrt(9.0f), 3.0f, 1e-6f);
    // The root is only 1e-20, so without the division even a result of 0 would pass.
    EXPECT_NEAR(FastSqrt(1e-40f) / 1e-20f, 1.0f, 1e-5f);
}

}  // namespace
