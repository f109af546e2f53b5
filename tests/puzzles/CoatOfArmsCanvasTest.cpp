/*
 * Checks how an outline mask, a pattern mask and a set of region colours become a canvas half as
 * wide and high as the outline. The tests paint small masks with lambdas, compose them and compare
 * single BGRA pixels with stated values, covering borders, unfit patterns and unusable outlines.
 * The last test looks regions up directly, without composing a canvas.
 */
#include "platform/Bitmap.h"
#include "puzzles/CoatOfArmsCanvas.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace {

using coat_of_arms::ComposeCanvas;
using coat_of_arms::RegionAt;
using coat_of_arms::RegionColours;

// A 24-bit mask whose first byte at (x, y) is value(x, y).
Bitmap Mask(const i32 width, const i32 height, const std::function<u8(i32, i32)>& value)
{
    Bitmap bitmap(width, height, 24);
    for (i32 y = 0; y < height; ++y) {
        for (i32 x = 0; x < width; ++x) {
            // Rows are stepped by Pitch() and not by 3 * width, because a 24-bit row may carry
            // padding after its last pixel.
            u8* const pixel = bitmap.Pixels() + static_cast<std::size_t>(y) * bitmap.Pitch() + 3 * x;
            pixel[0] = value(x, y);
            pixel[1] = 0;
            pixel[2] = 0;
        }
    }
    return bitmap;
}

struct Bgra {
    u8 b;
    u8 g;
    u8 r;
    u8 a;
    bool operator==(const Bgra&) const = default;
};

// Reads four bytes, so the bitmap must be 32-bit and the point must lie inside it.
Bgra PixelAt(const Bitmap& bitmap, const i32 x, const i32 y)
{
    const u8* const p = bitmap.Pixels() + static_cast<std::size_t>(y) * bitmap.Pitch() + 4 * x;
    return {p[0], p[1], p[2], p[3]};
}

RegionColours RedLeftBlueRight()
{
    RegionColours colours;
    // White in the other regions keeps them apart from regions 0 and 1, the two with a colour of
    // their own.
    colours.fill(ColorValue(1.0f, 1.0f, 1.0f, 1.0f));
    colours[0] = ColorValue(1.0f, 0.0f, 0.0f, 1.0f);
    colours[1] = ColorValue(0.0f, 0.0f, 1.0f, 1.0f);
    return colours;
}

// An 8 x 8 outline with the shield on 2..5 x 2..5, a pattern of region 0 left of x = 4 and region
// 1 right of it.
Bitmap SmallOutline()
{
    return Mask(8, 8, [](const i32 x, const i32 y) { return x >= 2 && x <= 5 && y >= 2 && y <= 5 ? 255 : 0; });
}

Bitmap HalvesPattern(const u8 left = 0, const u8 right = 1)
{
    return Mask(8, 8, [left, right](const i32 x, const i32) { return x < 4 ? left : right; });
}

TEST(CoatOfArmsCanvasTest, TheHalvedCanvasMatchesTheExpectedPicture)
{
    const Bitmap outline = SmallOutline();
    const Bitmap pattern = HalvesPattern();
    Bitmap canvas;
    ASSERT_TRUE(ComposeCanvas(outline, &pattern, RedLeftBlueRight(), canvas));
    ASSERT_EQ(canvas.Width(), 4);
    ASSERT_EQ(canvas.Height(), 4);
    ASSERT_EQ(canvas.Bpp(), 32);
    // Outside the shield the region colour with no alpha; inside, the border and the line between
    // the fields dark grey, averaged with the blue field where a 2 x 2 block holds both.
    constexpr Bgra red{0, 0, 255, 0};
    constexpr Bgra blue{255, 0, 0, 0};
    constexpr Bgra grey{64, 64, 64, 255};
    // Three grey pixels and one blue: blue is (3 * 64 + 255) / 4 = 111, green and red are 3 * 64 /
    // 4 = 48. The dividing line lies in column 3, left of the change, so the block of columns 2
    // and 3 is fully grey.
    constexpr Bgra greyAndBlue{111, 48, 48, 255};
    const std::array<std::array<Bgra, 4>, 4> expected = {{
        {red, red, blue, blue},
        {red, grey, greyAndBlue, blue},
        {red, grey, greyAndBlue, blue},
        {red, red, blue, blue},
    }};
    for (i32 y = 0; y < 4; ++y) {
        for (i32 x = 0; x < 4; ++x) {
            EXPECT_EQ(PixelAt(canvas, x, y), expected[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)])
                << x << "," << y;
        }
    }
}

TEST(CoatOfArmsCanvasTest, WithoutAUsablePatternTheShieldIsWhite)
{
    const Bitmap outline = Mask(16, 16, [](const i32 x, const i32 y) { return x >= 2 && y >= 2 ? 1 : 0; });
    // All zeros, so reading this mask in spite of its size would give region 0 and a red shield.
    const Bitmap smaller = Mask(8, 8, [](i32, i32) { return 0; });
    const Bitmap outOfRange = Mask(16, 16, [](i32, i32) { return 7; });
    for (const Bitmap* const pattern : {static_cast<const Bitmap*>(nullptr), &smaller, &outOfRange}) {
        Bitmap canvas;
        ASSERT_TRUE(ComposeCanvas(outline, pattern, RedLeftBlueRight(), canvas));
        EXPECT_EQ(PixelAt(canvas, 4, 4), (Bgra{255, 255, 255, 255}));
        EXPECT_EQ(PixelAt(canvas, 0, 0).a, 0);
    }
}

TEST(CoatOfArmsCanvasTest, AShieldTouchingTheEdgeHasABorderThere)
{
    const Bitmap outline = Mask(4, 4, [](i32, i32) { return 255; });
    Bitmap canvas;
    ASSERT_TRUE(ComposeCanvas(outline, nullptr, RedLeftBlueRight(), canvas));
    // Three pixels of this 2 x 2 block lie on the bitmap's edge and are border grey; the fourth,
    // (1, 1), is white.
    EXPECT_EQ(PixelAt(canvas, 0, 0), (Bgra{(64 * 3 + 255) / 4, (64 * 3 + 255) / 4, (64 * 3 + 255) / 4, 255}));
}

TEST(CoatOfArmsCanvasTest, AnOutlineWithoutPixelsOrTooSmallComposesNothing)
{
    Bitmap canvas;
    EXPECT_FALSE(ComposeCanvas(Bitmap(), nullptr, RedLeftBlueRight(), canvas));
    EXPECT_FALSE(ComposeCanvas(Mask(1, 8, [](i32, i32) { return 1; }), nullptr, RedLeftBlueRight(), canvas));
}

TEST(CoatOfArmsCanvasTest, RegionLookupsAreClampedToThePattern)
{
    // The value spells its own position: tens for the row, units for the column, 77 at most.
    const Bitmap pattern = Mask(8, 8, [](const i32 x, const i32 y) { return static_cast<u8>(x + 10 * y); });
    struct Case {
        i32 x;
        i32 y;
        i32 region;
    };
    // Coordinates are scaled by 8 / 256 and then held to 0..7. For (-5, 300) the column becomes 0
    // and the row 300 * 8 / 256 = 9, held at 7, which reads 70.
    const Case cases[] = {
        {0, 0, 0}, {255, 0, 7}, {256, 256, 77}, {-5, 300, 70}, {128, 128, 44}, {100000, -100000, 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RegionAt(pattern, c.x, c.y, 256), c.region) << c.x << "," << c.y;
    }
    EXPECT_EQ(RegionAt(Bitmap(), 1, 1, 256), -1);
}

}  // namespace
