/*
 * Checks how a camera turns world points into pixels and pixels back into rays, along with the
 * placement of a plain object and the paired scene and panorama cameras. A point goes through
 * View, then Projection, then the divide by w; Unproject runs the other way, and the round trip is
 * compared in pixels. SetPerspective supplies the projection and viewport, SetWorld the placement.
 * Angles are in radians, and forward is +z in a camera's own space.
 */
#include "graphics/Camera.h"
#include "graphics/Object3D.h"
#include "graphics/ViewCameras.h"

#include "tests/graphics/math/MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// 62 degrees from the top to the bottom of the view. The tangent of half of it is about 0.601;
// times the aspect of 4 / 3 it is about 0.801, the slope of the side edges.
constexpr float kPuzzleFov = 1.0821042f;
constexpr float kScreen[4] = {0.0f, 0.0f, 800.0f, 600.0f};

Matrix4 Placement(const Vec3& angles, const Vec3& eye)
{
    Matrix4 placement;
    placement.SetRotationXYZ(angles);
    placement.SetTranslation(eye);
    return placement;
}

// The pixel a world point lands on, relative to the viewport's top left corner.
Vec2 ProjectToPixel(const Camera& camera, const Vec3& point)
{
    // Points are row vectors here, so the matrix applied first stands on the left.
    const Vec4 clip = (camera.View() * camera.Projection()).Transform(point);
    const float width = camera.Viewport()[2];
    const float height = camera.Viewport()[3];
    // Clip y points up and pixel y down, hence the minus: on an 800 x 600 viewport (-1, 1) lands
    // on pixel (0, 0) and (0, 0) on (400, 300).
    return {(clip.x / clip.w + 1.0f) * 0.5f * width, (1.0f - clip.y / clip.w) * 0.5f * height};
}

TEST(Object3D, SetRotationTurnsAboutYThenXAndTranslatesByThePosition)
{
    Object3D object;
    object.SetPosition(Vec3(1.0f, 2.0f, 3.0f));
    // The turn about y takes (1, 0, 0) to (0, 0, -1), and the turn about x takes that to (0, 1,
    // 0), so the point ends at (1, 3, 3). The other order would end at (1, 2, 2). The third angle
    // leaves no trace in the result.
    object.SetRotation(kPi / 2.0f, kPi / 2.0f, 5.0f);
    ExpectVecNear(Xyz(object.World().Transform(Vec3(1.0f, 0.0f, 0.0f))), Vec3(1.0f, 3.0f, 3.0f));
    ExpectVecNear(Xyz(object.World().Transform(Vec3(0.0f, 0.0f, 0.0f))), Vec3(1.0f, 2.0f, 3.0f));
}

TEST(Camera, StartsWithIdentityMatricesAndNoFrustumPlanes)
{
    const Camera camera;
    EXPECT_EQ(camera.World(), Matrix4());
    EXPECT_EQ(camera.Projection(), Matrix4());
    EXPECT_EQ(camera.Position(), Vec3());
    for (const float value : camera.Viewport()) {
        EXPECT_EQ(value, 0.0f);
    }
    EXPECT_EQ(camera.GetFrustum().PlaneCount(), 0);
}

TEST(Camera, SetPerspectiveKeepsTheValuesAndTakesTheAspectFromTheViewport)
{
    Camera camera;
    const float viewport[4] = {100.0f, 50.0f, 320.0f, 240.0f};
    camera.SetPerspective(0.6981317f, 0.5f, 10000.0f, viewport);
    EXPECT_EQ(camera.Fov(), 0.6981317f);
    EXPECT_EQ(camera.Near(), 0.5f);
    EXPECT_EQ(camera.Far(), 10000.0f);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(camera.Viewport()[i], viewport[i]);
    }
    Matrix4 expected;
    // The aspect comes from the width and height alone; the viewport's corner at (100, 50) has no
    // part in the projection.
    MatrixPerspective(expected, 0.6981317f, 320.0f / 240.0f, 0.5f, 10000.0f);
    EXPECT_EQ(camera.Projection(), expected);
}

TEST(Camera, UnprojectGivesTheForwardDirectionAtTheCentreAndTheLeftEdgeAtZero)
{
    Camera camera;
    camera.SetPerspective(kPuzzleFov, 0.5f, 10000.0f, kScreen);
    // Filled with other values first, so that the check below proves Unproject writes the origin.
    Vec3 origin(9.0f, 9.0f, 9.0f);
    Vec3 dir;
    camera.Unproject(400, 300, &origin, &dir);
    EXPECT_EQ(origin, Vec3(0.0f, 0.0f, 0.0f));
    ExpectVecNear(dir, Vec3(0.0f, 0.0f, 1.0f), 1e-6f);

    camera.Unproject(0, 300, &origin, &dir);
    EXPECT_NEAR(dir.x, -(4.0f / 3.0f) * std::tan(kPuzzleFov / 2.0f), 1e-5f);
    EXPECT_NEAR(dir.y, 0.0f, 1e-6f);
    EXPECT_NEAR(dir.z, 1.0f, 1e-6f);
}

TEST(Camera, UnprojectIsNotNormalisedAndFollowsThePlacement)
{
    Camera camera;
    camera.SetPerspective(kPuzzleFov, 0.5f, 10000.0f, kScreen);
    camera.SetWorld(Placement(Vec3(0.0f, kPi / 2.0f, 0.0f), Vec3(5.0f, 1.0f, -2.0f)));
    Vec3 origin;
    Vec3 dir;
    // Pixel (800, 0) is the top right corner of the view. The component along the look stays 1,
    // which makes the direction about 1.42 long.
    camera.Unproject(800, 0, &origin, &dir);
    EXPECT_EQ(origin, Vec3(5.0f, 1.0f, -2.0f));
    const float right = (4.0f / 3.0f) * std::tan(kPuzzleFov / 2.0f);
    const float up = std::tan(kPuzzleFov / 2.0f);
    // Looking along +x, the camera's right is -z.
    ExpectVecNear(dir, Vec3(1.0f, up, -right), 1e-5f);
}

TEST(Camera, PointsAlongAnUnprojectedRayProjectBackOntoItsPixel)
{
    struct Case {
        Vec3 angles;
        Vec3 eye;
        float fov;
        float zFar;
        float viewport[4];
    };
    // The last viewport does not start at (0, 0), yet pixels still count from its own corner.
    // Pixel (799, 599) lies outside its 320 x 240 and has to come back all the same.
    const Case cases[] = {
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, kPuzzleFov, 20000.0f, {0.0f, 0.0f, 800.0f, 600.0f}},
        {{0.4f, -1.3f, 0.0f}, {3.0f, -2.0f, 10.0f}, kPuzzleFov, 20000.0f, {0.0f, 0.0f, 800.0f, 600.0f}},
        {{-0.7f, 2.5f, 0.2f}, {-40.0f, 5.0f, 0.5f}, 0.9f, 10000.0f, {0.0f, 0.0f, 800.0f, 600.0f}},
        {{0.1f, 0.3f, 0.0f}, {0.0f, 1.0f, -3.0f}, 0.6981317f, 10000.0f, {100.0f, 50.0f, 320.0f, 240.0f}},
    };
    const int pixels[][2] = {{0, 0}, {400, 300}, {799, 599}, {123, 456}, {320, 240}, {17, 590}};
    for (const Case& testCase : cases) {
        Camera camera;
        camera.SetPerspective(testCase.fov, 0.5f, testCase.zFar, testCase.viewport);
        camera.SetWorld(Placement(testCase.angles, testCase.eye));
        for (const auto& pixel : pixels) {
            Vec3 origin;
            Vec3 dir;
            camera.Unproject(pixel[0], pixel[1], &origin, &dir);
            ExpectVecNear(origin, testCase.eye);
            // One unit along dir is one unit of depth, so these three points lie between the near
            // and far distances of every case.
            for (const float distance : {1.0f, 7.5f, 300.0f}) {
                const Vec2 projected = ProjectToPixel(camera, origin + dir * distance);
                EXPECT_NEAR(projected.x, static_cast<float>(pixel[0]), 0.05f) << pixel[0] << ", " << pixel[1];
                EXPECT_NEAR(projected.y, static_cast<float>(pixel[1]), 0.05f) << pixel[0] << ", " << pixel[1];
            }
        }
    }
}

TEST(ViewCameras, SetPerspectiveGivesEachCameraItsOwnDistancesAndThePanoramaANarrowerAngle)
{
    ViewCameras cameras;
    // The 3 and 4 passed as distances show up in neither camera, as each has fixed ones of its
    // own. With a scene angle of 1, the panorama's expected angle is also the ratio of the two.
    cameras.SetPerspective(1.0f, 3.0f, 4.0f, kScreen);
    EXPECT_EQ(cameras.scene.Fov(), 1.0f);
    EXPECT_EQ(cameras.scene.Near(), 0.5f);
    EXPECT_EQ(cameras.scene.Far(), 20000.0f);
    EXPECT_NEAR(cameras.panorama.Fov(), 0.965093415f, 1e-7f);
    EXPECT_EQ(cameras.panorama.Near(), 0.495f);
    EXPECT_EQ(cameras.panorama.Far(), 9.9f);
    Matrix4 expected;
    MatrixPerspective(expected, cameras.panorama.Fov(), 800.0f / 600.0f, 0.495f, 9.9f);
    EXPECT_EQ(cameras.panorama.Projection(), expected);
}

// Drawn with its narrower angle and its own depth scale, the cube picture lines up with the
// scene: a point of the cube and a far scene point in the same direction land on one pixel.
TEST(ViewCameras, ThePanoramaCameraPutsADirectionWhereTheSceneCameraDoes)
{
    ViewCameras cameras;
    cameras.SetPerspective(kPuzzleFov, 0.5f, 20000.0f, kScreen);
    const Matrix4 turn = Placement(Vec3(0.3f, 1.1f, 0.0f), Vec3());
    cameras.scene.SetWorld(turn);
    cameras.panorama.SetWorld(turn);
    // The second and third directions are close to corners of the view, which lie at slopes of
    // about 0.801 and 0.601; a mismatch between the cameras shows most there.
    const Vec3 directions[] = {{0.0f, 0.0f, 1.0f}, {0.75f, 0.55f, 1.0f}, {-0.78f, -0.58f, 1.0f}, {0.3f, -0.5f, 1.0f}};
    for (const Vec3& local : directions) {
        const Vec3 direction = turn.TransformNormal(local).Normalized();
        // Both cameras stand at the origin, so the distance cancels in the divide by w and the
        // direction alone decides the pixel. 4.95 lies between the panorama's near 0.495 and far
        // 9.9.
        const Vec2 onCube = ProjectToPixel(cameras.panorama, direction * 4.95f);
        const Vec2 inScene = ProjectToPixel(cameras.scene, direction * 1000.0f);
        EXPECT_NEAR(onCube.x, inScene.x, 1.0f);
        EXPECT_NEAR(onCube.y, inScene.y, 1.0f);
    }
}

}  // namespace
