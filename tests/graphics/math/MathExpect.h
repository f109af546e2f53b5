/*
 * Approximate comparisons and small helpers shared by the math tests. The checks use EXPECT_NEAR,
 * so a mismatch is recorded and the remaining components are still compared.
 */
#pragma once

#include "graphics/Matrix4.h"
#include "graphics/Quaternion.h"
#include "graphics/Vector.h"

#include <gtest/gtest.h>

#include <cmath>

inline void ExpectVecNear(const Vec3& actual, const Vec3& expected, const float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

inline void ExpectMatrixNear(const Matrix4& actual, const Matrix4& expected, const float tolerance = 1e-5f)
{
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element " << i;
    }
}

/* Compares components, not rotations: q and -q turn alike but fail here, so callers must align the
   signs first. */
inline void ExpectQuaternionNear(const Quaternion& actual, const Quaternion& expected, const float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
    EXPECT_NEAR(actual.w, expected.w, tolerance);
}

inline bool IsFinite(const Quaternion& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

/* Drops w without dividing by it, so the result is the transformed point only where w is 1. */
inline Vec3 Xyz(const Vec4& v)
{
    return {v.x, v.y, v.z};
}
