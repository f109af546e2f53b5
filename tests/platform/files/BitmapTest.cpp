/*
 * Pins down how a bitmap lays out its rows, and when its pixel block is kept, replaced or dropped.
 * Create pads each row to four bytes while Create24 packs them, so pixels are addressed through
 * Pitch rather than the width. Two parameterized suites run one body over a table of sizes, and
 * the plain tests cover reuse of the block and alpha taken from a second picture.
 */
#include "platform/Bitmap.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct PitchCase {
    i32 width;
    i32 height;
    i32 bpp;
    i32 pitch;
};

// Names the case in test listings, instead of its raw bytes.
[[maybe_unused]] void PrintTo(const PitchCase& testCase, std::ostream* os)
{
    *os << "width=" << testCase.width << " height=" << testCase.height << " bpp=" << testCase.bpp
        << " pitch=" << testCase.pitch;
}

class BitmapPitchTest : public testing::TestWithParam<PitchCase> {};

// Five 24-bit pixels take 15 bytes and are padded to 16; 16383 of them take 49149 and become
// 49152. Rows of 32-bit pixels are multiples of four already.
TEST_P(BitmapPitchTest, RowsArePaddedToFourBytes)
{
    const Bitmap bitmap(GetParam().width, GetParam().height, GetParam().bpp);
    ASSERT_TRUE(bitmap.HasPixels());
    EXPECT_EQ(bitmap.Pitch(), GetParam().pitch);
    EXPECT_EQ(bitmap.Width(), GetParam().width);
    EXPECT_EQ(bitmap.Height(), GetParam().height);
    EXPECT_EQ(bitmap.Bpp(), GetParam().bpp);
}

INSTANTIATE_TEST_SUITE_P(Cases, BitmapPitchTest, testing::Values(
    PitchCase{3, 2, 24, 12},
    PitchCase{3, 2, 32, 12},
    PitchCase{1, 1, 24, 4},
    PitchCase{4, 1, 24, 12},
    PitchCase{5, 1, 24, 16},
    PitchCase{16383, 1, 24, 49152},
    PitchCase{16384, 1, 32, 65536}));

struct RefusedCase {
    i32 width;
    i32 height;
    i32 bpp;
};

// Names the case in test listings, instead of its raw bytes.
[[maybe_unused]] void PrintTo(const RefusedCase& testCase, std::ostream* os)
{
    *os << "width=" << testCase.width << " height=" << testCase.height << " bpp=" << testCase.bpp;
}

class BitmapRefusedTest : public testing::TestWithParam<RefusedCase> {};

TEST_P(BitmapRefusedTest, LeavesNoPixels)
{
    // Starts with a valid picture, to show that a refused Create also drops the old pixels and
    // sizes.
    Bitmap bitmap(2, 2, 32);
    EXPECT_FALSE(bitmap.Create(GetParam().width, GetParam().height, GetParam().bpp));
    EXPECT_FALSE(bitmap.HasPixels());
    EXPECT_EQ(bitmap.Pitch(), 0);
    EXPECT_EQ(bitmap.Width(), 0);
}

// Zero and negative sides, one past the limit on either side, a byte count that would overflow 32
// bits, and a depth other than 24 or 32.
INSTANTIATE_TEST_SUITE_P(Cases, BitmapRefusedTest, testing::Values(
    RefusedCase{0, 4, 24},
    RefusedCase{4, 0, 32},
    RefusedCase{-3, 4, 24},
    RefusedCase{kMaxBitmapSide + 1, 1, 32},
    RefusedCase{1, kMaxBitmapSide + 1, 24},
    RefusedCase{0x7FFFFFFF, 0x7FFFFFFF, 32},
    RefusedCase{4, 4, 16}));

TEST(Bitmap, Create24HasUnpaddedRowsInARoomyBlock)
{
    Bitmap bitmap;
    ASSERT_TRUE(bitmap.Create24(5, 3));
    EXPECT_EQ(bitmap.Pitch(), 15);
    EXPECT_EQ(bitmap.Bpp(), 24);
    bitmap.Clear();
    // The last byte of the third row, index 44, shows that Clear reaches the end of the picture.
    EXPECT_EQ(bitmap.Pixels()[15 * 3 - 1], 0);
}

// The pitch is part of the layout. Six 24-bit pixels take 20 bytes a row from Create but 18 from
// Create24, so changing between the two lays the picture out anew although size and depth are
// equal.
TEST(Bitmap, AnUnchangedLayoutKeepsTheBlock)
{
    Bitmap bitmap(6, 4, 24);
    const u8* block = bitmap.Pixels();
    ASSERT_TRUE(bitmap.Create(6, 4, 24));
    EXPECT_EQ(bitmap.Pixels(), block);
    ASSERT_TRUE(bitmap.Create24(6, 4));
    EXPECT_EQ(bitmap.Pitch(), 18);
    const u8* unpadded = bitmap.Pixels();
    ASSERT_TRUE(bitmap.Create24(6, 4));
    EXPECT_EQ(bitmap.Pixels(), unpadded);
    ASSERT_TRUE(bitmap.Create(6, 4, 24));
    EXPECT_EQ(bitmap.Pitch(), 20);
}

TEST(Bitmap, AlphaFromAMaskWidensTo32Bits)
{
    Bitmap picture(3, 2, 24);
    Bitmap mask(3, 2, 24);
    for (i32 y = 0; y < 2; ++y) {
        for (i32 x = 0; x < 3; ++x) {
            u8* pixel = picture.Pixels() + y * picture.Pitch() + 3 * x;
            pixel[0] = static_cast<u8>(10 * x);
            pixel[1] = static_cast<u8>(20 + y);
            pixel[2] = 200;
            u8* maskPixel = mask.Pixels() + y * mask.Pitch() + 3 * x;
            maskPixel[0] = static_cast<u8>(100 * x);
            maskPixel[1] = static_cast<u8>(y);
            maskPixel[2] = 1;
        }
    }
    ASSERT_TRUE(picture.SetAlphaFromMask(mask));
    EXPECT_EQ(picture.Bpp(), 32);
    // The pitch was 12 before as well, with 9 bytes padded; now four-byte pixels fill the row.
    EXPECT_EQ(picture.Pitch(), 12);
    for (i32 y = 0; y < 2; ++y) {
        for (i32 x = 0; x < 3; ++x) {
            const u8* pixel = picture.Pixels() + y * picture.Pitch() + 4 * x;
            EXPECT_EQ(pixel[0], 10 * x);
            EXPECT_EQ(pixel[1], 20 + y);
            EXPECT_EQ(pixel[2], 200);
            // Alpha is the mean of the three mask bytes, rounded down: at x 2, y 1 it is (200 + 1
            // + 1) / 3 = 67.
            EXPECT_EQ(pixel[3], (100 * x + y + 1) / 3);
        }
    }
}

// A mask must have pixels, the picture's size and 24 bits. The last case turns it round: a good
// mask cannot give alpha to an empty picture.
TEST(Bitmap, AMaskOfAnotherSizeIsRefused)
{
    Bitmap picture(4, 4, 32);
    const Bitmap smaller(4, 3, 24);
    const Bitmap wide(4, 4, 32);
    const Bitmap none;
    EXPECT_FALSE(picture.SetAlphaFromMask(smaller));
    EXPECT_FALSE(picture.SetAlphaFromMask(wide));
    EXPECT_FALSE(picture.SetAlphaFromMask(none));
    Bitmap empty;
    EXPECT_FALSE(empty.SetAlphaFromMask(Bitmap(1, 1, 24)));
}

}  // namespace
