/*
 * Runs generated pictures through the ijl calls and checks pixels, stream layout and error codes,
 * with libjpeg and the djpeg program as independent witnesses. Gradient makes a source picture, an
 * encoder helper turns it into a stream, DecodeWithIjl reads that back, and DecodeWithDjpeg gives
 * the reference pixels. Every properties struct is set up by ijlInit before its fields are filled.
 * The struct holds bare pointers into vectors, so those vectors must stay alive and keep their
 * buffers until the read or write is done. The comparison needs djpeg to be found by the shell.
 */
#include "compat/ijl/Ijl.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Fills a whole buffer before pixels are stored, so a decoder that writes into the pad bytes is
// noticed.
constexpr std::uint8_t kPadSentinel = 0xAB;

// A blue-green-red picture, top row first, rows of 3 x width + pad bytes.
struct Picture {
    int width = 0;
    int height = 0;
    int pad = 0;
    Bytes bytes;

    // Bytes from one row to the next: 45 pixels with a pad of 5 give 3 * 45 + 5 = 140.
    int Stride() const { return 3 * width + pad; }
    const std::uint8_t* Pixel(const int x, const int y) const { return bytes.data() + y * Stride() + 3 * x; }
};

// Width and height must be at least 2, because the ramps divide by width - 1 and height - 1. Blue
// climbs from 0 to 255 across, green from 0 to 255 downwards; the pad bytes keep the sentinel.
Picture Gradient(const int width, const int height, const int pad)
{
    Picture picture{width, height, pad, Bytes(static_cast<std::size_t>((3 * width + pad) * height), kPadSentinel)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* pixel = picture.bytes.data() + y * picture.Stride() + 3 * x;
            pixel[0] = static_cast<std::uint8_t>(x * 255 / (width - 1));
            pixel[1] = static_cast<std::uint8_t>(y * 255 / (height - 1));
            // Red wraps and so adds sharp edges to the smooth ramps: in row 8 it is 248 at x = 31
            // and 0 at x = 32.
            pixel[2] = static_cast<std::uint8_t>((x * y) % 256);
        }
    }
    return picture;
}

// Lends the picture's buffer to the struct without copying it. Call it again after the picture is
// assigned anew, since the old pointer may no longer be valid.
void SetPicture(JPEG_CORE_PROPERTIES& properties, Picture& picture)
{
    properties.DIBBytes = picture.bytes.data();
    properties.DIBWidth = picture.width;
    properties.DIBHeight = picture.height;
    properties.DIBPadBytes = picture.pad;
    properties.DIBChannels = 3;
    properties.DIBColor = IJL_BGR;
}

// Leaves the finished stream in out, or nothing at all when the write fails. The room is a
// parameter so that a test can make it too small.
IJLERR EncodeWithIjl(Picture picture, const int quality, const std::uint32_t room, Bytes& out)
{
    JPEG_CORE_PROPERTIES properties{};
    EXPECT_EQ(ijlInit(&properties), IJL_OK);
    SetPicture(properties, picture);
    out.assign(room, 0);
    properties.JPGBytes = out.data();
    // Goes in as the room available and comes back from ijlWrite as the length of the stream,
    // which the resize below relies on.
    properties.JPGSizeBytes = room;
    properties.JPGWidth = picture.width;
    properties.JPGHeight = picture.height;
    properties.jquality = quality;
    const IJLERR result = ijlWrite(&properties, IJL_JBUFF_WRITEWHOLEIMAGE);
    out.resize(result == IJL_OK ? properties.JPGSizeBytes : 0);
    ijlFree(&properties);
    return result;
}

// One mebibyte is ample here: the largest picture in these tests, 64 x 64, has only 12288 bytes of
// raw pixels.
Bytes EncodeWithIjl(const Picture& picture, const int quality = 100)
{
    Bytes out;
    EXPECT_EQ(EncodeWithIjl(picture, quality, 1 << 20, out), IJL_OK);
    return out;
}

// Streams our layer does not write: grey, progressive.
Bytes EncodeWithLibjpeg(const Picture& picture, const bool grey, const bool progressive)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // The error manager must be in place before jpeg_create_compress, which may already report
    // through it.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    // Given a null buffer and size 0, jpeg_mem_dest allocates the memory itself and the caller
    // frees it. Both variables hold their final values only after jpeg_finish_compress.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(picture.width);
    info.image_height = static_cast<JDIMENSION>(picture.height);
    info.input_components = 3;
    info.in_color_space = JCS_EXT_BGR;
    // Derives its choices from in_color_space, so that must be set first. The grey and progressive
    // settings come afterwards because this call would overwrite them, and the progressive scans
    // depend on the number of components.
    jpeg_set_defaults(&info);
    if (grey) {
        jpeg_set_colorspace(&info, JCS_GRAYSCALE);
    }
    if (progressive) {
        jpeg_simple_progression(&info);
    }
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // JSAMPROW is not const, but the compressor only reads the row. jpeg_write_scanlines
        // advances next_scanline, which ends the loop.
        JSAMPROW row = const_cast<std::uint8_t*>(picture.Pixel(0, static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// Reads twice: the first pass learns size and channels, the second fills a buffer made to that
// size. If the first fails, out and channels stay untouched and its error is returned; ijlFree
// runs either way.
IJLERR DecodeWithIjl(Bytes stream, const int pad, Picture& out, int* channels = nullptr)
{
    JPEG_CORE_PROPERTIES properties{};
    EXPECT_EQ(ijlInit(&properties), IJL_OK);
    properties.JPGBytes = stream.data();
    properties.JPGSizeBytes = static_cast<std::uint32_t>(stream.size());
    IJLERR result = ijlRead(&properties, IJL_JBUFF_READPARAMS);
    if (result == IJL_OK) {
        if (channels != nullptr) {
            *channels = properties.JPGChannels;
        }
        // Three bytes per pixel even for a grey stream, since the output asked for is always
        // blue-green-red.
        out = Picture{properties.JPGWidth, properties.JPGHeight, pad,
                      Bytes(static_cast<std::size_t>((3 * properties.JPGWidth + pad) * properties.JPGHeight),
                            kPadSentinel)};
        SetPicture(properties, out);
        // ijlInit presets YCbCr, so a one-channel stream has to be declared grey before the second
        // pass.
        properties.JPGColor = properties.JPGChannels == 1 ? IJL_G : IJL_YCBCR;
        result = ijlRead(&properties, IJL_JBUFF_READWHOLEIMAGE);
    }
    ijlFree(&properties);
    return result;
}

// djpeg's reading of the stream: red-green-blue rows.
Picture DecodeWithDjpeg(const Bytes& stream)
{
    const TempFolder folder;
    const auto input = folder.Write("in.jpg", std::string(stream.begin(), stream.end()));
    const auto output = folder.Path() / "out.ppm";
    // With -rgb a grey stream is written as three channels too, so the P6 header and the
    // three-byte pixels below hold for each case.
    const std::string command = "djpeg -rgb -ppm -outfile '" + output.string() + "' '" + input.string() + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
    const std::string ppm = ReadFileBytes(output);
    int width = 0;
    int height = 0;
    int maximum = 0;
    int headerLength = 0;
    // %n stores the characters read so far and is not counted in the result, hence 3. For "P6",
    // "45 29" and "255" on separate lines it gives 12; one whitespace byte follows, so pixels
    // start at 13.
    EXPECT_EQ(std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &width, &height, &maximum, &headerLength), 3);
    Picture picture{width, height, 0, {}};
    picture.bytes.assign(ppm.begin() + headerLength + 1, ppm.end());
    EXPECT_EQ(picture.bytes.size(), static_cast<std::size_t>(3 * width * height));
    return picture;
}

// When ours is set the other two flags do not reach an encoder, but grey must still be false, as
// the expected channel count is taken from it.
struct StreamCase {
    const char* name;
    bool ours;
    bool grey;
    bool progressive;
};

// Names the case in test listings, instead of its raw bytes.
[[maybe_unused]] void PrintTo(const StreamCase& testCase, std::ostream* os)
{
    *os << testCase.name;
}

class IjlDecodeTest : public testing::TestWithParam<StreamCase> {};

// The pads differ, 1 when encoding and 5 when decoding, so the strides are 136 and 140 and a
// mix-up would show. Neither 45 nor 29 is a multiple of 8, so the blocks at the right and bottom
// edges are only partly used. Pixels must match djpeg exactly, with no tolerance.
TEST_P(IjlDecodeTest, GivesDjpegsPixelsAndLeavesThePadAlone)
{
    const StreamCase& stream = GetParam();
    const Picture source = Gradient(45, 29, 1);
    const Bytes jpeg = stream.ours ? EncodeWithIjl(source) : EncodeWithLibjpeg(source, stream.grey, stream.progressive);
    Picture ours;
    int channels = 0;
    ASSERT_EQ(DecodeWithIjl(jpeg, 5, ours, &channels), IJL_OK);
    EXPECT_EQ(channels, stream.grey ? 1 : 3);
    const Picture reference = DecodeWithDjpeg(jpeg);
    // These stop the test on a mismatch, because the loops use one picture's size to index both
    // buffers.
    ASSERT_EQ(ours.width, reference.width);
    ASSERT_EQ(ours.height, reference.height);
    for (int y = 0; y < ours.height; ++y) {
        for (int x = 0; x < ours.width; ++x) {
            const std::uint8_t* bgr = ours.Pixel(x, y);
            const std::uint8_t* rgb = reference.Pixel(x, y);
            ASSERT_EQ(bgr[0], rgb[2]) << x << ", " << y;
            ASSERT_EQ(bgr[1], rgb[1]) << x << ", " << y;
            ASSERT_EQ(bgr[2], rgb[0]) << x << ", " << y;
        }
        // The 5 is the pad passed to DecodeWithIjl; in row y it starts at byte 140 * y + 135.
        for (int p = 0; p < 5; ++p) {
            ASSERT_EQ(ours.bytes[static_cast<std::size_t>(y * ours.Stride() + 3 * ours.width + p)], kPadSentinel);
        }
    }
}

// The names become part of the test names, where googletest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Streams, IjlDecodeTest,
                         testing::Values(StreamCase{"OursBaselineColour", true, false, false},
                                         StreamCase{"Grey", false, true, false},
                                         StreamCase{"Progressive", false, false, true}),
                         [](const testing::TestParamInfo<StreamCase>& info) { return std::string(info.param.name); });

TEST(Ijl, WritesBaselineYCbCrWithFullLuminanceAtTheQuality)
{
    for (const int quality : {100, 75}) {
        Bytes jpeg = EncodeWithIjl(Gradient(40, 24, 0), quality);
        jpeg_decompress_struct info{};
        jpeg_error_mgr errors{};
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, jpeg.data(), jpeg.size());
        ASSERT_EQ(jpeg_read_header(&info, TRUE), JPEG_HEADER_OK);
        EXPECT_FALSE(info.progressive_mode);
        EXPECT_EQ(info.jpeg_color_space, JCS_YCbCr);
        ASSERT_EQ(info.num_components, 3);
        // Luminance at 2 x 2 against 1 x 1 for the other two components means one colour sample
        // for each square of four pixels.
        EXPECT_EQ(info.comp_info[0].h_samp_factor, 2);
        EXPECT_EQ(info.comp_info[0].v_samp_factor, 2);
        for (int component = 1; component < 3; ++component) {
            EXPECT_EQ(info.comp_info[component].h_samp_factor, 1);
            EXPECT_EQ(info.comp_info[component].v_samp_factor, 1);
        }
        const JQUANT_TBL* table = info.quant_tbl_ptrs[0];
        ASSERT_NE(table, nullptr);
        // At quality 100 every quantiser step must be 1, so nothing is lost by division; at 75 at
        // least one step must be larger.
        bool allOne = true;
        for (const UINT16 value : table->quantval) {
            allOne = allOne && value == 1;
        }
        EXPECT_EQ(allOne, quality == 100) << "quality " << quality;
        jpeg_destroy_decompress(&info);
    }
}

// The shortage must come back as a return code, whereas libjpeg's standard error handler would end
// the process.
TEST(Ijl, ATooSmallBufferIsReportedAndTheProcessGoesOn)
{
    Bytes out;
    EXPECT_EQ(EncodeWithIjl(Gradient(64, 64, 0), 100, 700, out), IJL_BUFFER_TOO_SMALL);
    EXPECT_TRUE(out.empty());
}

TEST(Ijl, DataTheLibraryRefusesComesBackAsAnError)
{
    Picture out;
    EXPECT_LT(DecodeWithIjl(Bytes{'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'e', 'g'}, 0, out), 0);
    EXPECT_LT(DecodeWithIjl(Bytes{}, 0, out), 0);
    // A start-of-image marker and the first byte of the next one, then nothing.
    EXPECT_LT(DecodeWithIjl(Bytes{0xFF, 0xD8, 0xFF}, 0, out), 0);
}

TEST(Ijl, ATruncatedStreamStillDecodes)
{
    Bytes jpeg = EncodeWithIjl(Gradient(64, 64, 0));
    // The headers at the front survive the cut, so the size can still be read and only picture
    // data is missing. The pixels are not compared.
    jpeg.resize(jpeg.size() * 2 / 3);
    Picture out;
    EXPECT_EQ(DecodeWithIjl(jpeg, 0, out), IJL_OK);
}

TEST(Ijl, APictureOfAnotherSizeOrColourIsRefused)
{
    Bytes jpeg = EncodeWithIjl(Gradient(16, 16, 0));
    Picture picture = Gradient(16, 8, 0);
    JPEG_CORE_PROPERTIES properties{};
    ASSERT_EQ(ijlInit(&properties), IJL_OK);
    properties.JPGBytes = jpeg.data();
    properties.JPGSizeBytes = static_cast<std::uint32_t>(jpeg.size());
    SetPicture(properties, picture);
    // The stream is 16 x 16 but the buffer has only 8 rows, so decoding it would run past the end.
    EXPECT_LT(ijlRead(&properties, IJL_JBUFF_READWHOLEIMAGE), 0);
    picture = Gradient(16, 16, 0);
    // The assignment above may have replaced the buffer, so the struct needs the new pointer. The
    // size now fits, leaving the colours as the reason to refuse.
    SetPicture(properties, picture);
    properties.DIBColor = IJL_OTHER;
    properties.JPGColor = IJL_OTHER;
    EXPECT_LT(ijlRead(&properties, IJL_JBUFF_READWHOLEIMAGE), 0);
    EXPECT_EQ(ijlFree(&properties), IJL_OK);
    EXPECT_LT(ijlRead(nullptr, IJL_JBUFF_READPARAMS), 0);
}

// EncodeWithIjl sets no JPG colour, channel count or subsampling, so the streams in these tests
// are written with the defaults checked here.
TEST(Ijl, InitSetsTheLibraryDefaults)
{
    JPEG_CORE_PROPERTIES properties{};
    ASSERT_EQ(ijlInit(&properties), IJL_OK);
    EXPECT_EQ(properties.DIBChannels, 3);
    EXPECT_EQ(properties.DIBColor, IJL_BGR);
    EXPECT_EQ(properties.JPGChannels, 3);
    EXPECT_EQ(properties.JPGColor, IJL_YCBCR);
    EXPECT_EQ(properties.JPGSubsampling, IJL_411);
    EXPECT_EQ(properties.jquality, 75);
    ASSERT_NE(ijlGetLibVersion(), nullptr);
    EXPECT_EQ(ijlGetLibVersion()->major, 1);
    EXPECT_EQ(ijlGetLibVersion()->minor, 5);
}

}  // namespace
