/*
 * Checks the JPEG codec in memory: the size and closeness of a round trip, the effect of the
 * quality setting, output larger than the first buffer, and the refusal of unusable input. Coding
 * loses detail, so pictures are compared by their largest channel difference instead of byte by
 * byte. The size tests encode a small picture and then change only the size its header declares,
 * so that the header and the coded data disagree on purpose.
 */
#include "graphics/JpegCodec.h"

#include "tests/graphics/images/ImageFixtures.h"
#include "tools/common/JpegDeclaredSize.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

namespace {

using namespace image_test;

// Returns the worst difference over blue, green and red. It walks the size of a, so b must be at
// least as large; callers check the decoded size first.
i32 LargestDifference(const Bitmap& a, const Bitmap& b)
{
    i32 largest = 0;
    for (i32 y = 0; y < a.Height(); ++y) {
        for (i32 x = 0; x < a.Width(); ++x) {
            for (i32 channel = 0; channel < 3; ++channel) {
                largest = std::max(largest, std::abs(PixelAt(a, x, y)[channel] - PixelAt(b, x, y)[channel]));
            }
        }
    }
    return largest;
}

TEST(JpegCodec, RoundTripGivesAPaddedPictureOfTheSameSize)
{
    const Bitmap source = GradientBitmap(37, 23);
    const JpegCodec codec;
    DataBuffer encoded;
    ASSERT_TRUE(codec.Encode(encoded, source));
    Bitmap decoded;
    ASSERT_TRUE(codec.Decode(encoded, decoded));
    EXPECT_EQ(decoded.Width(), 37);
    EXPECT_EQ(decoded.Height(), 23);
    EXPECT_EQ(decoded.Bpp(), 24);
    // 37 pixels take 111 bytes, rounded up to a multiple of 4.
    EXPECT_EQ(decoded.Pitch(), 112);
    EXPECT_LE(LargestDifference(source, decoded), 8);
}

TEST(JpegCodec, QualityReachesTheEncoder)
{
    const Bitmap source = GradientBitmap(64, 64);
    JpegCodec codec;
    EXPECT_EQ(codec.Quality(), 100);
    const Bytes best = EncodeJpeg(source, 100);
    EXPECT_TRUE(codec.SetQuality(10));
    DataBuffer rough;
    ASSERT_TRUE(codec.Encode(rough, source));
    // Quality 10 must give less than half the bytes of quality 100, a gap that shows the setting
    // was used.
    EXPECT_LT(rough.Size() * 2, best.size());
}

// Black or full intensity at random: the largest coefficients JPEG can get.
u8 Extreme(std::mt19937& generator)
{
    return (generator() & 1) != 0 ? 255 : 0;
}

// A thin noisy tile (a picture 2 rows taller than a tile row) encodes larger than 1.5 pictures.
TEST(JpegCodec, ANoisyPictureOutgrowsTheFirstBuffer)
{
    // The fixed seed gives the same noise at every run, so the encoded size does not vary between
    // runs.
    std::mt19937 generator(7);
    const Bitmap noise = MakeBitmap(512, 2, 24, [&generator](i32, i32) {
        // Braces evaluate their values from left to right, so the three draws reach the channels
        // in a fixed order.
        return Pixel{Extreme(generator), Extreme(generator), Extreme(generator), 255};
    });
    const JpegCodec codec;
    DataBuffer encoded;
    ASSERT_TRUE(codec.Encode(encoded, noise));
    // Rows are 512 * 3 = 1536 bytes, so two rows make 3072 and the first buffer 4608. Encoding has
    // to go beyond that and still give a complete file.
    EXPECT_GT(encoded.Size(), JpegFirstBufferSize(noise.Pitch(), noise.Height()));
    Bitmap decoded;
    EXPECT_TRUE(codec.Decode(encoded, decoded));
}

TEST(JpegCodec, TheFirstBufferIsOneAndAHalfPicturesAndAtLeast3072Bytes)
{
    // One and a half times 320 is only 480, so the minimum applies. The next case is above it:
    // 2400 * 600 * 3 / 2 = 2160000.
    EXPECT_EQ(JpegFirstBufferSize(32, 10), 3072u);
    EXPECT_EQ(JpegFirstBufferSize(2400, 600), 2160000u);
}

TEST(JpegCodec, OnlyPictures24BitEncode)
{
    const JpegCodec codec;
    DataBuffer encoded;
    EXPECT_FALSE(codec.Encode(encoded, Bitmap(8, 8, 32)));
    // A bitmap without pixels is refused as well.
    EXPECT_FALSE(codec.Encode(encoded, Bitmap()));
}

TEST(JpegCodec, BytesThatAreNotAJpegDecodeToNothing)
{
    const JpegCodec codec;
    Bitmap decoded;
    EXPECT_FALSE(codec.Decode(BufferOf({'n', 'o', 't', ' ', 'j', 'p', 'e', 'g'}), decoded));
    EXPECT_FALSE(codec.Decode(DataBuffer(), decoded));
    EXPECT_FALSE(decoded.HasPixels());
}

TEST(JpegCodec, APictureIsRefusedWhenItsBytesCannotCodeItsDeclaredSize)
{
    Bytes small = EncodeJpeg(GradientBitmap(8, 8));
    // The bytes still code 8 x 8 pixels, far too few for the 256 million now declared.
    ASSERT_TRUE(SetDeclaredJpegSize(small, 16000, 16000));
    const JpegCodec codec;
    Bitmap decoded;
    EXPECT_FALSE(codec.Decode(BufferOf(small), decoded));
    EXPECT_FALSE(decoded.HasPixels());

    // The opposite case: a flat picture needs very few bytes for its size, and the check on
    // declared sizes must still let it through.
    const Bytes plain = EncodeJpeg(SolidBitmap(1024, 1024, Pixel{40, 80, 120}), 50);
    ASSERT_TRUE(codec.Decode(BufferOf(plain), decoded)) << "a flat picture of " << plain.size() << " bytes";
    EXPECT_EQ(decoded.Width(), 1024);
}

// A size to write into the header, and whether Decode should accept it under the limit.
struct LimitCase {
    const char* name;
    u16 declaredWidth;
    u16 declaredHeight;
    bool decodes;
};

class JpegSizeLimitTest : public testing::TestWithParam<LimitCase> {};

// The limit is 64 x 32; the coded data is always an 8 x 8 picture.
TEST_P(JpegSizeLimitTest, RefusesBeforeDecodingWhatPassesTheLimit)
{
    const LimitCase& limitCase = GetParam();
    Bytes jpeg = EncodeJpeg(GradientBitmap(8, 8));
    ASSERT_TRUE(SetDeclaredJpegSize(jpeg, limitCase.declaredWidth, limitCase.declaredHeight));
    JpegCodec codec;
    codec.LimitSize(64, 32);
    Bitmap decoded;
    // The limit itself is allowed. The Exact case also shows that coded data for only 8 x 8 pixels
    // does not stop a 64 x 32 picture from decoding.
    EXPECT_EQ(codec.Decode(BufferOf(jpeg), decoded), limitCase.decodes);
    if (!limitCase.decodes) {
        EXPECT_FALSE(decoded.HasPixels());
    }
}

// OneWider and OneTaller pass the limit by a single pixel in one direction, to catch a comparison
// that is off by one.
INSTANTIATE_TEST_SUITE_P(Sizes, JpegSizeLimitTest,
    testing::Values(LimitCase{"Smaller", 8, 8, true}, LimitCase{"Exact", 64, 32, true},
                    LimitCase{"OneWider", 65, 32, false}, LimitCase{"OneTaller", 64, 33, false},
                    LimitCase{"Huge", 16000, 16000, false}),
    [](const testing::TestParamInfo<LimitCase>& info) { return info.param.name; });

}  // namespace
