/*
 * Checks which boxes a camera's frustum keeps and on which side of a plane a point falls.
 * MakeCamera sets projection and placement and then refreshes the planes; ExpectContainment runs
 * the resulting frustum against a table of boxes. A box that is only partly in view still counts
 * as contained.
 */
#include "graphics/BoundingBox.h"
#include "graphics/Camera.h"
#include "graphics/Frustum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <span>

namespace {

constexpr float kScreen[4] = {0.0f, 0.0f, 800.0f, 600.0f};

Camera MakeCamera(const float yaw, const Vec3& eye)
{
    Camera camera;
    camera.SetPerspective(1.0821042f, 0.5f, 20000.0f, kScreen);
    Matrix4 placement;
    placement.SetRotationXYZ(Vec3(0.0f, yaw, 0.0f));
    placement.SetTranslation(eye);
    camera.SetWorld(placement);
    // Comes after projection and placement are set, so that the planes follow both; a new camera
    // has none.
    camera.RefreshFrustum();
    return camera;
}

struct BoxCase {
    const char* what;
    BoundingBox box;
    bool contained;
};

void ExpectContainment(const Frustum& frustum, const std::span<const BoxCase> cases)
{
    for (const BoxCase& testCase : cases) {
        EXPECT_EQ(frustum.ContainsBox(testCase.box), testCase.contained) << testCase.what;
    }
}

TEST(Frustum, FromMatricesMakesFiveNormalisedPlanes)
{
    const Camera camera = MakeCamera(0.0f, Vec3());
    const Frustum& frustum = camera.GetFrustum();
    // Four sides and the near plane; nothing bounds the view in the distance.
    ASSERT_EQ(frustum.PlaneCount(), 5);
    for (int i = 0; i < frustum.PlaneCount(); ++i) {
        const Plane3D& plane = frustum.Plane(i);
        EXPECT_NEAR(std::sqrt(plane.a * plane.a + plane.b * plane.b + plane.c * plane.c), 1.0f, 1e-5f) << i;
    }
}

TEST(Frustum, ContainsWhatTheViewSees)
{
    const BoxCase cases[] = {
        {"around the eye, cut by the near plane", {{-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f}}, true},
        {"wholly behind the eye", {{-1.0f, -1.0f, -5.0f}, {1.0f, 1.0f, -2.0f}}, false},
        {"straight ahead", {{-1.0f, -1.0f, 99.0f}, {1.0f, 1.0f, 101.0f}}, true},
        {"far beyond the far distance (no far plane)", {{-1.0f, -1.0f, 1e6f}, {1.0f, 1.0f, 1e6f + 2.0f}}, true},
        {"left of the view", {{-100.0f, -1.0f, 10.0f}, {-90.0f, 1.0f, 11.0f}}, false},
        {"right of the view", {{90.0f, -1.0f, 10.0f}, {100.0f, 1.0f, 11.0f}}, false},
        {"above the view", {{-1.0f, 90.0f, 10.0f}, {1.0f, 100.0f, 11.0f}}, false},
        {"below the view", {{-1.0f, -100.0f, 10.0f}, {1.0f, -90.0f, 11.0f}}, false},
        {"across the left edge", {{-100.0f, -1.0f, 10.0f}, {0.0f, 1.0f, 11.0f}}, true},
        {"a flat box ahead", {{-1.0f, -1.0f, 4.95f}, {1.0f, 1.0f, 4.95f}}, true},
        {"a point just inside the right edge", {{7.9f, 0.0f, 10.0f}, {7.9f, 0.0f, 10.0f}}, true},
        {"a point just outside the right edge", {{8.2f, 0.0f, 10.0f}, {8.2f, 0.0f, 10.0f}}, false},
    };
    // At depth 10 the view reaches about 10 * 0.801 = 8.01 to each side, so the point at 7.9 is in
    // and the one at 8.2 out. The temporary camera lives until the end of the full expression,
    // which keeps its frustum valid during the call.
    ExpectContainment(MakeCamera(0.0f, Vec3()).GetFrustum(), cases);
}

TEST(Frustum, FollowsTheCameraPlacement)
{
    // A quarter turn about y points the camera along +x from (50, 10, 10). The first box is then
    // about 50 ahead, and the other two, around x = 0, about 50 behind.
    const BoxCase cases[] = {
        {"ahead along +x", {{99.0f, 9.0f, 9.0f}, {101.0f, 11.0f, 11.0f}}, true},
        {"ahead of an unturned camera, now behind this one", {{-1.0f, 9.0f, 99.0f}, {1.0f, 11.0f, 101.0f}}, false},
        {"at the world origin, behind the eye", {{-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f}}, false},
    };
    ExpectContainment(MakeCamera(std::numbers::pi_v<float> / 2.0f, Vec3(50.0f, 10.0f, 10.0f)).GetFrustum(), cases);
}

TEST(Frustum, WithoutPlanesContainsEveryBox)
{
    // With no plane to reject it, a box passes however far away it is, and so does a default one.
    const Frustum frustum;
    EXPECT_TRUE(frustum.ContainsBox(BoundingBox({-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f})));
    EXPECT_TRUE(frustum.ContainsBox(BoundingBox({1e9f, 1e9f, 1e9f}, {1e9f, 1e9f, 1e9f})));
    EXPECT_TRUE(frustum.ContainsBox(BoundingBox()));
}

TEST(ClassifyPoint, HasADeadZoneOfAThousandthAroundThePlane)
{
    // With this plane the tested value is simply the point's z. The bounds belong to the dead
    // zone: 0.001 still gives 0, while 0.0011 gives 1.
    const Plane3D plane(0.0f, 0.0f, 1.0f, 0.0f);
    const struct {
        float z;
        int side;
    } cases[] = {
        {-5.0f, -1}, {-0.0011f, -1}, {-0.001f, 0}, {0.0f, 0}, {0.001f, 0}, {0.0011f, 1}, {5.0f, 1},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(ClassifyPoint(Vec3(7.0f, -3.0f, testCase.z), plane), testCase.side) << testCase.z;
    }
    // The plane's offset counts as well: -2 * 2.5 + 4 = -1, far past the dead zone on the negative
    // side.
    EXPECT_EQ(ClassifyPoint(Vec3(0.0f, 2.5f, 0.0f), Plane3D(0.0f, -2.0f, 0.0f, 4.0f)), -1);
}

}  // namespace
