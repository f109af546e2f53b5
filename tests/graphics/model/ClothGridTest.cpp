/*
 * Checks the cloth springs, stepping and normals on small flat grids. Build links the points and
 * hands the grid strided pointers to the positions and normals inside the fixture's vertices, so a
 * test can disturb a vertex directly, call Step or ComputeNormals, and read the outcome from the
 * same array.
 */
#include "graphics/ClothGrid.h"

#include "graphics/Mesh.h"
#include "tests/graphics/math/MathExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A flat grid in the x-y plane, one unit between neighbours, rows going down.
class ClothGridTest : public testing::Test {
protected:
    // The vertices are laid out first because the grid records their addresses and, as the tests
    // show, its rest lengths from them. Resizing the array later would leave those addresses
    // dangling. Points are numbered row by row.
    void Build(const u32 columns, const u32 rows)
    {
        vertices.assign(static_cast<std::size_t>(columns) * rows, MeshVertex());
        for (u32 r = 0; r < rows; ++r) {
            for (u32 c = 0; c < columns; ++c) {
                vertices[r * columns + c].SetPosition({static_cast<f32>(c), -static_cast<f32>(r), 0.0f});
            }
        }
        grid.Build(columns, rows, reinterpret_cast<Vec3*>(&vertices[0].x), reinterpret_cast<Vec3*>(&vertices[0].nx),
                   sizeof(MeshVertex));
    }

    std::vector<MeshVertex> vertices;
    ClothGrid grid;
};

TEST_F(ClothGridTest, PointsLinkTheirNeighboursAndTheSecondRing)
{
    Build(3, 3);
    const ClothPoint& centre = grid.PointAt(4);
    EXPECT_EQ(centre.nearLinkCount, 8u);
    EXPECT_EQ(centre.links.size(), 8u) << "a 3 x 3 grid has no second links from its centre";
    const ClothPoint& corner = grid.PointAt(0);
    EXPECT_EQ(corner.nearLinkCount, 3u);
    EXPECT_EQ(corner.links.size(), 6u);
    // Near links come first, here right, diagonal and down; the second ring repeats those
    // directions at twice the distance, so its diagonal rests at the root of 8.
    EXPECT_EQ(corner.links[0].other, &grid.PointAt(1));
    EXPECT_FLOAT_EQ(corner.links[1].rest, std::sqrt(2.0f));
    EXPECT_EQ(corner.links[3].other, &grid.PointAt(2));
    EXPECT_FLOAT_EQ(corner.links[4].rest, std::sqrt(8.0f));

    Build(5, 5);
    EXPECT_EQ(grid.PointAt(12).links.size(), 16u);
    EXPECT_EQ(grid.PointAt(2).nearLinkCount, 5u) << "a top edge point takes directions 0 to 4";
}

TEST_F(ClothGridTest, AtRestTheSpringsAddNothingAndGravityPulls)
{
    Build(3, 3);
    grid.Step(1.0f, nullptr, nullptr);
    // With dt 1 the velocity halves (from zero) and gains gravity, then moves the point.
    ExpectVecNear(grid.PointAt(4).velocity, {0.0f, -70.0f, 0.0f}, 1e-4f);
    // The point starts in row 1 at y = -1, and the new velocity of -70 already moves it in the
    // same step.
    ExpectVecNear(vertices[4].Position(), {1.0f, -71.0f, 0.0f}, 1e-4f);
}

TEST_F(ClothGridTest, PinnedPointsKeepTheirPlaceAndVelocity)
{
    Build(3, 3);
    grid.PointAt(0).pinned = 1;
    // Moved after Build, so rest lengths keep their old values and the link to the centre
    // stretches from 1 to about 4.1.
    vertices[1].SetPosition({5.0f, 0.0f, 0.0f});
    grid.Step(0.01f, nullptr, nullptr);
    ExpectVecNear(vertices[0].Position(), {0.0f, 0.0f, 0.0f});
    ExpectVecNear(grid.PointAt(0).velocity, {});
    EXPECT_GT(grid.PointAt(4).velocity.x, 0.0f) << "the stretched link pulls the centre";
}

TEST_F(ClothGridTest, TheCallbackSeesEveryFreePoint)
{
    Build(3, 3);
    for (u32 c = 0; c < 3; ++c) {
        grid.PointAt(c).pinned = 1;
    }
    int calls = 0;
    grid.Step(0.01f, [](ClothPoint& point, void* context) {
        ++*static_cast<int*>(context);
        point.velocity += Vec3(0.0f, 0.0f, 1.0f);
    }, &calls);
    // Nine points less the three pinned ones. A z of 0.01 shows that the callback's velocity is
    // applied within that step.
    EXPECT_EQ(calls, 6);
    EXPECT_NEAR(vertices[8].z, 0.01f, 1e-6f);
}

TEST_F(ClothGridTest, PointsAtOnePlaceDoNotDivideByZero)
{
    Build(3, 3);
    // The link between these two points now has length zero, so dividing by it to get a direction
    // would give NaN.
    vertices[4].SetPosition(vertices[1].Position());
    grid.Step(0.01f, nullptr, nullptr);
    grid.ComputeNormals();
    for (const MeshVertex& vertex : vertices) {
        EXPECT_TRUE(std::isfinite(vertex.x) && std::isfinite(vertex.y) && std::isfinite(vertex.nx));
    }
}

TEST_F(ClothGridTest, AFlatGridFacesAlongItsPlaneNormal)
{
    Build(4, 4);
    grid.ComputeNormals();
    for (const MeshVertex& vertex : vertices) {
        // Either side may count as the front, so only the size of z is checked.
        EXPECT_NEAR(std::fabs(vertex.nz), 1.0f, 1e-3f);
        EXPECT_NEAR(vertex.nx, 0.0f, 1e-4f);
    }
}

}  // namespace
