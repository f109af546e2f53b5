/*
 * Checks how pixels move between the screen, bitmaps, textures and render targets. Each test
 * paints known colours, passes them through one of these routes and reads the frame back to see
 * where they arrive and how they changed. Probes sit on both sides of an edge where position
 * matters, so a shift of one pixel or a flipped image shows up. Textures made by a test are
 * released by it, before the fixture destroys the device.
 */
#include "RenderDX8/Dx8Texture.h"
#include "graphics/RenderTarget.h"
#include "tests/RenderDX8/RenderGlFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace render_test;

using RenderSurfaces = RenderGlTest;

// Fills a 24-bit bitmap with one colour. Bytes are stored blue, green, red, and rows are stepped
// by the pitch, because a row may be longer than width * 3.
Bitmap SolidBitmap(const i32 width, const i32 height, const u8 r, const u8 g, const u8 b)
{
    Bitmap bitmap(width, height, 24);
    for (i32 y = 0; y < height; ++y) {
        for (i32 x = 0; x < width; ++x) {
            u8* const pixel = bitmap.Pixels() + y * bitmap.Pitch() + x * 3;
            pixel[0] = b;
            pixel[1] = g;
            pixel[2] = r;
        }
    }
    return bitmap;
}

TEST_F(RenderSurfaces, ReadBackGivesTheTopRowFirst)
{
    device->Clear(0, 0, 0);
    // Different colours at the top and the bottom tell a flipped image from a correct one.
    FillRect(0, 0, static_cast<f32>(kWidth), 10, PackArgb(255, 0, 0, 255));
    FillRect(0, static_cast<f32>(kHeight - 10), 100, static_cast<f32>(kHeight), PackArgb(0, 0, 255, 255));
    const Picture picture = ReadFrame("readback_orientation.bmp");
    EXPECT_TRUE(Near(picture.At(400, 0), {255, 0, 0}, 0));
    EXPECT_TRUE(Near(picture.At(400, 10), {0, 0, 0}, 0));
    EXPECT_TRUE(Near(picture.At(50, kHeight - 1), {0, 0, 255}, 0));

    Bitmap part;
    device->ReadBackBuffer(100, 5, 50, 10, &part);
    ASSERT_TRUE(part.HasPixels());
    EXPECT_EQ(part.Width(), 50);
    EXPECT_EQ(part.Height(), 10);
    EXPECT_EQ(part.Bpp(), 24);
    // The part begins at screen row 5, so its row 4 is screen row 9, the last red one, and its row
    // 5 is screen row 10, already black.
    EXPECT_TRUE(Near(PictureOf(part).At(0, 4), {255, 0, 0}, 0));
    EXPECT_TRUE(Near(PictureOf(part).At(49, 5), {0, 0, 0}, 0));
}

TEST_F(RenderSurfaces, AReadBackReachingOffTheScreenGivesNoPixels)
{
    // Starts with pixels of its own, so the check proves that the call emptied the bitmap. The
    // rectangle ends at x = 790 + 20 = 810 and is refused whole, not clipped.
    Bitmap part(4, 4, 24);
    device->ReadBackBuffer(790, 0, 20, 10, &part);
    EXPECT_FALSE(part.HasPixels());
}

TEST_F(RenderSurfaces, TheViewportLimitsDrawingAndClearing)
{
    device->Clear(0, 0, 0);
    // The values are left, top, width and height, so this covers x 200 to 299 and y 300 to 349;
    // the probes below test those last pixels and their neighbours outside.
    const f32 viewport[4] = {200, 300, 100, 50};
    device->SetViewport(viewport);
    f32 read[4] = {};
    device->GetViewport(read);
    EXPECT_EQ(read[0], 200.0f);
    EXPECT_EQ(read[3], 50.0f);
    FillRect(0, 0, static_cast<f32>(kWidth), static_cast<f32>(kHeight), PackArgb(255, 0, 0, 255));
    const f32 corner[4] = {0, 0, 50, 40};
    device->SetViewport(corner);
    // Clear is held to the viewport as well: only x 0 to 49 and y 0 to 39 turn green.
    device->Clear(0, 1, 0);
    const Picture picture = ReadFrame("viewport.bmp");
    EXPECT_TRUE(Near(picture.At(200, 300), {255, 0, 0}, 0));
    EXPECT_TRUE(Near(picture.At(299, 349), {255, 0, 0}, 0));
    EXPECT_TRUE(Near(picture.At(199, 300), {0, 0, 0}, 0));
    EXPECT_TRUE(Near(picture.At(300, 349), {0, 0, 0}, 0));
    EXPECT_TRUE(Near(picture.At(250, 350), {0, 0, 0}, 0));
    EXPECT_TRUE(Near(picture.At(49, 39), {0, 255, 0}, 0));
    EXPECT_TRUE(Near(picture.At(50, 39), {0, 0, 0}, 0));
}

TEST_F(RenderSurfaces, CopyBackBufferDropsWhatLiesOffScreenAndKeepsThePosition)
{
    device->Clear(0, 0, 0);
    FillRect(0, 0, 30, 30, PackArgb(255, 0, 0, 255));
    FillRect(30, 0, 60, 30, PackArgb(0, 255, 0, 255));
    FillRect(0, 30, 30, 60, PackArgb(0, 0, 255, 255));
    Texture* capture = nullptr;
    ASSERT_GE(device->CreateTexture(&capture, 64, 64, TextureFlags::RenderTarget), 0);
    // The negative origin puts the first 10 columns and 20 rows of the copy off the screen. The
    // rest must keep its place in the texture instead of sliding to the corner.
    device->CopyBackBuffer(-10, -20, 64, 64, capture);
    // A call with no destination must leave the capture just taken as it was.
    device->CopyBackBuffer(0, 0, 64, 64, nullptr);

    device->Clear(0, 0, 0);
    DrawTexture(capture, 100, 100, 164, 164);
    const Picture picture = ReadFrame("copy_back_buffer.bmp");
    // Texel (tx, ty) shows the screen pixel (tx - 10, ty - 20) and lands at (100 + tx, 100 + ty).
    EXPECT_TRUE(Near(picture.At(110, 120), {255, 0, 0}, 0));
    // Here the texel is (45, 25), taken from screen (35, 5) in the green square. The probe at
    // (109, 130) is texel (9, 30), from screen x = -1, so it stays black.
    EXPECT_TRUE(Near(picture.At(145, 125), {0, 255, 0}, 0));
    EXPECT_TRUE(Near(picture.At(115, 155), {0, 0, 255}, 0));
    EXPECT_TRUE(Near(picture.At(105, 105), {0, 0, 0}, 0));
    EXPECT_TRUE(Near(picture.At(109, 130), {0, 0, 0}, 0));
    capture->Release();
}

TEST_F(RenderSurfaces, ASingleLevelTextureUnderTheTrilinearFilterShowsItsColour)
{
    Texture* texture = nullptr;
    ASSERT_GE(device->CreateTexture(&texture, 64, 64, 0), 0);
    texture->Upload(SolidBitmap(64, 64, 10, 200, 90));
    // Trilinear filtering mixes mip levels, but this texture has just one. The draws below shrink
    // it 4 times and enlarge it 4 times, and both must still show its colour.
    device->SetTextureMode(TextureModeKind::Filter, static_cast<u32>(TextureFilter::Trilinear));
    device->Clear(0, 0, 0);
    DrawTexture(texture, 0, 0, 16, 16);
    DrawTexture(texture, 100, 0, 356, 256);
    const Picture picture = ReadFrame("trilinear_single_level.bmp");
    EXPECT_TRUE(Near(picture.At(8, 8), {10, 200, 90}, 2));
    EXPECT_TRUE(Near(picture.At(200, 100), {10, 200, 90}, 2));
    texture->Release();
}

TEST_F(RenderSurfaces, MipChainsAreBoxFilteredLevelByLevel)
{
    Bitmap checker(64, 64, 24);
    for (i32 y = 0; y < 64; ++y) {
        for (i32 x = 0; x < 64; ++x) {
            const u8 value = ((x + y) % 2) == 0 ? 255 : 0;
            u8* const pixel = checker.Pixels() + y * checker.Pitch() + x * 3;
            pixel[0] = pixel[1] = pixel[2] = value;
        }
    }
    Texture* texture = nullptr;
    ASSERT_GE(device->CreateTexture(&texture, 64, 64, TextureFlags::MipChain), 0);
    // A full chain halves 64 down to 1: 64, 32, 16, 8, 4, 2, 1 makes 7 levels.
    EXPECT_EQ(static_cast<Dx8Texture*>(texture)->DeviceTexture()->GetLevelCount(), 7u);
    texture->Upload(checker);
    device->SetTextureMode(TextureModeKind::Filter, static_cast<u32>(TextureFilter::Trilinear));
    device->Clear(0, 0, 0);
    // Drawing 64 texels over 8 pixels selects level 3, which is 8 by 8.
    DrawTexture(texture, 0, 0, 8, 8);
    const Picture picture = ReadFrame("mip_chain.bmp");
    // Each 2 by 2 block holds two 255s and two 0s, so its average is 510 / 4 = 127.5; the top
    // level alone would give black or white.
    EXPECT_TRUE(Near(picture.At(4, 4), {127, 127, 127}, 2));
    texture->Release();
}

TEST_F(RenderSurfaces, ARenderTargetIsDrawnIntoAndThenSampled)
{
    Texture* texture = nullptr;
    ASSERT_GE(device->CreateTexture(&texture, 128, 128, TextureFlags::RenderTarget), 0);
    RenderTarget* target = nullptr;
    device->CreateRenderTarget(&target, texture);
    ASSERT_NE(target, nullptr);

    ASSERT_TRUE(target->Begin());
    Matrix4 projection;
    // The target is 128 pixels wide, so it needs its own projection for FillRect to keep working
    // in pixels.
    MatrixOrthoOffCenter(projection, 0, 0, 128, 128, -1, 1);
    device->SetTransform(TransformKind::Projection, &projection);
    device->Clear(0, 1, 0);
    FillRect(0, 0, 64, 64, PackArgb(255, 0, 0, 255));
    target->End();
    // Puts back the window's projection and viewport, which the drawing below depends on.
    StartUpStates();

    device->Clear(0, 0, 0);
    DrawTexture(texture, 200, 200, 328, 328);
    const Picture picture = ReadFrame("render_target.bmp");
    EXPECT_TRUE(Near(picture.At(210, 210), {255, 0, 0}, 0));
    // The texture lands at 200, so x = 263 is texel 63, the last red column, and x = 264 is texel
    // 64, the first green one.
    EXPECT_TRUE(Near(picture.At(263, 263), {255, 0, 0}, 0));
    EXPECT_TRUE(Near(picture.At(264, 210), {0, 255, 0}, 0));
    EXPECT_TRUE(Near(picture.At(210, 300), {0, 255, 0}, 0));
    EXPECT_TRUE(Near(picture.At(199, 210), {0, 0, 0}, 0));
    target->Release();
    texture->Release();
}

TEST_F(RenderSurfaces, TexturesConvertIntoEachChosenFormat)
{
    struct Case {
        u32 flags;
        Rgb expected;
        int tolerance;
    };
    // Colour (0x56, 0x34, 0x12); 16-bit formats keep the top bits of each channel.
    const Case cases[] = {
        {0, {0x56, 0x34, 0x12}, 0},
        {TextureFlags::Alpha, {0x56, 0x34, 0x12}, 0},
        {TextureFlags::Prefer16, {0x52, 0x34, 0x10}, 2},
        {TextureFlags::Alpha | TextureFlags::Prefer16, {0x55, 0x33, 0x11}, 2},
    };
    device->Clear(0, 0, 0);
    int cell = 0;
    for (const Case& testCase : cases) {
        Texture* texture = nullptr;
        ASSERT_GE(device->CreateTexture(&texture, 16, 16, testCase.flags), 0);
        texture->Upload(SolidBitmap(16, 16, 0x56, 0x34, 0x12));
        DrawTexture(texture, static_cast<f32>(cell * 20), 0, static_cast<f32>(cell * 20 + 16), 16);
        texture->Release();
        ++cell;
    }
    const Picture picture = ReadFrame("texture_formats.bmp");
    cell = 0;
    for (const Case& testCase : cases) {
        EXPECT_TRUE(Near(picture.At(cell * 20 + 8, 8), testCase.expected, testCase.tolerance))
            << "flags " << testCase.flags;
        ++cell;
    }
}

TEST_F(RenderSurfaces, CopyFromBitmapFillsTilesFromAFrameWindow)
{
    Bitmap frameBitmap;
    ASSERT_TRUE(frameBitmap.Create24(32, 16));
    for (i32 y = 0; y < 16; ++y) {
        for (i32 x = 0; x < 32; ++x) {
            u8* const pixel = frameBitmap.Pixels() + y * frameBitmap.Pitch() + x * 3;
            // Red encodes the column and green the row, so a pixel's colour tells which source
            // position it came from; the largest values, 248 and 240, still fit a byte.
            pixel[0] = 0;
            pixel[1] = static_cast<u8>(y * 16);
            pixel[2] = static_cast<u8>(x * 8);
        }
    }
    Texture* tile = nullptr;
    ASSERT_GE(device->CreateTexture(&tile, 16, 16, TextureFlags::Prefer16), 0);
    // The tile takes the 16 by 16 window that starts at column 16, the right half of the frame.
    tile->CopyFromBitmap(16, 0, frameBitmap, false);
    device->Clear(0, 0, 0);
    DrawTexture(tile, 0, 0, 16, 16);
    const Picture picture = ReadFrame("copy_from_bitmap.bmp");
    EXPECT_TRUE(Near(picture.At(0, 0), {16 * 8, 0, 0}, 8));
    // Tile pixel (8, 8) is frame pixel (24, 8), so red is 192 and green 128; the tolerance of 8
    // covers the bits lost in a 16-bit format.
    EXPECT_TRUE(Near(picture.At(8, 8), {24 * 8, 128, 0}, 8));
    tile->Release();
}

} // namespace
