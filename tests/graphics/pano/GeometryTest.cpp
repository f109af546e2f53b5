/*
 * Checks the ray and grow operations of a bounding box and the test of a point against a polygon.
 * MakePolygon builds the polygons from corner lists and derives their planes; the tables then pair
 * each shape with a ray or point and the expected answer. The point test relies on the plane's
 * normal to choose two axes and on vertexCount to know how many corners are in use.
 */
#include "graphics/BoundingBox.h"
#include "graphics/Geometry.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

GeometryPolygon MakePolygon(const std::initializer_list<Vec3> points)
{
    GeometryPolygon polygon;
    for (const Vec3& point : points) {
        polygon.vertices[polygon.vertexCount++] = point;
    }
    // The plane comes from the first three corners alone, so there must be at least three and they
    // must not lie on one line.
    polygon.plane = PlaneFromPoints(polygon.vertices[0], polygon.vertices[1], polygon.vertices[2]);
    return polygon;
}

TEST(BoundingBox, IntersectsRay)
{
    const BoundingBox unit({-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f});
    const BoundingBox offset({2.0f, 2.0f, 2.0f}, {4.0f, 3.0f, 6.0f});
    // A hit needs one stretch of the ray, at or past its origin, that lies in all three slabs. For
    // the diagonal (1, 0.8, 1.5) the slabs of offset span 2 to 4, 2.5 to 3.75 and 1.33 to 4, which
    // share 2.5 to 3.75. For (1, 1, 0.1) the z slab starts only at 20, after the others have
    // ended. The length of the direction does not matter, and touching a face counts.
    const struct {
        const char* what;
        const BoundingBox& box;
        Vec3 origin;
        Vec3 dir;
        bool hit;
    } cases[] = {
        {"towards the box", unit, {0.0f, 0.0f, -10.0f}, {0.0f, 0.0f, 1.0f}, true},
        {"away from the box", unit, {0.0f, 0.0f, -10.0f}, {0.0f, 0.0f, -1.0f}, false},
        {"parallel, outside the y slab", unit, {0.0f, 5.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, false},
        {"from inside, any way", unit, {0.5f, 0.5f, 0.5f}, {-0.3f, 0.2f, -1.0f}, true},
        {"a long direction", unit, {0.0f, 0.0f, -10.0f}, {0.0f, 0.0f, 1000.0f}, true},
        {"a tiny direction", unit, {0.0f, 0.0f, -10.0f}, {0.0f, 0.0f, 0.001f}, true},
        {"diagonal onto a corner region", offset, {0.0f, 0.0f, 0.0f}, {1.0f, 0.8f, 1.5f}, true},
        {"diagonal passing beside", offset, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.1f}, false},
        {"slabs overlapping only behind the origin", offset, {5.0f, 2.5f, 4.0f}, {1.0f, 0.0f, 0.0f}, false},
        {"almost parallel, inside the slab", unit, {-10.0f, 0.5f, 0.0f}, {1.0f, 0.000001f, 0.0f}, true},
        {"almost parallel, outside the slab", unit, {-10.0f, 1.5f, 0.0f}, {1.0f, -0.000001f, 0.0f}, false},
        {"along an edge of the slab", unit, {-10.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, true},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(testCase.box.IntersectsRay(testCase.origin, testCase.dir), testCase.hit) << testCase.what;
    }
}

TEST(BoundingBox, GrowMovesMinDownAndMaxUp)
{
    BoundingBox box({0.0f, 1.0f, 2.0f}, {3.0f, 4.0f, 5.0f});
    // Each amount is applied to both ends of its axis: y goes from 1 to 1 - 1000 = -999 and from 4
    // to 4 + 1000 = 1004, while 0 leaves z alone.
    box.Grow(0.5f, 1000.0f, 0.0f);
    EXPECT_EQ(box.min, Vec3(-0.5f, -999.0f, 2.0f));
    EXPECT_EQ(box.max, Vec3(3.5f, 1004.0f, 5.0f));
}

// Polygons in the three axis planes and a tilted one: projecting onto the wrong two axes would
// flatten them to a line and nothing would be inside.
TEST(PointInPolygon, TestsInThePlaneTheNormalDoesNotLieIn)
{
    // The normal lies along y, so x and z are compared and the height drops out. The long edge is
    // x + z = 4: (1, 1) is inside it and (3, 3) beyond.
    const GeometryPolygon floor = MakePolygon({{0.0f, 2.0f, 0.0f}, {0.0f, 2.0f, 4.0f}, {4.0f, 2.0f, 0.0f}});
    const GeometryPolygon wall = MakePolygon({{0.0f, 0.0f, 3.0f}, {4.0f, 0.0f, 3.0f}, {4.0f, 4.0f, 3.0f}, {0.0f, 4.0f, 3.0f}});
    const GeometryPolygon side = MakePolygon({{-1.0f, 0.0f, 0.0f}, {-1.0f, 4.0f, 0.0f}, {-1.0f, 0.0f, 4.0f}});
    // Its normal runs along (4, -16, 0), largest in y, so it is tested as a 4 x 4 square in x and
    // z.
    const GeometryPolygon tilted = MakePolygon({{0.0f, 0.0f, 0.0f}, {4.0f, 1.0f, 0.0f}, {4.0f, 1.0f, 4.0f}, {0.0f, 0.0f, 4.0f}});
    const struct {
        const char* what;
        const GeometryPolygon& polygon;
        Vec3 point;
        bool inside;
    } cases[] = {
        {"floor, inside", floor, {1.0f, 2.0f, 1.0f}, true},
        {"floor, beyond the long edge", floor, {3.0f, 2.0f, 3.0f}, false},
        {"floor, height not tested", floor, {1.0f, 50.0f, 1.0f}, true},
        {"wall, inside", wall, {2.0f, 3.5f, 3.0f}, true},
        {"wall, left of it", wall, {-0.5f, 2.0f, 3.0f}, false},
        {"wall, above it", wall, {2.0f, 4.5f, 3.0f}, false},
        {"side, inside", side, {-1.0f, 1.0f, 1.0f}, true},
        {"side, outside", side, {-1.0f, 3.0f, 3.0f}, false},
        {"tilted, inside", tilted, {2.0f, 0.5f, 2.0f}, true},
        {"tilted, outside", tilted, {5.0f, 1.25f, 2.0f}, false},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(PointInPolygon(testCase.polygon, testCase.point), testCase.inside) << testCase.what;
    }
}

TEST(PointInPolygon, CountsCrossingsOfAConcaveOutline)
{
    // An L whose notch holds (3, 3). A test for being on the inner side of every edge would reject
    // both arms; counting crossings does not. At y = 3 a line to the right from x = 0.5 crosses
    // one edge, and from x = 3 none.
    const GeometryPolygon shape = MakePolygon({{0.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 0.0f}, {4.0f, 1.0f, 0.0f},
                                               {1.0f, 1.0f, 0.0f}, {1.0f, 4.0f, 0.0f}, {0.0f, 4.0f, 0.0f}});
    EXPECT_TRUE(PointInPolygon(shape, Vec3(0.5f, 3.0f, 0.0f)));
    EXPECT_TRUE(PointInPolygon(shape, Vec3(3.0f, 0.5f, 0.0f)));
    EXPECT_FALSE(PointInPolygon(shape, Vec3(3.0f, 3.0f, 0.0f)));
    EXPECT_FALSE(PointInPolygon(shape, Vec3(-0.5f, 0.5f, 0.0f)));
}

TEST(PointInPolygon, UsesOnlyTheCountedVertices)
{
    GeometryPolygon polygon = MakePolygon({{0.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, {2.0f, 2.0f, 0.0f}, {0.0f, 2.0f, 0.0f}});
    // A stray fifth corner, past the count of four. If it were used, the outline would gain an
    // edge from (50, 50) to (0, 0) and leave (1, 1.5) outside.
    polygon.vertices[4] = Vec3(50.0f, 50.0f, 0.0f);
    EXPECT_TRUE(PointInPolygon(polygon, Vec3(1.0f, 1.5f, 0.0f)));
    // Leaves the triangle (0, 0), (2, 0), (2, 2), which lacks the upper left half of the square
    // where the point lies.
    polygon.vertexCount = 3;
    EXPECT_FALSE(PointInPolygon(polygon, Vec3(0.5f, 1.5f, 0.0f)));
    // Without corners there is nothing to cross, so no point is inside.
    polygon.vertexCount = 0;
    EXPECT_FALSE(PointInPolygon(polygon, Vec3(1.0f, 1.0f, 0.0f)));
}

}  // namespace
