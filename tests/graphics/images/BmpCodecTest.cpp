/*
 * Checks the BMP encoder and decoder at the level of single bytes. Small pictures are encoded,
 * header fields are read back at their offsets, and a round trip is compared row by row. The
 * refusal tests start from a valid encoded file, then overwrite one header field or cut off the
 * end, and expect Decode to fail. The encoder makes the input for the decoding tests, so a mistake
 * in it shows up there too.
 */
#include "graphics/BmpCodec.h"

#include "tests/graphics/images/ImageFixtures.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using namespace image_test;

// The channels depend on the position in different ways, so swapped rows, columns or channels
// change the bytes: (1, 0) gives 11, 20, 31 and (0, 1) gives 10, 21, 31.
Pixel Distinct(const i32 x, const i32 y)
{
    return Pixel{static_cast<u8>(10 + x), static_cast<u8>(20 + y), static_cast<u8>(30 + x + y), 255};
}

Bytes Encoded(const Bitmap& bitmap)
{
    DataBuffer out;
    EXPECT_TRUE(BmpCodec().Encode(out, bitmap));
    return BytesOf(out);
}

TEST(BmpCodec, A2By2PictureIsHeadersAndTwoPaddedRows)
{
    const Bytes file = Encoded(MakeBitmap(2, 2, 24, Distinct));
    // Two 24-bit pixels take 6 bytes, padded to 8, so the file is 54 bytes of headers and 2 * 8 of
    // rows.
    ASSERT_EQ(file.size(), 70u);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(LoadU32(&file[2]), 70u);
    EXPECT_EQ(LoadU32(&file[10]), 54u);
    EXPECT_EQ(LoadU32(&file[14]), 40u);
    EXPECT_EQ(LoadI32(&file[18]), 2);
    EXPECT_EQ(LoadI32(&file[22]), 2);
    EXPECT_EQ(LoadU16(&file[26]), 1);
    EXPECT_EQ(LoadU16(&file[28]), 24);
    EXPECT_EQ(LoadU32(&file[30]), 0u);
    EXPECT_EQ(LoadU32(&file[34]), 16u);
    // The bottom row comes first: (0, 1) then (1, 1), then two zero bytes.
    const Bytes bottomRow = {10, 21, 31, 11, 21, 32, 0, 0};
    EXPECT_EQ(Bytes(file.begin() + 54, file.begin() + 62), bottomRow);
}

TEST(BmpCodec, RowsOfAnUnpaddedPictureArePaddedWithZeroes)
{
    Bitmap unpadded;
    ASSERT_TRUE(unpadded.Create24(5, 2));
    std::fill(unpadded.Pixels(), unpadded.Pixels() + 4 * 5 * 2, u8{0xEE});
    const Bytes file = Encoded(unpadded);
    // Five pixels take 15 bytes, so each row in the file grows to 16.
    ASSERT_EQ(file.size(), 54u + 2 * 16);
    EXPECT_EQ(file[54 + 15], 0);
    EXPECT_EQ(file[54 + 14], 0xEE);
}

TEST(BmpCodec, A32BitPictureKeepsItsDepth)
{
    const Bytes file = Encoded(MakeBitmap(3, 2, 32, Distinct));
    // Three 4-byte pixels make 12 bytes, already a multiple of 4, so there is no padding to add.
    EXPECT_EQ(file.size(), 54u + 2 * 12);
    EXPECT_EQ(LoadU16(&file[28]), 32);
}

TEST(BmpCodec, ADecodedFileEqualsThePictureWritten)
{
    const Bitmap source = MakeBitmap(5, 3, 24, Distinct);
    Bitmap decoded;
    ASSERT_TRUE(BmpCodec().Decode(BufferOf(Encoded(source)), decoded));
    ASSERT_EQ(decoded.Width(), 5);
    ASSERT_EQ(decoded.Height(), 3);
    for (i32 y = 0; y < 3; ++y) {
        // PixelAt with x = 5 points just past the last pixel, so the compared range is the 15
        // pixel bytes and leaves the padding out.
        EXPECT_EQ(Bytes(PixelAt(decoded, 0, y), PixelAt(decoded, 5, y)),
                  Bytes(PixelAt(source, 0, y), PixelAt(source, 5, y)));
    }
}

// Bytes to write over a valid file, starting at the offset; they must fit inside it.
struct Mutation {
    const char* name;
    std::size_t offset;
    std::vector<u8> bytes;
};

// Names the case in test listings, instead of its raw bytes.
[[maybe_unused]] void PrintTo(const Mutation& testCase, std::ostream* os)
{
    *os << testCase.name;
}

class BmpRefusedTest : public testing::TestWithParam<Mutation> {};

TEST_P(BmpRefusedTest, DecodesNothing)
{
    Bytes file = Encoded(MakeBitmap(3, 2, 24, Distinct));
    const Mutation& mutation = GetParam();
    const auto at = file.begin() + static_cast<std::ptrdiff_t>(mutation.offset);
    std::copy(mutation.bytes.begin(), mutation.bytes.end(), at);
    Bitmap out;
    EXPECT_FALSE(BmpCodec().Decode(BufferOf(file), out));
    EXPECT_FALSE(out.HasPixels());
}

// Numbers are little-endian: the negative height is -2 and the large one 65536. An offset of 55
// leaves 23 bytes for 24 bytes of rows. Three 32-bit pixels also take 12 bytes a row, so that case
// still has the right file length.
INSTANTIATE_TEST_SUITE_P(
    Headers, BmpRefusedTest,
    testing::Values(Mutation{"Magic", 0, {'M', 'B'}}, Mutation{"TwoPlanes", 26, {2, 0}},
                    Mutation{"ThirtyTwoBits", 28, {32, 0}}, Mutation{"Compressed", 30, {1, 0, 0, 0}},
                    Mutation{"NegativeHeight", 22, {0xFE, 0xFF, 0xFF, 0xFF}}, Mutation{"NoWidth", 18, {0, 0, 0, 0}},
                    Mutation{"OffsetPastTheRows", 10, {55, 0, 0, 0}},
                    Mutation{"HeightPastTheFile", 22, {0, 0, 1, 0}}),
    [](const testing::TestParamInfo<Mutation>& info) { return std::string(info.param.name); });

TEST(BmpCodec, ATruncatedFileDecodesNothing)
{
    Bytes file = Encoded(MakeBitmap(3, 2, 24, Distinct));
    file.pop_back();
    Bitmap out;
    EXPECT_FALSE(BmpCodec().Decode(BufferOf(file), out));
    // One byte less than the 54 bytes of headers.
    EXPECT_FALSE(BmpCodec().Decode(BufferOf(Bytes(file.begin(), file.begin() + 53)), out));
}

}  // namespace
