/*
 * Draws a masked tiled picture over an opaque checkerboard on a real device and compares the 800 x
 * 600 screen with colours computed on the CPU. The checkerboard is painted straight into its
 * tiles, while the picture is encoded, serialized and read back first, so that the file format is
 * covered too. Expected blends from the decoded tiles and not from the source function, which
 * keeps JPEG losses out of the comparison. For this the picture must keep its bitmaps after the
 * upload.
 */
#include "graphics/Sprite.h"
#include "graphics/TiledImage.h"
#include "tests/RenderDX8/RenderGlFixture.h"
#include "tests/graphics/images/ImageFixtures.h"
#include "tests/support/BmpWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using image_test::BytesStream;
using image_test::MakeBitmap;
using image_test::Pixel;

constexpr f32 kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// Squares of 16 pixels, dark and light grey.
Pixel Checker(const i32 x, const i32 y)
{
    // The two square numbers are added, so a step across or down changes the parity: (0, 0) is 64,
    // (16, 0) is 192 and (16, 16) is 64 again.
    const u8 level = ((x / 16 + y / 16) % 2) != 0 ? 192 : 64;
    return Pixel{level, level, level, 255};
}

// Colour bands and rings, so that misplaced tiles show.
Pixel Scene(const i32 x, const i32 y)
{
    const f32 ring = std::sin(std::hypot(static_cast<f32>(x - 400), static_cast<f32>(y - 300)) / 9.0f);
    // The sine spans -1 to 1, so the value stays between 0.5 and 254.5 and fits a byte.
    const u8 red = static_cast<u8>(127.5f + 127.0f * ring);
    return Pixel{static_cast<u8>(x * 255 / 799), static_cast<u8>(y * 255 / 599), red, 255};
}

// Tile 0 (512 x 512) ramps from clear to opaque, tile 4 (256 x 64 at 512, 512) is cleared away,
// the others stay opaque.
Pixel Mask(const i32 x, const i32 y)
{
    u8 level = 255;
    if (x < 512 && y < 512) {
        // Columns 0 to 511 give levels 0 to 255, two columns to a level, so each possible alpha is
        // met.
        level = static_cast<u8>(x / 2);
    } else if (x >= 512 && x < 768 && y >= 512 && y < 576) {
        level = 0;
    }
    return Pixel{level, level, level, 255};
}

class TiledImageGlTest : public render_test::RenderGlTest {
protected:
    void SetUp() override
    {
        // The base class sets up the device first, so that the global points at a usable one.
        RenderGlTest::SetUp();
        g_renderDevice = device;
    }

    void TearDown() override
    {
        // Cleared before the base class takes the device down, so the global does not outlast what
        // it points to.
        g_renderDevice = nullptr;
        RenderGlTest::TearDown();
    }

    void Draw(const TiledImage& image)
    {
        Sprite sprite;
        // Both pictures start at the origin with the same depth, so they cover each other exactly.
        sprite.Build(image, false, 0.5f, kWhite);
        image.Draw(sprite);
    }

    // The screen colour a tile pixel gives over the background pixel, from the decoded tiles.
    static render_test::Rgb Expected(const TiledImage& image, const i32 x, const i32 y, const Pixel& background)
    {
        const render_test::Rgb under{background.r, background.g, background.b};
        i32 top = 0;
        i32 row = 0;
        // The tiles of a row share one height, so the first of the row is enough to step down. At
        // y 550 the loop passes the 512 rows of row 0 and stops in row 1, whose top is 512. The
        // point must lie inside the picture, or the index runs past the last tile.
        while (y >= top + image.Tile(row * image.TilesX()).height) {
            top += image.Tile(row * image.TilesX()).height;
            ++row;
        }
        i32 left = 0;
        i32 index = row * image.TilesX();
        while (x >= left + image.Tile(index).width) {
            left += image.Tile(index).width;
            ++index;
        }
        if (image.Tile(index).present == 0) {
            return under;
        }
        const Bitmap& tile = image.TileBitmap(index);
        const u8* pixel = image_test::PixelAt(tile, x - left, y - top);
        // A tile without a mask has 24 bits and no fourth byte to read, so it counts as opaque.
        const f64 alpha = tile.Bpp() == 32 ? pixel[3] / 255.0 : 1.0;
        const auto mix = [alpha](const i32 source, const i32 destination) {
            return static_cast<i32>(std::lround(source * alpha + destination * (1.0 - alpha)));
        };
        // The bitmap stores blue first, so the channels are picked in reverse.
        return {mix(pixel[2], under.r), mix(pixel[1], under.g), mix(pixel[0], under.b)};
    }
};

TEST_F(TiledImageGlTest, AMaskedPictureWithAnAbsentTileEqualsItsDecodedTiles)
{
    TiledImage checkerboard;
    ASSERT_TRUE(checkerboard.Create(800, 600, false));
    i32 top = 0;
    for (i32 row = 0; row < checkerboard.TilesY(); ++row) {
        i32 left = 0;
        for (i32 column = 0; column < checkerboard.TilesX(); ++column) {
            Bitmap& tile = checkerboard.TileBitmap(row * checkerboard.TilesX() + column);
            for (i32 y = 0; y < tile.Height(); ++y) {
                for (i32 x = 0; x < tile.Width(); ++x) {
                    // The colour is a grey, so one byte value can fill the three channels of the
                    // pixel.
                    std::memset(tile.Pixels() + y * tile.Pitch() + 3 * x, Checker(left + x, top + y).b, 3);
                }
            }
            left += tile.Width();
        }
        top += checkerboard.Tile(row * checkerboard.TilesX()).height;
    }
    // The bitmaps may go after this upload, because the expected background comes from the Checker
    // function.
    checkerboard.Upload(true);

    KimImage kim;
    const Bitmap mask = MakeBitmap(800, 600, 24, Mask);
    ASSERT_TRUE(BuildKimImage(MakeBitmap(800, 600, 24, Scene), &mask, 90, kim));
    // Tile 4 is the second tile of the second row, the one Mask clears. The builder leaves out the
    // colour of a tile that cannot be seen.
    ASSERT_TRUE(kim.tiles[4].colour.empty());
    TiledImage image;
    BytesStream stream(kim.Serialize());
    ASSERT_TRUE(image.Read(stream));
    ASSERT_EQ(image.Tile(4).present, 0);
    ASSERT_TRUE(image.HasAlpha());
    image.Upload(false);

    device->Clear(0.0f, 0.0f, 0.0f);
    device->BeginScene();
    // The background goes first, since the picture blends with what is already on the screen.
    Draw(checkerboard);
    Draw(image);
    device->EndScene();
    device->ReadBackBuffer(0, 0, 800, 600, &frame);
    ASSERT_TRUE(frame.HasPixels());
    // Written before the comparison, so the image is there to look at when the test fails.
    WriteBmp(ArtifactPath("images", "kim_over_checkerboard.bmp"), 800, 600, frame.Pixels(), frame.Pitch(), 3);

    const render_test::Picture screen = render_test::PictureOf(frame);
    i32 mismatches = 0;
    // Ten mismatches are enough to show a pattern. Without the limit a misplaced tile would report
    // thousands of pixels.
    for (i32 y = 0; y < 600 && mismatches < 10; ++y) {
        for (i32 x = 0; x < 800 && mismatches < 10; ++x) {
            const bool blended = x < 512 && y < 512;
            // Only tile 0 has partial alpha, where the device may round differently by one step.
            // Elsewhere the pixel is fully opaque or left untouched, so it has to match exactly.
            const auto near = render_test::Near(screen.At(x, y), Expected(image, x, y, Checker(x, y)), blended ? 1 : 0);
            if (!near) {
                ADD_FAILURE() << "at " << x << ", " << y << ": " << near.message();
                ++mismatches;
            }
        }
    }
}

}  // namespace
