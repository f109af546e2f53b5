/*
 * Checks the vertices that a sprite takes from a tiled image, and how moving, scaling, turning,
 * colouring and copying change them. Picture supplies an image cut into tiles, Build lays out four
 * vertices for each tile, and the tests read them back directly or through Corners. Tiles follow
 * row by row, and the corners of a tile run top left, top right, bottom right, bottom left, so
 * corner i of tile t is vertex 4 * t + i. The image is needed only while Build runs.
 */
#include "graphics/Sprite.h"

#include "graphics/BoundingBox.h"
#include "graphics/Matrix4.h"
#include "graphics/TiledImage.h"
#include "tests/graphics/images/ImageFixtures.h"

#include <gtest/gtest.h>

#include <numbers>
#include <ostream>
#include <vector>

namespace {

using namespace image_test;

constexpr f32 kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// A picture cut by the tiling rule, tiles present, no pixels needed for placing.
const TiledImage& Picture(const i32 width, const i32 height)
{
    // One object is cut anew by each call, so a reference from an earlier call then describes the
    // newer picture. Sprites already built keep their own vertices, which the CopyFrom test
    // depends on.
    static TiledImage image;
    EXPECT_TRUE(image.Create(width, height, false));
    return image;
}

struct Corner {
    f32 x;
    f32 y;

    // Exact comparison is fine for the whole-number coordinates used here, which f32 holds without
    // rounding.
    bool operator==(const Corner&) const = default;
};

void PrintTo(const Corner& corner, std::ostream* out)
{
    *out << "(" << corner.x << ", " << corner.y << ")";
}

std::vector<Corner> Corners(const Sprite& sprite, const i32 tile)
{
    std::vector<Corner> corners;
    for (i32 i = 0; i < 4; ++i) {
        const SpriteVertex& vertex = sprite.Vertices()[4 * tile + i];
        corners.push_back({vertex.x, vertex.y});
    }
    return corners;
}

TEST(Sprite, BuildPlacesEachTileAfterThoseLeftOfAndAboveIt)
{
    const TiledImage& image = Picture(800, 600);
    Sprite sprite;
    sprite.Build(image, false, 0.25f, kWhite);
    // 800 is cut into 512, 256 and 32, and 600 into 512, 64, 16 and 8: 3 x 4 = 12 tiles of 4
    // vertices.
    ASSERT_EQ(sprite.VertexCount(), 48);
    EXPECT_EQ(sprite.Width(), 800);
    EXPECT_EQ(sprite.Height(), 600);
    // Tile 5: third column (x 768..800), second row (y 512..576).
    EXPECT_EQ(Corners(sprite, 5), (std::vector<Corner>{{768, 512}, {800, 512}, {800, 576}, {768, 576}}));
    // Tile 10: second column, last row (y 592..600).
    EXPECT_EQ(Corners(sprite, 10), (std::vector<Corner>{{512, 592}, {768, 592}, {768, 600}, {512, 600}}));
    // Texture coordinates run from 0 to 1 within a tile, not across the picture. Tile 5 starts at
    // vertex 4 * 5 = 20.
    const f32 uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (i32 i = 0; i < 4; ++i) {
        EXPECT_EQ(sprite.Vertices()[20 + i].u, uv[i][0]);
        EXPECT_EQ(sprite.Vertices()[20 + i].v, uv[i][1]);
        EXPECT_EQ(sprite.Vertices()[20 + i].z, 0.25f);
    }
}

TEST(Sprite, FlipYNegatesEveryY)
{
    Sprite sprite;
    sprite.Build(Picture(512, 512), true, 0.0f, kWhite);
    EXPECT_EQ(Corners(sprite, 0), (std::vector<Corner>{{0, 0}, {512, 0}, {512, -512}, {0, -512}}));
}

// The components are given red, green, blue, alpha, while the packed value has alpha in its top
// byte.
struct ColourCase {
    f32 rgba[4];
    u32 argb;
};

// Names the case in test listings, instead of its raw bytes.
[[maybe_unused]] void PrintTo(const ColourCase& testCase, std::ostream* os)
{
    *os << "argb=" << testCase.argb;
}

class SpriteColourTest : public testing::TestWithParam<ColourCase> {};

TEST_P(SpriteColourTest, ComponentsAreClampedThenRounded)
{
    Sprite sprite;
    sprite.Build(Picture(4, 4), false, 0.0f, GetParam().rgba);
    EXPECT_EQ(sprite.Vertices()[0].colour, GetParam().argb);
    EXPECT_EQ(sprite.Vertices()[3].colour, GetParam().argb);
}

// In the second case 0.5 * 255 = 127.5 rounds to 0x80, 0.1 gives 25.5 and so 0x1A, and 0.2 gives
// 51, which is 0x33. In the third, 1.5 and 2.0 are clamped to 1 and -0.25 to 0, and 0.999 * 255 =
// 254.7 rounds up to 255.
INSTANTIATE_TEST_SUITE_P(Colours, SpriteColourTest,
                         testing::Values(ColourCase{{1.0f, 1.0f, 1.0f, 1.0f}, 0xFFFFFFFF},
                                         ColourCase{{0.5f, 0.1f, 0.2f, 1.0f}, 0xFF801A33},
                                         ColourCase{{1.5f, -0.25f, 0.999f, 2.0f}, 0xFFFF00FF}));

TEST(Sprite, BoundsSpanTheFirstVertexAndTheLastTilesBottomRight)
{
    Sprite sprite;
    sprite.Build(Picture(800, 600), false, 0.0f, kWhite);
    sprite.Translate(10.0f, 20.0f, 0.0f);
    BoundingBox box;
    sprite.GetBounds(&box);
    EXPECT_EQ(box.min, Vec3(10.0f, 20.0f, 0.0f));
    EXPECT_EQ(box.max, Vec3(810.0f, 620.0f, 0.0f));

    // Building again drops the earlier translation. With y flipped the first vertex has the larger
    // y, 0 against -64, so the two ends must be sorted into min and max.
    sprite.Build(Picture(64, 64), true, 0.0f, kWhite);
    sprite.GetBounds(&box);
    EXPECT_EQ(box.min, Vec3(0.0f, -64.0f, 0.0f));
    EXPECT_EQ(box.max, Vec3(64.0f, 0.0f, 0.0f));
}

TEST(Sprite, ContainsIncludesBothEnds)
{
    Sprite sprite;
    sprite.Build(Picture(100, 50), false, 0.0f, kWhite);
    // The 100 x 50 sprite now spans x 200 to 300 and y 100 to 150, and the points below lie on
    // those limits or one past them.
    sprite.MoveTo(200.0f, 100.0f, 0.0f);
    EXPECT_TRUE(sprite.Contains(200, 100));
    EXPECT_TRUE(sprite.Contains(300, 150));
    EXPECT_FALSE(sprite.Contains(301, 150));
    EXPECT_FALSE(sprite.Contains(250, 99));
    // A sprite that was never built contains nothing, not even the origin.
    EXPECT_FALSE(Sprite().Contains(0, 0));
}

TEST(Sprite, ScaleTruncatesTheSize)
{
    Sprite sprite;
    sprite.Build(Picture(800, 600), false, 1.0f, kWhite);
    sprite.Scale(0.333f, 0.5f, 2.0f);
    // 800 * 0.333 is 266.4, of which the size keeps 266. The vertices keep their fractions, so the
    // size and the last vertex may differ by less than a pixel.
    EXPECT_EQ(sprite.Width(), 266);
    EXPECT_EQ(sprite.Height(), 300);
    EXPECT_FLOAT_EQ(sprite.Vertices()[1].x, 512.0f * 0.333f);
    EXPECT_EQ(sprite.Vertices()[1].z, 2.0f);
}

TEST(Sprite, RotateTurnsAboutTheCentre)
{
    Sprite sprite;
    sprite.Build(Picture(64, 64), false, 3.0f, kWhite);
    sprite.Rotate(std::numbers::pi_v<f32> / 2.0f, Vec2(32.0f, 32.0f));
    // The corner (64, 0) lies at (32, -32) from the centre. A quarter turn takes that to (32, 32),
    // which is (64, 64) again in sprite coordinates. The tolerance allows for the rounding of sine
    // and cosine.
    const SpriteVertex& topRight = sprite.Vertices()[1];
    EXPECT_NEAR(topRight.x, 64.0f, 1e-4f);
    EXPECT_NEAR(topRight.y, 64.0f, 1e-4f);
    EXPECT_EQ(topRight.z, 3.0f);
}

TEST(Sprite, MoveToPutsTheFirstVertexOnThePoint)
{
    Sprite sprite;
    sprite.Build(Picture(600, 8), false, 0.0f, kWhite);
    sprite.MoveTo(5.0f, 6.0f, 7.0f);
    EXPECT_EQ(sprite.Vertices()[0].x, 5.0f);
    EXPECT_EQ(sprite.Vertices()[0].y, 6.0f);
    EXPECT_EQ(sprite.Vertices()[0].z, 7.0f);
    // Vertex 6 is the bottom right of the second tile. The tiles 512 and 64 end at 576, plus 5 is
    // 581, and 8 + 6 is 14, so the whole sprite moved and not just its first vertex.
    EXPECT_EQ(sprite.Vertices()[6].x, 581.0f);
    EXPECT_EQ(sprite.Vertices()[6].y, 14.0f);
}

TEST(Sprite, Transform3x3IgnoresTheTranslation)
{
    Sprite sprite;
    sprite.Build(Picture(4, 4), false, 1.0f, kWhite);
    Matrix4 matrix;
    // Elements 0 and 5 scale x and y, taking the corner (4, 4) to (8, 12) and leaving z at 1. A
    // translation that leaked in would add 100 to each.
    matrix.m[0] = 2.0f;
    matrix.m[5] = 3.0f;
    matrix.SetTranslation(Vec3(100.0f, 100.0f, 100.0f));
    sprite.Transform3x3(matrix);
    const SpriteVertex& bottomRight = sprite.Vertices()[2];
    EXPECT_EQ(bottomRight.x, 8.0f);
    EXPECT_EQ(bottomRight.y, 12.0f);
    EXPECT_EQ(bottomRight.z, 1.0f);
}

TEST(Sprite, CopyFromTakesTheVerticesButNotTheSize)
{
    Sprite source;
    source.Build(Picture(800, 600), false, 0.0f, kWhite);
    source.SetColour(0x80112233);
    Sprite copy;
    copy.Build(Picture(4, 4), false, 0.0f, kWhite);
    copy.CopyFrom(source);
    // The copy had 4 vertices of its own, so its storage has to grow to the source's 48, while
    // Width still reports the 4 it was built with.
    ASSERT_EQ(copy.VertexCount(), 48);
    EXPECT_EQ(copy.Width(), 4);
    EXPECT_EQ(copy.Vertices()[47].y, 600.0f);
    EXPECT_EQ(copy.Vertices()[47].colour, 0x80112233u);
}

}  // namespace
