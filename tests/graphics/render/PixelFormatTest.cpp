/*
 * Checks the conversions between bitmaps, whose pixels lie in memory as blue, green, red and
 * sometimes alpha, and packed texels in several formats. Most tests fill a small Bitmap, let a
 * converter write into a Texels buffer and read the texels back as integers. That buffer starts
 * out full of 0xEE, so bytes a converter must not touch can be recognised afterwards. The last
 * tests go the other way and turn screen pixels into a 24-bit bitmap.
 */
#include "graphics/PixelFormat.h"
#include "platform/Bitmap.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Takes the channels in memory order, blue first. Alpha is stored only at 32 bits, because at 24
// bits a fourth byte would land in the next pixel or beyond the row's pixels.
void SetPixel(Bitmap& bitmap, const int x, const int y, const u8 b, const u8 g, const u8 r, const u8 a = 0)
{
    u8* const pixel = bitmap.Pixels() + y * bitmap.Pitch() + x * (bitmap.Bpp() / 8);
    pixel[0] = b;
    pixel[1] = g;
    pixel[2] = r;
    if (bitmap.Bpp() == 32) {
        pixel[3] = a;
    }
}

// Texels of w x h with a fixed pitch, filled with a sentinel byte.
struct Texels {
    // The parameter named bytes hides the member, so rect has to reach the vector through this.
    // The rect keeps a raw pointer into that vector, so a copied Texels would still point at the
    // storage of the one it was copied from.
    Texels(const int w, const int h, const int bytes)
        : bytesPerPixel(bytes)
        , bytes(static_cast<std::size_t>(w * h * bytes), 0xEE)
        , rect{this->bytes.data(), w * bytes, w, h}
    {
    }

    // Joins the bytes with the lowest address as the lowest bits, whatever the byte order of the
    // machine: 0x12, 0x34, 0x56 reads as 0x563412.
    u32 At(const int x, const int y) const
    {
        u32 texel = 0;
        for (int i = 0; i < bytesPerPixel; ++i) {
            texel |= static_cast<u32>(bytes[static_cast<std::size_t>(y * rect.pitch + x * bytesPerPixel + i)]) << (8 * i);
        }
        return texel;
    }

    int bytesPerPixel;
    // Must be declared before rect, since members are initialised in order of declaration and rect
    // takes its pointer from here.
    std::vector<u8> bytes;
    TexelRect rect;
};

// Each channel loses its low bits and moves to its place. For R5G6B5, 0x56 >> 3 = 10, 0x34 >> 2 =
// 13 and 0x12 >> 3 = 2, and 10 << 11 | 13 << 5 | 2 = 0x51A2. Formats with an X leave the alpha
// bits at zero, which is why X1R5G5B5 and A1R5G5B5 differ by exactly 0x8000.
TEST(PixelFormat, PacksEachFormatWithItsShiftsAndMasks)
{
    struct Case {
        TexelFormat format;
        int bytes;
        u32 texel;
    };
    // red 0x56, green 0x34, blue 0x12, alpha 0x80
    const Case cases[] = {
        {TexelFormat::R8G8B8, 3, 0x563412},
        {TexelFormat::A8R8G8B8, 4, 0x80563412},
        {TexelFormat::X8R8G8B8, 4, 0x00563412},
        {TexelFormat::R5G6B5, 2, 0x51A2},
        {TexelFormat::X1R5G5B5, 2, 0x28C2},
        {TexelFormat::A1R5G5B5, 2, 0xA8C2},
        {TexelFormat::A4R4G4B4, 2, 0x8531},
        {TexelFormat::X4R4G4B4, 2, 0x0531},
    };
    for (const Case& testCase : cases) {
        const PixelFormat format = PixelFormatOf(testCase.format);
        EXPECT_EQ(format.bytesPerPixel, testCase.bytes) << static_cast<int>(testCase.format);
        EXPECT_EQ(format.Pack(0x56, 0x34, 0x12, 0x80), testCase.texel) << static_cast<int>(testCase.format);
    }
}

TEST(PixelFormat, ChannelShiftsFollowTheMask)
{
    struct Case {
        u32 mask;
        int rightShift;
        int leftShift;
    };
    // The right shift is 8 minus the number of mask bits and the left shift is the position of the
    // lowest one. 0x7E0 has six bits starting at bit 5, so it gives 2 and 5. An empty mask gives 8
    // and 0.
    const Case cases[] = {{0xFF0000, 0, 16}, {0x7E0, 2, 5}, {0x8000, 7, 15}, {0xF000, 4, 12}, {0, 8, 0}};
    for (const Case& testCase : cases) {
        const ChannelShift shift = ChannelShift::FromMask(testCase.mask);
        EXPECT_EQ(shift.rightShift, testCase.rightShift) << testCase.mask;
        EXPECT_EQ(shift.leftShift, testCase.leftShift) << testCase.mask;
    }
    // A right shift of 8 pushes out the whole byte, so a format without some channel needs no
    // special case when packing.
    EXPECT_EQ(ChannelShift::FromMask(0).Place(255), 0u);
}

TEST(PixelFormat, TwentyFourBitSourcesGiveFullAlpha)
{
    Bitmap bitmap(2, 2, 24);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) {
            SetPixel(bitmap, x, y, static_cast<u8>(x * 100), static_cast<u8>(y * 100), 7);
        }
    }
    Texels texels(2, 2, 2);
    ConvertPixels(bitmap, PixelFormatOf(TexelFormat::A4R4G4B4), texels.rect);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) {
            // The top four bits of the texel are its alpha. A 24-bit source has none to offer, so
            // it must count as 255, which packs to 0xF.
            EXPECT_EQ(texels.At(x, y) >> 12, 0xFu) << x << "," << y;
        }
    }
}

TEST(PixelFormat, ThirtyTwoBitSourcesKeepAlphaAndThreeByteTexelsStayInTheirBytes)
{
    Bitmap bitmap(2, 1, 32);
    SetPixel(bitmap, 0, 0, 0x12, 0x34, 0x56, 0x9A);
    SetPixel(bitmap, 1, 0, 0x01, 0x02, 0x03, 0x04);
    Texels wide(2, 1, 4);
    ConvertPixels(bitmap, PixelFormatOf(TexelFormat::A8R8G8B8), wide.rect);
    EXPECT_EQ(wide.At(0, 0), 0x9A563412u);
    EXPECT_EQ(wide.At(1, 0), 0x04030201u);

    // Storage for three texels, of which only two are offered to the converter. The second texel
    // takes bytes 3 to 5, so writing it as four bytes would spoil byte 6, the start of the third,
    // which must still hold 0xEE.
    Texels packed(3, 1, 3);
    TexelRect twoTexels = packed.rect;
    twoTexels.width = 2;
    ConvertPixels(bitmap, PixelFormatOf(TexelFormat::R8G8B8), twoTexels);
    EXPECT_EQ(packed.At(0, 0), 0x563412u);
    EXPECT_EQ(packed.At(1, 0), 0x030201u);
    EXPECT_EQ(packed.At(2, 0), 0xEEEEEEu);
}

// Every format from both source depths, through rows of odd widths and padded pitches, gives
// each texel its packed pixel and leaves the padding alone.
TEST(PixelFormat, EveryFormatGivesEachTexelItsPackedPixel)
{
    const TexelFormat formats[] = {TexelFormat::R8G8B8, TexelFormat::A8R8G8B8, TexelFormat::X8R8G8B8,
        TexelFormat::R5G6B5, TexelFormat::X1R5G5B5, TexelFormat::A1R5G5B5, TexelFormat::A4R4G4B4,
        TexelFormat::X4R4G4B4};
    constexpr int kWidth = 37;
    constexpr int kHeight = 5;
    for (const int depth : {24, 32}) {
        Bitmap bitmap(kWidth, kHeight, depth);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                // The factors differ per channel, so swapped channels or rows show up. The casts
                // wrap at 256: blue at x 36, y 4 is 256 and is stored as 0.
                SetPixel(bitmap, x, y, static_cast<u8>(x * 7 + y), static_cast<u8>(x * 13 + 5 * y),
                    static_cast<u8>(255 - x * 3), static_cast<u8>(x * 11 + y * 17));
            }
        }
        for (const TexelFormat texelFormat : formats) {
            const PixelFormat format = PixelFormatOf(texelFormat);
            // Three spare texels per row make the pitch larger than the converted width, so a
            // converter that ignores the pitch would drift from the second row on.
            Texels texels(kWidth + 3, kHeight, format.bytesPerPixel);
            TexelRect inside = texels.rect;
            inside.width = kWidth;
            ConvertPixels(bitmap, format, inside);
            for (int y = 0; y < kHeight; ++y) {
                for (int x = 0; x < kWidth; ++x) {
                    const u8* const pixel = bitmap.Pixels() + y * bitmap.Pitch() + x * (depth / 8);
                    // The source is read back as blue, green, red, while Pack takes red, green,
                    // blue. A 24-bit source stands for an alpha of 255.
                    const u32 expected = format.Pack(pixel[2], pixel[1], pixel[0], depth == 32 ? pixel[3] : 255);
                    // Four-byte texels are handled apart because shifting a 32-bit value by 32 is
                    // undefined. Two bytes give (1 << 16) - 1 = 0xFFFF.
                    const u32 fullMask = format.bytesPerPixel == 4 ? 0xFFFFFFFFu : (1u << (8 * format.bytesPerPixel)) - 1;
                    ASSERT_EQ(texels.At(x, y), expected & fullMask)
                        << "format " << static_cast<int>(texelFormat) << ", depth " << depth << " at " << x << "," << y;
                }
                for (int x = kWidth; x < kWidth + 3; ++x) {
                    // The sentinel cut to the size of a texel: two bytes shift by 16 and leave
                    // 0xEEEE, three shift by 8 and leave 0xEEEEEE.
                    const u32 untouched = format.bytesPerPixel == 4 ? 0xEEEEEEEEu
                                                                    : 0xEEEEEEEEu >> (8 * (4 - format.bytesPerPixel));
                    EXPECT_EQ(texels.At(x, y), untouched) << static_cast<int>(texelFormat) << ", depth " << depth;
                }
            }
        }
    }
}

TEST(PixelFormat, ABitmapSmallerThanTheTextureFillsOnlyWhatItCovers)
{
    Bitmap bitmap(2, 1, 24);
    SetPixel(bitmap, 0, 0, 0xFF, 0, 0);
    SetPixel(bitmap, 1, 0, 0, 0xFF, 0);
    Texels texels(4, 3, 4);
    const PixelFormat format = PixelFormatOf(TexelFormat::X8R8G8B8);
    // The three converters run over the same texels in turn, so the checks see their combined
    // result. The two covered texels end up as plain blue and green, and the texels outside the 2
    // x 1 bitmap keep the sentinel through all three.
    ConvertPixels(bitmap, format, texels.rect);
    ConvertLuminanceAlpha(bitmap, format, texels.rect);
    ConvertReduced(bitmap, format, texels.rect);
    EXPECT_EQ(texels.At(0, 0), 0x0000FFu);
    EXPECT_EQ(texels.At(1, 0), 0x00FF00u);
    EXPECT_EQ(texels.At(2, 0), 0xEEEEEEEEu);
    EXPECT_EQ(texels.At(0, 1), 0xEEEEEEEEu);
}

TEST(PixelFormat, NothingIsConvertedFromAnUnusableBitmap)
{
    // A default-constructed bitmap has nothing to read, so every converter must return before it
    // writes a texel.
    Bitmap empty;
    Texels texels(2, 2, 4);
    const PixelFormat format = PixelFormatOf(TexelFormat::A8R8G8B8);
    ConvertPixels(empty, format, texels.rect);
    ConvertReduced(empty, format, texels.rect);
    ConvertLuminanceAlpha(empty, format, texels.rect);
    CopyWindow(empty, 0, 0, false, format, texels.rect);
    for (const u8 byte : texels.bytes) {
        EXPECT_EQ(byte, 0xEE);
    }
}

TEST(PixelFormat, MipChainsHalveEachSideDownToOne)
{
    struct Case {
        int width;
        int height;
        int levels;
    };
    // Counts the full size as a level, and a side that has reached 1 stays there while the other
    // goes on halving: 8 x 2, 4 x 1, 2 x 1, 1 x 1 makes 4.
    const Case cases[] = {{4, 4, 3}, {1, 1, 1}, {512, 512, 10}, {8, 2, 4}, {1, 16, 5}, {1024, 1024, 11}};
    for (const Case& testCase : cases) {
        EXPECT_EQ(MipLevelCount(testCase.width, testCase.height), testCase.levels)
            << testCase.width << "x" << testCase.height;
    }
}

TEST(PixelFormat, ReducedLevelsAreTruncatedBlockMeans)
{
    Bitmap bitmap(4, 4, 32);
    int sum = 0;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            // Values run from 1 to 151, so they fit a byte, and each pixel differs from the
            // others.
            const u8 value = static_cast<u8>(10 * (y * 4 + x) + 1);
            SetPixel(bitmap, x, y, value, static_cast<u8>(255 - value), 0, static_cast<u8>(value / 2));
            sum += value;
        }
    }
    const PixelFormat format = PixelFormatOf(TexelFormat::A8R8G8B8);
    Texels half(2, 2, 4);
    ConvertReduced(bitmap, format, half.rect);
    // Top-left block: pixels 0, 1, 4, 5 -> 1, 11, 41, 51.
    const u32 blue = (1 + 11 + 41 + 51) / 4;
    const u32 green = (254 + 244 + 214 + 204) / 4;
    // The alphas are halves already truncated when stored, so 51 became 25. Their sum of 50
    // divided by 4 is 12.5 and must come out as 12, where rounding would give 13.
    const u32 alpha = (0 + 5 + 20 + 25) / 4;
    EXPECT_EQ(half.At(0, 0), (alpha << 24) | (green << 8) | blue);

    Texels single(1, 1, 4);
    // The whole bitmap now forms one 4 x 4 block, so blue is the mean of all 16 values: 1216 / 16
    // = 76.
    ConvertReduced(bitmap, format, single.rect);
    EXPECT_EQ(single.At(0, 0) & 0xFF, static_cast<u32>(sum / 16));
}

TEST(PixelFormat, LuminanceAlphaIsWhiteWithTheMeanAsAlpha)
{
    Bitmap bitmap(1, 1, 24);
    SetPixel(bitmap, 0, 0, 31, 20, 10);
    Texels texels(1, 1, 4);
    ConvertLuminanceAlpha(bitmap, PixelFormatOf(TexelFormat::A8R8G8B8), texels.rect);
    // (31 + 20 + 10) / 3 is 20.33, truncated to 20. It goes into alpha alone, while the colour is
    // white whatever the source was.
    EXPECT_EQ(texels.At(0, 0), (20u << 24) | 0xFFFFFFu);
}

TEST(PixelFormat, CopyWindowTakesEveryOtherRowAndKeepsTheFourthByte)
{
    Bitmap bitmap(3, 10, 24);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 3; ++x) {
            // Blue records the row and green the column, so each copied texel tells which pixel it
            // came from.
            SetPixel(bitmap, x, y, static_cast<u8>(y), static_cast<u8>(x), 0x77);
        }
    }
    Texels texels(2, 4, 4);
    CopyWindow(bitmap, 1, 1, true, PixelFormatOf(TexelFormat::X8R8G8B8), texels.rect);
    const int expectedRows[] = {1, 3, 5, 7};
    for (int row = 0; row < 4; ++row) {
        for (int x = 0; x < 2; ++x) {
            // The window starts at column 1, hence x + 1 in the green byte. The top byte still
            // holds the sentinel 0xEE, whereas ConvertPixels writes zero there for the same
            // format.
            EXPECT_EQ(texels.At(x, row), 0xEE770000u | (static_cast<u32>(x + 1) << 8) | static_cast<u32>(expectedRows[row]))
                << x << "," << row;
        }
    }
}

TEST(PixelFormat, CopyWindowReadsTheRowsOfAnInterlacedFrame)
{
    constexpr int kRows = 256;
    constexpr int kStart = 3;
    // Just tall enough for the window: the last row read is 3 + 2 * 255 = 513, the final row of a
    // bitmap 514 high.
    Bitmap bitmap(1, kStart + 2 * kRows - 1, 24);
    for (int y = 0; y < bitmap.Height(); ++y) {
        SetPixel(bitmap, 0, y, static_cast<u8>(y), static_cast<u8>(y >> 8), 0);
    }
    Texels texels(1, kRows, 2);
    CopyWindow(bitmap, 0, kStart, true, PixelFormatOf(TexelFormat::R5G6B5), texels.rect);
    const PixelFormat format = PixelFormatOf(TexelFormat::R5G6B5);
    for (int row = 0; row < kRows; ++row) {
        const int source = kStart + 2 * row;
        EXPECT_EQ(texels.At(0, row), format.Pack(0, static_cast<u8>(source >> 8), static_cast<u8>(source), 255)) << row;
    }
}

TEST(PixelFormat, CopyWindowStaysInsideTheBitmap)
{
    Bitmap bitmap(4, 3, 24);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            SetPixel(bitmap, x, y, 1, 2, 3);
        }
    }
    Texels texels(4, 4, 3);
    // From column 2 only two of the four columns exist. Taking every other row from 1, the next
    // would be 3, outside a height of 3, so just one row of two texels is written.
    CopyWindow(bitmap, 2, 1, true, PixelFormatOf(TexelFormat::R8G8B8), texels.rect);
    EXPECT_EQ(texels.At(0, 0), 0x030201u);
    EXPECT_EQ(texels.At(1, 0), 0x030201u);
    EXPECT_EQ(texels.At(2, 0), 0xEEEEEEu);
    EXPECT_EQ(texels.At(0, 1), 0xEEEEEEu);

    Texels untouched(2, 2, 3);
    // Column 4 is the first one past the bitmap and -1 the last one before it. A negative start
    // copies nothing at all, even though column 0 would fall inside the window.
    CopyWindow(bitmap, 4, 0, false, PixelFormatOf(TexelFormat::R8G8B8), untouched.rect);
    CopyWindow(bitmap, -1, 0, false, PixelFormatOf(TexelFormat::R8G8B8), untouched.rect);
    for (const u8 byte : untouched.bytes) {
        EXPECT_EQ(byte, 0xEE);
    }
}

TEST(PixelFormat, ScreenPixelsBecomeBlueGreenRed)
{
    struct Case {
        ScreenFormat format;
        std::vector<u8> pixel;
        u8 blue;
        u8 green;
        u8 red;
    };
    // Narrow channels are shifted up and their low bits stay zero: red 01010 becomes 10 << 3 =
    // 0x50, not 0x52 as it would if its top bits were repeated below. The pixel bytes are listed
    // low byte first.
    const Case cases[] = {
        {ScreenFormat::Xrgb8888, {0x12, 0x34, 0x56, 0x99}, 0x12, 0x34, 0x56},
        {ScreenFormat::Rgb888, {0x12, 0x34, 0x56}, 0x12, 0x34, 0x56},
        // 0x51A2: red 01010, green 001101, blue 00010
        {ScreenFormat::Rgb565, {0xA2, 0x51}, 0x10, 0x34, 0x50},
        // 0x28C2: red 01010, green 00110, blue 00010
        {ScreenFormat::Rgb555, {0xC2, 0x28}, 0x10, 0x30, 0x50},
    };
    for (const Case& testCase : cases) {
        Bitmap out;
        ASSERT_TRUE(ConvertScreenPixels(testCase.pixel.data(), static_cast<i32>(testCase.pixel.size()), 1, 1,
            testCase.format, out));
        EXPECT_EQ(out.Bpp(), 24);
        EXPECT_EQ(out.Pixels()[0], testCase.blue) << static_cast<int>(testCase.format);
        EXPECT_EQ(out.Pixels()[1], testCase.green) << static_cast<int>(testCase.format);
        EXPECT_EQ(out.Pixels()[2], testCase.red) << static_cast<int>(testCase.format);
    }
}

TEST(PixelFormat, AnUnconvertibleScreenLeavesNoPixels)
{
    const u8 pixel[4] = {1, 2, 3, 4};
    // Starts with pixels of its own, so the check below proves that a failed conversion drops them
    // and no old image is mistaken for the screen.
    Bitmap out(8, 8, 24);
    EXPECT_FALSE(ConvertScreenPixels(pixel, 4, 1, 1, ScreenFormat::Other, out));
    EXPECT_FALSE(out.HasPixels());
}

} // namespace
