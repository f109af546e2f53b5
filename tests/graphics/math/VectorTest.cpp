/*
 * Pins the component formulas of Vec3 and the zeroing constructors of Vec3 and Vec4. Inputs are
 * small numbers whose results floats hold exactly, so most checks compare for equality;
 * normalization alone needs a tolerance.
 */
#include "graphics/Vector.h"

#include "tests/graphics/math/MathExpect.h"

#include <gtest/gtest.h>

namespace {

TEST(Vec3, ConstructorsZeroTheComponents)
{
    EXPECT_EQ(Vec3(), Vec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(Vec4(), Vec4(0.0f, 0.0f, 0.0f, 0.0f));
}

TEST(Vec3, CrossFollowsTheRightHandRuleOfItsComponents)
{
    EXPECT_EQ(Vec3(1.0f, 0.0f, 0.0f).Cross(Vec3(0.0f, 1.0f, 0.0f)), Vec3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(Vec3(0.0f, 1.0f, 0.0f).Cross(Vec3(0.0f, 0.0f, 1.0f)), Vec3(1.0f, 0.0f, 0.0f));
    // By hand: 2*6 - 3*5 = -3, 3*4 - 1*6 = 6, 1*5 - 2*4 = -3.
    EXPECT_EQ(Vec3(1.0f, 2.0f, 3.0f).Cross(Vec3(4.0f, 5.0f, 6.0f)), Vec3(-3.0f, 6.0f, -3.0f));
}

TEST(Vec3, DotAndLerp)
{
    EXPECT_EQ(Vec3(1.0f, 2.0f, 3.0f).Dot(Vec3(4.0f, -5.0f, 6.0f)), 12.0f);
    EXPECT_EQ(Vec3(0.0f, 0.0f, 0.0f).Lerp(Vec3(2.0f, 4.0f, 6.0f), 0.25f), Vec3(0.5f, 1.0f, 1.5f));
    EXPECT_EQ(Vec3(1.0f, 1.0f, 1.0f).Lerp(Vec3(3.0f, 5.0f, 7.0f), 1.0f), Vec3(3.0f, 5.0f, 7.0f));
}

TEST(Vec3, NormalizedGivesUnitLengthAndKeepsTheZeroVector)
{
    struct Case {
        Vec3 input;
        Vec3 expected;
    };
    // The square of 1e-20 is 1e-40, below the smallest normal float, so a length computed purely
    // in floats loses precision there. A zero vector has to come back unchanged instead of as NaN.
    const Case cases[] = {
        {{3.0f, 4.0f, 0.0f}, {0.6f, 0.8f, 0.0f}},
        {{0.0f, 0.0f, -7.0f}, {0.0f, 0.0f, -1.0f}},
        {{1e-20f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
        {{1e15f, 1e15f, 0.0f}, {0.70710677f, 0.70710677f, 0.0f}},
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
    };
    for (const Case& testCase : cases) {
        ExpectVecNear(testCase.input.Normalized(), testCase.expected);
        Vec3 inPlace = testCase.input;
        inPlace.Normalize();
        EXPECT_EQ(inPlace, testCase.input.Normalized());
    }
}

}  // namespace
