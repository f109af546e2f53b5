/*
 * Checks planes, stored as a, b, c, d with ax + by + cz + d = 0, and axis-aligned boxes. The plane
 * tests cover construction from points, normalisation and ray hits, including degenerate planes
 * that must yield no hit. The box tests grow a box from its empty state and transform it, where
 * the result must again be aligned with the axes.
 */
#include "graphics/BoundingBox.h"
#include "graphics/Matrix4.h"
#include "graphics/Plane3D.h"

#include "tests/graphics/math/MathExpect.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

void ExpectPlaneNear(const Plane3D& actual, const Plane3D& expected)
{
    EXPECT_NEAR(actual.a, expected.a, 1e-6f);
    EXPECT_NEAR(actual.b, expected.b, 1e-6f);
    EXPECT_NEAR(actual.c, expected.c, 1e-6f);
    // The looser tolerance suits d, which grows with the coordinates while a unit normal does not.
    EXPECT_NEAR(actual.d, expected.d, 1e-5f);
}

// The edges from the first point, (3, 0, 0) and (0, 2, 0), have the cross product (0, 0, 6), which
// is scaled to unit length; d = -5 then puts z = 5 on the plane. Swapping the last two points
// negates all four values, so point order decides which way the plane faces.
TEST(PlaneFromPoints, TakesTheNormalFromTheCrossProduct)
{
    const Plane3D plane = PlaneFromPoints(Vec3(0.0f, 0.0f, 5.0f), Vec3(3.0f, 0.0f, 5.0f), Vec3(0.0f, 2.0f, 5.0f));
    ExpectPlaneNear(plane, Plane3D(0.0f, 0.0f, 1.0f, -5.0f));
    const Plane3D flipped = PlaneFromPoints(Vec3(0.0f, 0.0f, 5.0f), Vec3(0.0f, 2.0f, 5.0f), Vec3(3.0f, 0.0f, 5.0f));
    ExpectPlaneNear(flipped, Plane3D(0.0f, 0.0f, -1.0f, 5.0f));
}

// The edges are parallel, so their cross product is zero and there is no length to divide by.
// Exact zeros are required, not NaN, and such a plane reports no hit for a ray.
TEST(PlaneFromPoints, PointsOnALineGiveTheZeroPlane)
{
    const Plane3D plane = PlaneFromPoints(Vec3(1.0f, 1.0f, 1.0f), Vec3(2.0f, 2.0f, 2.0f), Vec3(4.0f, 4.0f, 4.0f));
    EXPECT_EQ(plane, Plane3D(0.0f, 0.0f, 0.0f, 0.0f));
    Vec3 hit;
    EXPECT_FALSE(plane.IntersectRay(Vec3(0.0f, 0.0f, 0.0f), Vec3(1.0f, 0.0f, 0.0f), hit));
}

TEST(Plane3D, NormalizeDividesAllFourByTheNormalLength)
{
    // The normal has length 5. Dividing d as well, -10 / 5 = -2, keeps the plane in the same
    // place.
    Plane3D plane(0.0f, 3.0f, 4.0f, -10.0f);
    plane.Normalize();
    ExpectPlaneNear(plane, Plane3D(0.0f, 0.6f, 0.8f, -2.0f));

    // A zero normal leaves the plane as it was, d included.
    Plane3D degenerate(0.0f, 0.0f, 0.0f, 3.0f);
    degenerate.Normalize();
    EXPECT_EQ(degenerate, Plane3D(0.0f, 0.0f, 0.0f, 3.0f));
}

TEST(Plane3D, IntersectRay)
{
    const Plane3D ground(0.0f, 1.0f, 0.0f, -2.0f);
    struct Case {
        Vec3 origin;
        Vec3 dir;
        bool hits;
        Vec3 hit;
    };
    // The hit lies at origin + t * dir with t >= 0, and dir need not have unit length: from height
    // 6 with y step -2, t is 4 / 2 = 2. Rays from below count too, as does one starting on the
    // plane and leaving it, where t is 0. Parallel rays miss even when they lie in the plane, and
    // so do rays pointing away and a zero direction.
    const Case cases[] = {
        {{1.0f, 5.0f, 1.0f}, {0.0f, -1.0f, 0.0f}, true, {1.0f, 2.0f, 1.0f}},
        {{0.0f, 6.0f, 0.0f}, {1.0f, -2.0f, 3.0f}, true, {2.0f, 2.0f, 6.0f}},
        {{0.0f, -1.0f, 0.0f}, {0.0f, 0.25f, 0.0f}, true, {0.0f, 2.0f, 0.0f}},
        {{3.0f, 2.0f, 3.0f}, {0.0f, 1.0f, 0.0f}, true, {3.0f, 2.0f, 3.0f}},
        {{0.0f, 5.0f, 0.0f}, {1.0f, 0.0f, 1.0f}, false, {}},
        {{0.0f, 2.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, false, {}},
        {{0.0f, 5.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, false, {}},
        {{0.0f, 5.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, false, {}},
    };
    for (const Case& testCase : cases) {
        // The marker values show that a miss leaves the output argument untouched.
        Vec3 hit(-7.0f, -7.0f, -7.0f);
        EXPECT_EQ(ground.IntersectRay(testCase.origin, testCase.dir, hit), testCase.hits);
        ExpectVecNear(hit, testCase.hits ? testCase.hit : Vec3(-7.0f, -7.0f, -7.0f));
    }
}

TEST(BoundingBox, StartsEmptyAndExtendingTheEmptyBoxGivesThePoint)
{
    BoundingBox box;
    // The empty box has its minimum above its maximum, so the first point must replace both
    // corners.
    box.Extend(Vec3(1.0f, -2.0f, 3.0f));
    EXPECT_EQ(box.min, Vec3(1.0f, -2.0f, 3.0f));
    EXPECT_EQ(box.max, Vec3(1.0f, -2.0f, 3.0f));

    box.Extend(Vec3(-4.0f, 5.0f, 3.5f));
    // The origin is inside the box in x and y, so it only lowers the minimum z from 3 to 0.
    box.Extend(Vec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(box, BoundingBox(Vec3(-4.0f, -2.0f, 0.0f), Vec3(1.0f, 5.0f, 3.5f)));

    box.Reset();
    EXPECT_EQ(box, BoundingBox(Vec3(999999.0f, 999999.0f, 999999.0f), Vec3(-999999.0f, -999999.0f, -999999.0f)));
}

TEST(BoundingBox, TransformBoundsTheTransformedCorners)
{
    const BoundingBox box(Vec3(0.0f, 0.0f, 0.0f), Vec3(2.0f, 1.0f, 3.0f));
    Matrix4 placement;
    placement.SetRotationXYZ(Vec3(0.0f, 0.0f, std::numbers::pi_v<float> / 2.0f));
    placement.SetTranslation(Vec3(10.0f, 0.0f, -1.0f));
    // The quarter turn maps (x, y) to (-y, x), so x spans -1 to 0 and y spans 0 to 2 before the
    // translation. Moving only the min and max corners would leave their x values in the wrong
    // order.
    const BoundingBox moved = box.Transform(placement);
    ExpectVecNear(moved.min, Vec3(9.0f, 0.0f, -1.0f));
    ExpectVecNear(moved.max, Vec3(10.0f, 2.0f, 2.0f));

    Matrix4 diagonal;
    diagonal.SetRotationXYZ(Vec3(0.0f, std::numbers::pi_v<float> / 4.0f, 0.0f));
    const BoundingBox cube(Vec3(-1.0f, -1.0f, -1.0f), Vec3(1.0f, 1.0f, 1.0f));
    // At 45 degrees the corners with x = z = 1 reach the root of 2 along x but 0 along z; the z
    // extent comes from other corners. Transforming just two opposite corners would therefore give
    // a box that is too small.
    const float reach = std::numbers::sqrt2_v<float>;
    const BoundingBox turned = cube.Transform(diagonal);
    ExpectVecNear(turned.min, Vec3(-reach, -1.0f, -reach));
    ExpectVecNear(turned.max, Vec3(reach, 1.0f, reach));
}

}  // namespace
