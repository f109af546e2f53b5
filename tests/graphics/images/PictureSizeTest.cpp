/*
 * Feeds the JPEG, TGA and BMP codecs files whose headers declare very large pictures and checks
 * both the result and the message on stderr. A case holds a function that makes its file, a format
 * that CodecFor turns into a codec, and the outcome to expect. The parameterized test names the
 * picture, decodes with stderr captured, then either looks for the refusal text or samples the
 * decoded pixels. A separate test calls the size check directly, without a name.
 */
#include "graphics/PictureSize.h"

#include "graphics/BmpCodec.h"
#include "graphics/JpegCodec.h"
#include "graphics/TgaCodec.h"
#include "tests/graphics/images/ImageFixtures.h"
#include "tools/common/FlatPictures.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

namespace {

using namespace image_test;

enum class Format { Jpeg, Tga, Bmp };

// A BMP header of that size over no pixel rows: the size is all the codec looks at first.
Bytes BmpHeaderOnly(const i32 width, const i32 height)
{
    // The buffer holds headers and nothing after them, so it suits only a case that is refused on
    // its declared size.
    Bytes file(kBmpHeadersSize, 0);
    EXPECT_TRUE(WriteBmpHeaders(file.data(), width, height, 24));
    return file;
}

struct SizeCase {
    const char* name;
    Format format;
    // A plain function pointer, to which the captureless lambdas in the table convert. The file is
    // made when the test calls it, not when the table is registered.
    Bytes (*file)();
    bool decodes;
    // The size the refusal says.
    const char* said;
};

// Names the case in test listings, instead of its raw bytes.
[[maybe_unused]] void PrintTo(const SizeCase& testCase, std::ostream* os)
{
    *os << testCase.name;
}

std::unique_ptr<ImageCodec> CodecFor(const Format format)
{
    switch (format) {
    case Format::Jpeg:
        return std::make_unique<JpegCodec>();
    case Format::Tga:
        return std::make_unique<TgaCodec>();
    case Format::Bmp:
        // Leaving the switch here lets the return below serve Bmp as well as a value outside the
        // enumeration, so no path ends without a codec.
        break;
    }
    return std::make_unique<BmpCodec>();
}

class PictureSizeTest : public testing::TestWithParam<SizeCase> {};

// Small files of one colour that decode into large pictures: the codec refuses one past
// 8192 x 8192 pixels before allocating for it and names it; one at the bound, of any shape, decodes.
TEST_P(PictureSizeTest, ACodecRefusesAndNamesAPicturePastTheBound)
{
    const SizeCase& testCase = GetParam();
    const std::unique_ptr<ImageCodec> codec = CodecFor(testCase.format);
    codec->SetPictureName("system\\fx\\snow");
    Bitmap picture;
    testing::internal::CaptureStderr();
    const bool decoded = codec->Decode(BufferOf(testCase.file()), picture);
    // The capture ends before the first ASSERT, which may leave the test early and would otherwise
    // leave stderr redirected.
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_EQ(decoded, testCase.decodes);
    if (!testCase.decodes) {
        EXPECT_FALSE(picture.HasPixels());
        EXPECT_NE(said.find(std::string("caldrevin: the picture \"system\\fx\\snow\" declares ") + testCase.said),
                  std::string::npos)
            << said;
        return;
    }
    EXPECT_EQ(said, "");
    // The accepted shapes hold exactly the bound: 8192 * 8192 and 16384 * 4096 are both 67108864.
    EXPECT_EQ(static_cast<u64>(picture.Width()) * static_cast<u64>(picture.Height()), kMostPicturePixels);
    // First, middle and last column and row give nine samples, which reach the far ends without
    // walking 67 million pixels.
    const i32 xs[] = {0, picture.Width() / 2, picture.Width() - 1};
    const i32 ys[] = {0, picture.Height() / 2, picture.Height() - 1};
    for (const i32 y : ys) {
        for (const i32 x : xs) {
            EXPECT_EQ(PixelAt(picture, x, y)[0], testCase.format == Format::Jpeg ? 128 : 40) << x << ", " << y;
        }
    }
}

// The cases sit close to the bound on purpose: 8193 x 8192 is 67117056 pixels, just one column of
// 8192 too many.
INSTANTIATE_TEST_SUITE_P(
    Pictures, PictureSizeTest,
    testing::Values(
        SizeCase{"JpegOf8192By8192", Format::Jpeg, [] { return FlatGreyJpeg(8192, 8192); }, true, ""},
        SizeCase{"JpegOf16384By4096", Format::Jpeg, [] { return FlatGreyJpeg(16384, 4096); }, true, ""},
        SizeCase{"JpegOneColumnPast", Format::Jpeg, [] { return FlatGreyJpeg(8193, 8192); }, false, "8193 x 8192"},
        SizeCase{"JpegOf16384By16384", Format::Jpeg, [] { return FlatGreyJpeg(16384, 16384); }, false,
                 "16384 x 16384"},
        SizeCase{"RunLengthTgaOf8192By8192", Format::Tga, [] { return FlatRunLengthTga(8192, 8192, 32, 40, 80, 120); },
                 true, ""},
        SizeCase{"RunLengthTgaOneRowPast", Format::Tga, [] { return FlatRunLengthTga(8192, 8193, 24, 40, 80, 120); },
                 false, "8192 x 8193"},
        SizeCase{"RunLengthTgaOf16384By16384", Format::Tga,
                 [] { return FlatRunLengthTga(16384, 16384, 32, 40, 80, 120); }, false, "16384 x 16384"},
        SizeCase{"BmpOf16384By16384", Format::Bmp, [] { return BmpHeaderOnly(16384, 16384); }, false,
                 "16384 x 16384"}),
    [](const testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

TEST(PictureSize, APictureWithoutANameIsSaidAsAPicture)
{
    testing::internal::CaptureStderr();
    EXPECT_FALSE(PictureSizeFits(16384, 16384, nullptr));
    // The whole message is compared, while the codec cases look only for its beginning, so a
    // change of wording may need both places updated.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "caldrevin: a picture declares 16384 x 16384 pixels, more than the 67108864 (8192 x 8192) a picture "
              "may hold; not read\n");
}

}  // namespace
