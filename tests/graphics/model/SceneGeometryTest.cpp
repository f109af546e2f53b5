/*
 * Checks the geometry behind scene queries: frusta built from polygons, polygon clipping, convex
 * outlines, meshes turned into parts, ray picks and drawing the scenery around a box. TriangleMesh
 * and ThroughWindow build the inputs. The random tests compare the results with a plainer method,
 * either sample points tested against each plane or a double-precision ray test run over the
 * triangles. Samples too close to a boundary are skipped, because rounding would decide them, and
 * counters at the end make sure enough were compared. The drawing tests count the triangles that a
 * recording device received.
 */
#include "graphics/Camera.h"
#include "graphics/Frustum.h"
#include "graphics/SceneGeometry.h"
#include "platform/FileSystem.h"
#include "tests/graphics/model/ModelFixtures.h"
#include "tests/support/RecordingRenderDevice.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <random>

namespace {

using namespace model_test;

constexpr float kScreen[4] = {0.0f, 0.0f, 800.0f, 600.0f};

// The sign tells the side: zero or more is the side a frustum keeps. It is a true distance when
// the normal (a, b, c) has length 1.
f32 Value(const Plane3D& plane, const Vec3& p)
{
    return plane.a * p.x + plane.b * p.y + plane.c * p.z + plane.d;
}

bool Inside(const Frustum& frustum, const Vec3& point)
{
    // A point must be kept by each plane; one lying on a plane counts as inside, and a frustum
    // without planes holds everything.
    for (i32 p = 0; p < frustum.PlaneCount(); ++p) {
        if (Value(frustum.Plane(p), point) < 0.0f) {
            return false;
        }
    }
    return true;
}

// The frustum through the window from the eye, walked whichever way keeps `inner` inside.
Frustum ThroughWindow(const Vec3& eye, const std::vector<Vec3>& window, const Vec3& inner)
{
    Frustum frustum;
    frustum.FromPolygon(eye, window.data(), static_cast<i32>(window.size()));
    // The direction of the walk decides which way the planes face. `inner` has to lie well within
    // the cone through the window, since the reversed frustum is not tested again.
    if (!Inside(frustum, inner)) {
        frustum.FromPolygonReversed(eye, window.data(), static_cast<i32>(window.size()));
    }
    return frustum;
}

// A mesh of one sub-mesh per triangle list given (three positions per triangle).
Mesh TriangleMesh(const std::vector<std::vector<Vec3>>& parts)
{
    Mesh mesh;
    SetMaterialNames(mesh, {"M"});
    for (const std::vector<Vec3>& corners : parts) {
        SubMesh subMesh;
        for (const Vec3& corner : corners) {
            MeshVertex vertex;
            vertex.SetPosition(corner);
            // Corners are not shared between triangles, so the indices simply run 0, 1, 2 and so
            // on, and triangle t uses corners 3t to 3t + 2. Being 16 bits wide, they limit a part
            // to 65536 corners.
            subMesh.indices.push_back(static_cast<u16>(subMesh.vertices.size()));
            subMesh.vertices.push_back(vertex);
        }
        // One range over the whole index list puts the entire part under the single material.
        subMesh.ranges = {{0, 0, static_cast<u32>(subMesh.indices.size())}};
        subMesh.RecomputeBox();
        mesh.SubMeshes().push_back(subMesh);
    }
    return mesh;
}

TEST(FrustumFromPolygonTest, EdgePlanesPassThroughTheEyeAndShortEdgesAreSkipped)
{
    const Vec3 eye(0.0f, 0.0f, 0.0f);
    const Vec3 square[4] = {{-1, -1, 5}, {-1, 1, 5}, {1, 1, 5}, {1, -1, 5}};
    Frustum forward;
    ASSERT_TRUE(forward.FromPolygon(eye, square, 4));
    ASSERT_EQ(forward.PlaneCount(), 4);
    Frustum backward;
    ASSERT_TRUE(backward.FromPolygonReversed(eye, square, 4));
    ASSERT_EQ(backward.PlaneCount(), 4);
    const BoundingBox through({-0.1f, -0.1f, 9.9f}, {0.1f, 0.1f, 10.1f});
    // The square spans x = -1 to 1 at z = 5, so the frustum reaches about x = 2 at z = 10. This
    // box starts at x = 5 and is outside.
    const BoundingBox beside({5.0f, -0.1f, 9.9f}, {5.2f, 0.1f, 10.1f});
    EXPECT_NE(forward.ContainsBox(through), backward.ContainsBox(through)) << "the two walks face opposite ways";
    // Which of the two walks faces inward is found by trying the box on the axis, not assumed.
    const Frustum& inward = forward.ContainsBox(through) ? forward : backward;
    EXPECT_FALSE(inward.ContainsBox(beside));
    for (i32 i = 0; i < inward.PlaneCount(); ++i) {
        EXPECT_NEAR(Value(inward.Plane(i), eye), 0.0f, 1e-6f);
    }

    // The first edge is about 0.087 long and gets no plane, so four corners give three planes.
    const Vec3 close[4] = {{0, 0, 5}, {0.05f, 0.05f, 5.05f}, {1, 1, 5}, {1, -1, 5}};
    Frustum shortEdge;
    ASSERT_TRUE(shortEdge.FromPolygon(eye, close, 4));
    EXPECT_EQ(shortEdge.PlaneCount(), 3);
    std::array<Vec3, 32> many{};
    // Too many corners are refused, and the frustum keeps the three planes it had. An empty
    // polygon is accepted below and leaves it with none.
    EXPECT_FALSE(shortEdge.FromPolygon(eye, many.data(), 32));
    EXPECT_EQ(shortEdge.PlaneCount(), 3);
    EXPECT_TRUE(shortEdge.FromPolygon(eye, many.data(), 0));
    EXPECT_EQ(shortEdge.PlaneCount(), 0);
    shortEdge.SetFifthPlane({0, 0, 1, 0});
    EXPECT_EQ(shortEdge.PlaneCount(), 0) << "only a frustum of 4 or 5 planes takes a fifth";
    // This plane keeps z >= 3, so the box from z = 1 to 2 falls outside.
    forward.SetFifthPlane({0, 0, 1, -3});
    EXPECT_EQ(forward.PlaneCount(), 5);
    EXPECT_FALSE(forward.ContainsBox(BoundingBox({-0.1f, -0.1f, 1.0f}, {0.1f, 0.1f, 2.0f})));
}

// Random convex polygons and frusta: a point of the input polygon lies in the clipped result
// exactly when every plane keeps it.
TEST(ClipPolygonTest, AgreesWithTestingSamplePointsAgainstEveryPlane)
{
    // A fixed seed gives the same sequence on each run, so a failing round can be repeated.
    std::mt19937 random(147);
    std::uniform_real_distribution<f32> unit(-1.0f, 1.0f);
    i32 kept = 0;
    for (i32 round = 0; round < 300; ++round) {
        // A convex polygon: points on an ellipse in the plane z = 2 + tilt.
        const i32 corners = 3 + static_cast<i32>(random() % 10);
        // The tilt slopes the plane along x. With x between -2 and 2, z stays between 0 and 4, and
        // the corners remain flat and convex.
        const f32 tilt = unit(random);
        std::vector<Vec3> points;
        for (i32 i = 0; i < corners; ++i) {
            const f32 angle = 6.2831853f * static_cast<f32>(i) / static_cast<f32>(corners);
            const f32 x = 2.0f * std::cos(angle);
            const f32 y = 1.5f * std::sin(angle);
            points.push_back({x, y, 2.0f + tilt * x});
        }
        GeometryPolygon in;
        for (const Vec3& point : points) {
            in.vertices[in.vertexCount++] = point;
        }
        // Three points of an ellipse are never on one line, so the first three corners define the
        // plane.
        in.plane = PlaneFromPoints(points[0], points[1], points[2]);
        // The eye stands at z = -1, behind the window at z = 1, so the frustum opens toward the
        // polygon.
        const Vec3 eye(unit(random) * 0.5f, unit(random) * 0.5f, -1.0f);
        std::vector<Vec3> window;
        const i32 windowCorners = 3 + static_cast<i32>(random() % 3);
        for (i32 i = 0; i < windowCorners; ++i) {
            // Each angle shifts by at most 0.3, less than half the smallest step of about 1.26 for
            // five corners, so the angles keep their order.
            const f32 angle = 6.2831853f * static_cast<f32>(i) / static_cast<f32>(windowCorners) + unit(random) * 0.3f;
            window.push_back({unit(random) * 0.3f + std::cos(angle), unit(random) * 0.3f + std::sin(angle), 1.0f});
        }
        Vec3 centre;
        for (const Vec3& corner : window) {
            centre += corner * (1.0f / static_cast<f32>(window.size()));
        }
        // The inner point lies on the line from the eye through the window's centre, three times
        // as far as the window, at z = 5.
        const Frustum frustum = ThroughWindow(eye, window, eye + (centre - eye) * 3.0f);
        GeometryPolygon out;
        const bool any = frustum.ClipPolygon(in, &out);
        ASSERT_LE(out.vertexCount, GeometryPolygon::kMaxVertices);
        for (i32 sample = 0; sample < 60; ++sample) {
            // A point of the input polygon: a weighted mean of its corners.
            Vec3 point;
            f32 total = 0.0f;
            for (const Vec3& corner : points) {
                // The weights are not negative, so the mean stays inside the convex polygon.
                // Multiplying two random numbers makes them uneven, which spreads the samples away
                // from the middle.
                const f32 w = (unit(random) + 1.0f) * (unit(random) + 1.0f);
                point += corner * w;
                total += w;
            }
            point *= 1.0f / total;
            // Keeps the smallest absolute plane value, so that a sample within 1e-3 of some plane
            // can be skipped.
            f32 nearest = 1e9f;
            bool inside = true;
            for (i32 p = 0; p < frustum.PlaneCount(); ++p) {
                const f32 v = Value(frustum.Plane(p), point);
                nearest = std::min(nearest, std::abs(v));
                inside = inside && v >= 0.0f;
            }
            if (nearest < 1e-3f) {
                continue;
            }
            // When the clip reports nothing left, no sample may lie inside the frustum.
            if (!any) {
                EXPECT_FALSE(inside) << "round " << round;
                continue;
            }
            GeometryPolygon clipped = out;
            // Clipping does not move a polygon out of its plane, so the input's plane serves for
            // the point test.
            clipped.plane = in.plane;
            EXPECT_EQ(PointInPolygon(clipped, point), inside) << "round " << round << " sample " << sample;
            kept += inside ? 1 : 0;
        }
    }
    // Without this the test could pass with nearly every polygon clipped away.
    EXPECT_GT(kept, 100) << "enough samples fall inside to mean something";
}

TEST(ClipPolygonTest, AClipThatWouldPassSixteenVerticesFailsWithoutWritingPastThem)
{
    // A regular polygon of radius 1 that fills the vertex array completely.
    GeometryPolygon sixteen;
    for (i32 i = 0; i < GeometryPolygon::kMaxVertices; ++i) {
        const f32 angle = 6.2831853f * static_cast<f32>(i) / 16.0f;
        sixteen.vertices[sixteen.vertexCount++] = {std::cos(angle), std::sin(angle), 5.0f};
    }
    // At z = 5 the window's right edge is x = 0.95: only the corner at angle 0 (x = 1) is cut, so
    // the clip would need 17 vertices.
    const Frustum cut = ThroughWindow({0, 0, 0}, {{-3, -3, 1}, {-3, 3, 1}, {0.19f, 3, 1}, {0.19f, -3, 1}}, {0, 0, 5});
    GeometryPolygon out;
    EXPECT_FALSE(cut.ClipPolygon(sixteen, &out));
    EXPECT_LE(out.vertexCount, GeometryPolygon::kMaxVertices);
    GeometryPolygon fifteen = sixteen;
    // Cutting off one corner replaces it with two, so 15 vertices become 16 and still fit.
    fifteen.vertexCount = 15;
    ASSERT_TRUE(cut.ClipPolygon(fifteen, &out));
    EXPECT_EQ(out.vertexCount, 16);
    GeometryPolygon garbage = sixteen;
    // A count larger than the array itself; the result's count must stay within the limit even so.
    garbage.vertexCount = 40;
    EXPECT_NO_FATAL_FAILURE(cut.ClipPolygon(garbage, &out));
    EXPECT_LE(out.vertexCount, GeometryPolygon::kMaxVertices);
}

TEST(ConvexOutlineTest, InnerPointsDropOutAndDegenerateInputEnds)
{
    const Plane3D facing(0, 0, 1, 0);
    // Seen along the normal, (0.5, 0.5) and (1, 1) lie inside the square. The second is also 0.5
    // off the plane, which must make no difference.
    Vec3 points[6] = {{0, 0, 0}, {0.5f, 0.5f, 0}, {2, 0, 0}, {2, 2, 0}, {1, 1, 0.5f}, {0, 2, 0}};
    const i32 count = ConvexOutline(points, 6, facing);
    ASSERT_EQ(count, 4);
    for (i32 i = 0; i < count; ++i) {
        // The outline replaces the front of the input array, and the check accepts its four
        // corners in whatever order they come.
        EXPECT_TRUE((points[i].x == 0 || points[i].x == 2) && (points[i].y == 0 || points[i].y == 2)) << i;
    }
    Vec3 same[5] = {};
    // Equal points, like the points on one line below, have no proper outline. The call has to
    // come to an end and reports as many points as it was given.
    EXPECT_EQ(ConvexOutline(same, 5, facing), 5);
    Vec3 line[4] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    EXPECT_EQ(ConvexOutline(line, 4, facing), 4);
    Vec3 triangle[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    EXPECT_EQ(ConvexOutline(triangle, 3, facing), 3);
}

TEST(SceneGeometryTest, LoadingFromAPathTurnsHalfAroundAndTheMeshFormDoesNot)
{
    const TempFolder folder;
    FileSystem fileSystem((folder.WindowsPath() + "\\").c_str());
    // The global points at a local object, so it is set back to null once the last load by path is
    // done.
    g_fileSystem = &fileSystem;
    folder.Write("room.kms", MeshBytes(TriangleMesh({{{1, 2, 3}, {4, 2, 3}, {1, 5, 3}}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}})));
    SceneGeometry geometry;
    EXPECT_FALSE(geometry.LoadFromMesh("missing.kms"));
    ASSERT_TRUE(geometry.LoadFromMesh("room.kms"));
    g_fileSystem = nullptr;
    ASSERT_EQ(geometry.PartCount(), 2);
    const Vec3 turned = geometry.PartAt(0).positions[0];
    // Half a turn about the y axis negates x and z: (1, 2, 3) becomes (-1, 2, -3).
    EXPECT_NEAR(turned.x, -1.0f, 1e-5f);
    EXPECT_NEAR(turned.y, 2.0f, 1e-5f);
    EXPECT_NEAR(turned.z, -3.0f, 1e-5f);
    // The box is that of the turned positions: x from 1 to 4 becomes -4 to -1.
    EXPECT_NEAR(geometry.PartAt(0).box.min.x, -4.0f, 1e-5f);
    ASSERT_EQ(geometry.PartAt(0).polygons.size(), 1u);
    // There is one mark per polygon, and it starts cleared.
    EXPECT_EQ(geometry.PartAt(0).marks, std::vector<u8>{0});

    Mesh broken = TriangleMesh({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}}});
    // The part has six vertices, so index 9 breaks the second triangle while the first stays
    // usable.
    broken.SubMeshes()[0].indices[4] = 9;
    SceneGeometry skipping;
    skipping.LoadFromMesh(broken);
    ASSERT_EQ(skipping.PartAt(0).polygons.size(), 1u) << "a triangle naming a missing vertex is left out";
    EXPECT_EQ(skipping.PartAt(0).indices, (std::vector<u16>{0, 1, 2}));

    SceneGeometry table;
    table.LoadFromMesh(TriangleMesh({{{1, 2, 3}, {4, 2, 3}, {1, 5, 3}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}));
    ASSERT_EQ(table.PartCount(), 1);
    EXPECT_EQ(table.PartAt(0).positions[0], Vec3(1, 2, 3));
    EXPECT_EQ(table.PartAt(0).polygons.size(), 2u);
    // The first triangle's edges (3, 0, 0) and (0, 3, 0) have a cross product along +z, so the
    // unit normal has c = 1. The order of the corners thus decides which way a polygon faces.
    EXPECT_NEAR(table.PartAt(0).polygons[0].plane.c, 1.0f, 1e-6f);
}

// Möller-Trumbore in double: the distance along the ray, none when it misses.
std::optional<double> ReferenceHit(const Vec3& origin, const Vec3& dir, const Vec3 (&t)[3], double& edgeMargin)
{
    // Works in double and shares no code with RayPick, which makes it an independent check.
    // Triangles are hit from either side, since the sign of the determinant is not tested.
    const double e1[3] = {t[1].x - t[0].x, t[1].y - t[0].y, t[1].z - t[0].z};
    const double e2[3] = {t[2].x - t[0].x, t[2].y - t[0].y, t[2].z - t[0].z};
    const double d[3] = {dir.x, dir.y, dir.z};
    const double p[3] = {d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2], d[0] * e2[1] - d[1] * e2[0]};
    const double det = e1[0] * p[0] + e1[1] * p[1] + e1[2] * p[2];
    // A determinant near zero means the ray runs parallel to the triangle or the triangle has no
    // area, and the divisions below would be meaningless.
    if (std::abs(det) < 1e-12) {
        return std::nullopt;
    }
    const double s[3] = {origin.x - t[0].x, origin.y - t[0].y, origin.z - t[0].z};
    const double u = (s[0] * p[0] + s[1] * p[1] + s[2] * p[2]) / det;
    const double q[3] = {s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2], s[0] * e1[1] - s[1] * e1[0]};
    const double v = (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]) / det;
    // `dir` need not have length 1: the result counts in lengths of `dir`, so the hit is origin +
    // dir * along.
    const double along = (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) / det;
    // u, v and 1 - u - v reach zero on the triangle's edges. The smallest size met is carried over
    // from call to call, so the caller learns how close the ray came to an edge line of the
    // triangles tried.
    edgeMargin = std::min({edgeMargin, std::abs(u), std::abs(v), std::abs(1.0 - u - v)});
    if (u < 0.0 || v < 0.0 || u + v > 1.0 || along < 0.0) {
        return std::nullopt;
    }
    return along;
}

TEST(SceneGeometryTest, RayPickFindsTheFirstStoredTriangleTheRayMeetsAsBruteForceDoes)
{
    std::mt19937 random(1147);
    std::uniform_real_distribution<f32> unit(-1.0f, 1.0f);
    i32 hits = 0;
    i32 compared = 0;
    for (i32 round = 0; round < 60; ++round) {
        std::vector<std::vector<Vec3>> parts(3);
        for (std::vector<Vec3>& part : parts) {
            const Vec3 centre(unit(random) * 4.0f, unit(random) * 4.0f, unit(random) * 4.0f);
            for (i32 t = 0; t < 5 * 3; ++t) {
                // Corners scatter up to 2 from the part's centre on each axis, so the five
                // triangles of a part often overlap and storage order matters.
                part.push_back(centre + Vec3(unit(random), unit(random), unit(random)) * 2.0f);
            }
        }
        SceneGeometry geometry;
        geometry.LoadFromMesh(TriangleMesh(parts));
        for (i32 ray = 0; ray < 40; ++ray) {
            const Vec3 origin(unit(random) * 8.0f, unit(random) * 8.0f, unit(random) * 8.0f);
            const Vec3 target(unit(random) * 4.0f, unit(random) * 4.0f, unit(random) * 4.0f);
            const Vec3 dir = target - origin;
            double margin = 1.0;
            std::optional<Vec3> expected;
            for (const std::vector<Vec3>& part : parts) {
                // The search ends at the first hit in storage order, not at the nearest one,
                // because that is the rule RayPick follows. The break further down ends it across
                // parts too.
                for (std::size_t t = 0; t + 2 < part.size() && !expected; t += 3) {
                    const Vec3 triangle[3] = {part[t], part[t + 1], part[t + 2]};
                    if (const std::optional<double> along = ReferenceHit(origin, dir, triangle, margin)) {
                        expected = origin + dir * static_cast<f32>(*along);
                    }
                }
                if (expected) {
                    break;
                }
            }
            // So near an edge, rounding could make the two methods disagree, so the ray is left
            // out.
            if (margin < 1e-3) {
                continue;
            }
            ++compared;
            Vec3 hit;
            const bool picked = geometry.RayPick(origin, dir, &hit);
            ASSERT_EQ(picked, expected.has_value()) << "round " << round << " ray " << ray;
            if (picked) {
                ++hits;
                EXPECT_NEAR(hit.x, expected->x, 1e-3f);
                EXPECT_NEAR(hit.y, expected->y, 1e-3f);
                EXPECT_NEAR(hit.z, expected->z, 1e-3f);
            }
        }
    }
    EXPECT_GT(hits, 50);
    // Of 2400 rays, more than 500 must survive the edge check, and more than 50 must hit.
    EXPECT_GT(compared, 500);
}

TEST(SceneGeometryTest, RayPickTakesStorageOrderOverDistance)
{
    SceneGeometry geometry;
    // Both triangles cross the z axis, and the farther one, at z = 10, is stored first.
    geometry.LoadFromMesh(TriangleMesh({{{-1, -1, 10}, {-1, 1, 10}, {1, 0, 10}, {-1, -1, 5}, {-1, 1, 5}, {1, 0, 5}}}));
    Vec3 hit;
    ASSERT_TRUE(geometry.RayPick({0, 0, 0}, {0, 0, 1}, &hit));
    EXPECT_FLOAT_EQ(hit.z, 10.0f);
    // Looking the other way, both triangles are behind the origin and do not count.
    EXPECT_FALSE(geometry.RayPick({0, 0, 0}, {0, 0, -1}, &hit));
}

// Three parts and a camera at z = -5 looking along +z, with draws recorded so that they can be
// counted.
class DrawInBoxTest : public testing::Test {
protected:
    void SetUp() override
    {
        device.Install();
        // Two walls facing -z (toward an eye at z < 0): one at z = 5 around x = 0, one far off at
        // x = 50; and a wall at z = 6 facing +z (away).
        geometry.LoadFromMesh(TriangleMesh({
            {{-2, -2, 5}, {-2, 2, 5}, {2, 2, 5}, {-2, -2, 5}, {2, 2, 5}, {2, -2, 5}},
            {{48, -2, 5}, {48, 2, 5}, {52, 2, 5}},
            {{-2, -2, 6}, {2, 2, 6}, {-2, 2, 6}},
        }));
        camera.SetPerspective(1.0f, 0.5f, 1000.0f, kScreen);
        Matrix4 placement;
        placement.SetTranslation({0, 0, -5});
        camera.SetWorld(placement);
        camera.SetPosition({0, 0, -5});
        camera.RefreshFrustum();
    }

    // Adds up the indices of the draws recorded since the last ClearDraws, at three per triangle.
    u32 TrianglesDrawn() const
    {
        u32 indices = 0;
        for (const DrawRecord& draw : device.Draws()) {
            indices += static_cast<u32>(draw.indices.size());
        }
        return indices / 3;
    }

    RecordingRenderDevice device;
    SceneGeometry geometry;
    Camera camera;
};

TEST_F(DrawInBoxTest, TheScenerySeenAroundABoxIsDrawnOncePerFrame)
{
    // The object stands behind the near wall as seen from the eye, so that wall covers it on the
    // screen.
    const BoundingBox object({-0.5f, -0.5f, 6.5f}, {0.5f, 0.5f, 7.5f});
    geometry.ClearMarks();
    geometry.DrawInBox(camera, object);
    EXPECT_EQ(TrianglesDrawn(), 2u) << "the near wall only: the far one is outside, the back wall faces away";
    EXPECT_EQ(device.Draws()[0].vertexFormat, VertexFormat::Position);
    EXPECT_EQ(device.State(RenderState::CullMode), static_cast<u32>(CullMode::None));
    // Clears the recorded draws but not the marks, so the second box shows what the marks alone
    // hold back.
    device.ClearDraws();
    geometry.DrawInBox(camera, BoundingBox({-0.2f, -0.2f, 6.5f}, {0.2f, 0.2f, 7.0f}));
    EXPECT_EQ(TrianglesDrawn(), 0u) << "marked polygons cost nothing a second time";
    // Clearing the marks begins a new frame, and the same wall is drawn again.
    geometry.ClearMarks();
    geometry.DrawInBox(camera, object);
    EXPECT_EQ(TrianglesDrawn(), 2u);
}

TEST_F(DrawInBoxTest, AnEyeAboveTheBoxClipsByTheGrownBox)
{
    // The eye at (0, 0, -5) is within this box, so there is no outline of the box to look through
    // from outside.
    const BoundingBox around({-1.0f, -1.0f, -6.0f}, {1.0f, 1.0f, 5.5f});
    geometry.ClearMarks();
    geometry.DrawInBox(camera, around);
    EXPECT_EQ(TrianglesDrawn(), 2u);
    // Both triangles of the near wall belong to one part and go out in a single call.
    EXPECT_EQ(device.Draws().size(), 1u) << "one draw per part";
}

}  // namespace
