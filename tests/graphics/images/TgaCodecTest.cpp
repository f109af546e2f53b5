/*
 * Decodes small TGA files put together by hand, raw and run-length coded, and checks where the
 * stored pixels land and which files are refused. StoredPixel gives a pixel recognizable bytes,
 * PixelData strings six of them together, with packet headers where the type needs them, and
 * TgaFile puts the header in front. The file stores the bottom row first while the bitmap is
 * addressed from the top, so the tests turn rows around when comparing.
 */
#include "graphics/TgaCodec.h"

#include "tests/graphics/images/ImageFixtures.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using namespace image_test;

// The stored bytes of pixel n in file order (bottom row first).
Bytes StoredPixel(const i32 n, const i32 bytesPerPixel)
{
    Bytes pixel;
    for (i32 channel = 0; channel < bytesPerPixel; ++channel) {
        // Pixel 2 of 3 bytes is 32, 33, 34. With pixels up to 5 and channels up to 3 the largest
        // value is 83, so it fits a byte and no two pixels share a value.
        pixel.push_back(static_cast<u8>(16 * n + channel));
    }
    return pixel;
}

void Append(Bytes& out, const Bytes& more)
{
    out.insert(out.end(), more.begin(), more.end());
}

// Raw data, or one raw packet per pixel, for a 3 x 2 picture.
Bytes PixelData(const u8 type, const i32 bytesPerPixel)
{
    Bytes data;
    for (i32 n = 0; n < 6; ++n) {
        if (type == 10) {
            // A packet header with its top bit clear announces raw pixels, and its low 7 bits hold
            // the count less one, so 0 stands for one pixel.
            data.push_back(0);
        }
        Append(data, StoredPixel(n, bytesPerPixel));
    }
    return data;
}

struct TgaCase {
    u8 type;
    u8 bpp;
};

// Names the case in test listings, instead of its raw bytes.
[[maybe_unused]] void PrintTo(const TgaCase& testCase, std::ostream* os)
{
    *os << "type=" << static_cast<int>(testCase.type) << " bpp=" << static_cast<int>(testCase.bpp);
}

class TgaDecodeTest : public testing::TestWithParam<TgaCase> {};

TEST_P(TgaDecodeTest, TheFirstStoredRowIsTheBottomRow)
{
    const TgaCase tga = GetParam();
    const i32 bytesPerPixel = tga.bpp / 8;
    Bitmap out;
    ASSERT_TRUE(TgaCodec().Decode(BufferOf(TgaFile(tga.type, tga.bpp, 3, 2, PixelData(tga.type, bytesPerPixel))), out));
    EXPECT_EQ(out.Width(), 3);
    EXPECT_EQ(out.Height(), 2);
    EXPECT_EQ(out.Bpp(), tga.bpp);
    for (i32 n = 0; n < 6; ++n) {
        // Pixel 4 is at x 4 % 3 = 1, y 1 - 4 / 3 = 0: the second stored row is the top row of the
        // bitmap.
        const u8* pixel = PixelAt(out, n % 3, 1 - n / 3);
        EXPECT_EQ(Bytes(pixel, pixel + bytesPerPixel), StoredPixel(n, bytesPerPixel)) << "pixel " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Types, TgaDecodeTest,
                         testing::Values(TgaCase{2, 24}, TgaCase{2, 32}, TgaCase{10, 24}, TgaCase{10, 32}));

TEST(TgaCodec, ARunCrossingARowEndFillsTheNextRowUp)
{
    Bytes data = {0x00};
    Append(data, StoredPixel(0, 3));
    // The set top bit makes this a run, and 0x83 is 3 + 1 = 4 equal pixels. After the single raw
    // pixel it fills the last two of the bottom row and the first two of the row above, and one
    // more raw pixel makes six.
    data.push_back(0x83);
    Append(data, StoredPixel(1, 3));
    data.push_back(0x00);
    Append(data, StoredPixel(2, 3));
    Bitmap out;
    ASSERT_TRUE(TgaCodec().Decode(BufferOf(TgaFile(10, 24, 3, 2, data)), out));
    const Bytes expected[2][3] = {{StoredPixel(1, 3), StoredPixel(1, 3), StoredPixel(2, 3)},
                                  {StoredPixel(0, 3), StoredPixel(1, 3), StoredPixel(1, 3)}};
    for (i32 y = 0; y < 2; ++y) {
        for (i32 x = 0; x < 3; ++x) {
            EXPECT_EQ(Bytes(PixelAt(out, x, y), PixelAt(out, x, y) + 3), expected[y][x]) << x << ", " << y;
        }
    }
}

TEST(TgaCodec, ARunPastThePictureEndsAtItsLastPixel)
{
    // 0xFF is a run of 128 pixels for a picture of only 4. The surplus is dropped and the decode
    // still succeeds.
    Bytes data = {0xFF};
    Append(data, StoredPixel(3, 4));
    Bitmap out;
    ASSERT_TRUE(TgaCodec().Decode(BufferOf(TgaFile(10, 32, 2, 2, data)), out));
    // Right end of the top row, which is the last pixel in file order.
    EXPECT_EQ(Bytes(PixelAt(out, 1, 0), PixelAt(out, 1, 0) + 4), StoredPixel(3, 4));
}

struct RefusedCase {
    const char* name;
    Bytes file;
};

// Names the case in test listings, instead of its raw bytes.
[[maybe_unused]] void PrintTo(const RefusedCase& testCase, std::ostream* os)
{
    *os << testCase.name;
}

class TgaRefusedTest : public testing::TestWithParam<RefusedCase> {};

TEST_P(TgaRefusedTest, DecodesNothing)
{
    Bitmap out;
    EXPECT_FALSE(TgaCodec().Decode(BufferOf(GetParam().file), out));
    EXPECT_FALSE(out.HasPixels());
}

// Works on its own copy. The argument must not be empty, as pop_back on an empty vector is
// undefined.
Bytes WithoutLast(Bytes bytes)
{
    bytes.pop_back();
    return bytes;
}

// A TGA header has 18 bytes, so 17 are one too few. The huge raw picture declares 16384 * 16384 *
// 4 bytes, a gibibyte, over 24 bytes of data. In the last case 0x81 is a run of 2 and 0x80 a run
// of 1, which fill 3 of the 6 pixels before the data ends.
INSTANTIATE_TEST_SUITE_P(
    Files, TgaRefusedTest,
    testing::Values(RefusedCase{"ShortHeader", Bytes(17, 0)},
                    RefusedCase{"ColourMapped", TgaFile(2, 24, 3, 2, PixelData(2, 3), 1)},
                    RefusedCase{"GreyType", TgaFile(3, 24, 3, 2, PixelData(2, 3))},
                    RefusedCase{"SixteenBits", TgaFile(2, 16, 3, 2, PixelData(2, 2))},
                    RefusedCase{"NoWidth", TgaFile(2, 24, 0, 2, PixelData(2, 3))},
                    RefusedCase{"RawDataShort", WithoutLast(TgaFile(2, 24, 3, 2, PixelData(2, 3)))},
                    RefusedCase{"HugeRawPictureOfFewBytes", TgaFile(2, 32, 16384, 16384, PixelData(2, 4))},
                    RefusedCase{"RawPacketPastTheData", WithoutLast(TgaFile(10, 24, 3, 2, PixelData(10, 3)))},
                    RefusedCase{"PacketsEndBeforeThePicture",
                                TgaFile(10, 24, 3, 2, Bytes{0x81, 1, 2, 3, 0x80, 1, 2, 3})}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST(TgaCodec, HasNoEncoderAndNoQuality)
{
    TgaCodec codec;
    DataBuffer out;
    EXPECT_FALSE(codec.Encode(out, Bitmap(2, 2, 24)));
    EXPECT_FALSE(codec.SetQuality(50));
}

}  // namespace
