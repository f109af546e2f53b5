/*
 * Checks normalization and Slerp of the float quaternion, stored as x, y, z, w, against values
 * that can be worked out by hand. Turns about Z have known halfway points, while opposite, equal
 * and almost equal keys probe the places where the slerp formula would divide by a sine near zero.
 * Where Slerp should hand back one of its inputs the comparison is exact; elsewhere a tolerance
 * applies.
 */
#include "graphics/Quaternion.h"

#include "tests/graphics/math/MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// A unit quaternion holds the sine and cosine of half the angle, so a quarter turn gives z = w =
// 0.7071.
Quaternion AboutZ(const float angle)
{
    return {0.0f, 0.0f, std::sin(angle / 2.0f), std::cos(angle / 2.0f)};
}

Quaternion Negated(const Quaternion& q)
{
    return {-q.x, -q.y, -q.z, -q.w};
}

const Quaternion kKey = Quaternion(0.1f, -0.5f, 0.3f, 0.8f).Normalized();

TEST(Quaternion, NormalizedHasUnitLengthAndKeepsZero)
{
    ExpectQuaternionNear(Quaternion(0.0f, 0.0f, 0.0f, 2.0f).Normalized(), Quaternion(0.0f, 0.0f, 0.0f, 1.0f), 1e-6f);
    ExpectQuaternionNear(Quaternion(1.0f, 1.0f, 1.0f, 1.0f).Normalized(), Quaternion(0.5f, 0.5f, 0.5f, 0.5f), 1e-6f);
    EXPECT_NEAR(kKey.Dot(kKey), 1.0f, 1e-6f);

    Quaternion zero(0.0f, 0.0f, 0.0f, 0.0f);
    zero.Normalize();
    EXPECT_EQ(zero, Quaternion(0.0f, 0.0f, 0.0f, 0.0f));
}

TEST(QuaternionSlerp, InterpolatesAlongTheArc)
{
    const float quarterTurn = std::numbers::pi_v<float> / 2.0f;
    for (const float t : {0.0f, 0.25f, 0.5f, 1.0f}) {
        ExpectQuaternionNear(AboutZ(0.0f).Slerp(AboutZ(quarterTurn), t), AboutZ(quarterTurn * t));
    }
}

// Past 0.5 in magnitude, t selects the second key: 0.7 and -0.6 give the opposite, 0.5 still gives
// the first. The farAway key, whose dot product with kKey is about -0.75, follows the same choice.
TEST(QuaternionSlerp, OppositeKeysChooseAnEndByT)
{
    const Quaternion opposite = Negated(kKey);
    EXPECT_EQ(kKey.Slerp(opposite, 0.7f), opposite);
    EXPECT_EQ(kKey.Slerp(opposite, 0.5f), kKey);
    EXPECT_EQ(kKey.Slerp(opposite, -0.6f), opposite);
    const Quaternion farAway(0.5f, 0.5f, -0.5f, -0.5f);
    EXPECT_EQ(kKey.Slerp(farAway, 0.2f), kKey);
    EXPECT_EQ(kKey.Slerp(farAway, 0.9f), farAway);
}

TEST(QuaternionSlerp, IdenticalAndNearlyIdenticalKeysGiveAFiniteKey)
{
    const Quaternion identity;
    // Scaled slightly beyond unit length, this key can push the dot product above 1, where acos
    // returns NaN.
    const Quaternion slightlyLong(kKey.x * 1.0000002f, kKey.y * 1.0000002f, kKey.z * 1.0000002f,
                                  kKey.w * 1.0000002f);
    const Quaternion nearby = Quaternion(0.1f, -0.5f, 0.3f, 0.80001f).Normalized();
    struct Case {
        Quaternion a;
        Quaternion b;
    };
    const Case cases[] = {
        {identity, identity},
        {kKey, kKey},
        {kKey, slightlyLong},
        {slightlyLong, kKey},
        {kKey, nearby},
        {AboutZ(1e-4f), AboutZ(-1e-4f)},
    };
    for (const Case& testCase : cases) {
        for (const float t : {0.0f, 0.3f, 0.5f, 1.0f}) {
            const Quaternion result = testCase.a.Slerp(testCase.b, t);
            ASSERT_TRUE(IsFinite(result)) << "t = " << t;
            ExpectQuaternionNear(result, testCase.a, 1e-4f);
        }
    }
    EXPECT_EQ(kKey.Slerp(kKey, 0.4f), kKey);
}

}  // namespace
