/*
 * Runs the imgtool program as a separate process and checks its exit code, its error text and the
 * files it writes. Inputs are built in memory, written to the fixture's temporary folder and
 * passed to the tool by quoted path; results are read back from the same folder. The conversion
 * tests make a KIM or KAN file, decode it to a 32-bit BMP and compare chosen pixels, with a
 * tolerance where coding may shift the values. The failure tests share one set of inputs and
 * expect exit code 1 with a message. CALDREVIN_TOOLS_DIR must name the folder that holds the built
 * program.
 */
#include "graphics/BmpCodec.h"
#include "graphics/TiledImageWriter.h"
#include "tests/graphics/images/ImageFixtures.h"
#include "tests/support/ShellQuoted.h"
#include "tests/support/TempFolder.h"
#include "tools/common/FlatPictures.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace image_test;

// Keeps every byte, zeroes included, so a binary file can travel as a string through the folder's
// Write and Read.
std::string Text(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

Bytes BytesOfText(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

std::string BmpText(const Bitmap& bitmap)
{
    DataBuffer out;
    EXPECT_TRUE(BmpCodec().Encode(out, bitmap));
    return Text(BytesOf(out));
}

// A decoded 32-bit BMP: blue, green, red, alpha per pixel, top row first.
struct Decoded {
    i32 width = 0;
    i32 height = 0;
    Bytes pixels;

    // Four bytes a pixel with no row padding: in a picture 20 wide, (5, 5) starts at byte 4 * 105
    // = 420.
    const u8* At(const i32 x, const i32 y) const { return pixels.data() + 4 * (y * width + x); }
};

Decoded Read32BitBmp(const std::string& file)
{
    Decoded out;
    const Bytes bytes = BytesOfText(file);
    EXPECT_GE(bytes.size(), 54u);
    EXPECT_EQ(LoadU16(&bytes[28]), 32);
    out.width = LoadI32(&bytes[18]);
    out.height = LoadI32(&bytes[22]);
    EXPECT_EQ(bytes.size(), 54u + 4u * out.width * out.height);
    // The file stores the bottom row first, so its rows are taken from last to first to put the
    // top row at the front. Rows of 4-byte pixels need no padding.
    for (i32 row = out.height - 1; row >= 0; --row) {
        const auto start = bytes.begin() + 54 + 4 * out.width * row;
        out.pixels.insert(out.pixels.end(), start, start + 4 * out.width);
    }
    return out;
}

class ImgtoolTest : public testing::Test {
protected:
    // Runs one command and returns its exit code, or -1 if it did not exit normally. Afterwards
    // errors holds what this command wrote to standard error.
    int Run(const std::string& arguments)
    {
        // The whole line goes through the shell, so file names in the arguments have to come from
        // PathOf, which quotes them.
        const std::string command = std::string(CALDREVIN_TOOLS_DIR) + "/imgtool " + arguments + " 2> '" +
                                    (folder.Path() / "stderr.txt").string() + "'";
        const int status = std::system(command.c_str());
        // The redirection empties the file at each run, so messages of an earlier command do not
        // linger.
        errors = folder.Read("stderr.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string PathOf(const std::string& name) const { return ShellQuoted(folder.Path() / name); }

    TempFolder folder;
    std::string errors;
};

// 600 x 40: columns 512, 64, 16, 8 and rows 32, 8. The mask clears the first column, leaves the
// second opaque and gives the last two grey levels.
Bitmap Mask600By40()
{
    return MakeBitmap(600, 40, 24, [](const i32 x, i32) {
        // The level changes exactly at the tile borders: 0 up to x = 511, 255 up to 575, 100 up to
        // 591 and 160 up to 599. No tile mixes two levels.
        const u8 level = x < 512 ? 0 : (x < 576 ? 255 : (x < 592 ? 100 : 160));
        return Pixel{level, level, level, 255};
    });
}

TEST_F(ImgtoolTest, KimWithAMaskDecodesWithAlphaFromTheTiles)
{
    folder.Write("picture.bmp", BmpText(GradientBitmap(600, 40)));
    folder.Write("mask.bmp", BmpText(Mask600By40()));
    ASSERT_EQ(Run("kim " + PathOf("picture.bmp") + " " + PathOf("out.kim") + " --mask " + PathOf("mask.bmp") +
                  " --quality 95"),
              0)
        << errors;
    ASSERT_EQ(Run("decode " + PathOf("out.kim") + " " + PathOf("out.bmp")), 0) << errors;
    const Decoded decoded = Read32BitBmp(folder.Read("out.bmp"));
    ASSERT_EQ(decoded.width, 600);
    ASSERT_EQ(decoded.height, 40);
    EXPECT_EQ(decoded.At(100, 10)[3], 0);
    // The source has blue 255 * 100 / 599 = 42 here, so 0 shows that a fully clear tile loses its
    // colour as well as its alpha.
    EXPECT_EQ(decoded.At(100, 10)[0], 0);
    // This pixel and the next one checked lie on the two sides of the border between the clear and
    // the opaque column.
    EXPECT_EQ(decoded.At(511, 39)[3], 0);
    EXPECT_EQ(decoded.At(512, 0)[3], 255);
    EXPECT_NEAR(decoded.At(580, 35)[3], 100, 2);
    EXPECT_NEAR(decoded.At(595, 5)[3], 160, 2);
    EXPECT_NEAR(decoded.At(560, 20)[2], 128, 4);
    // The expected blue is 238. The tolerance is wider than for alpha, which is flat within each
    // tile.
    EXPECT_NEAR(decoded.At(560, 20)[0], 255 * 560 / 599, 6);

    const std::string kim = folder.Read("out.kim");
    // The last field read below covers bytes 14 to 17.
    ASSERT_GE(kim.size(), 18u);
    EXPECT_EQ(kim.substr(0, 5), "KIM10");
    EXPECT_EQ(kim[13], 1);
    EXPECT_EQ(LoadU32(reinterpret_cast<const u8*>(kim.data()) + 14), 0u);
}

TEST_F(ImgtoolTest, A32BitTgaUsesItsAlphaAsTheMask)
{
    Bytes pixels;
    for (i32 n = 0; n < 16 * 8; ++n) {
        // The TGA header asks for rows from the bottom up, so the first 64 pixels are the lower
        // four rows. In the decoded picture, y = 1 is therefore opaque to 200 and y = 6 is clear.
        const bool bottom = n < 16 * 4;
        pixels.insert(pixels.end(), {50, 60, 70, static_cast<u8>(bottom ? 0 : 200)});
    }
    folder.Write("picture.tga", Text(TgaFile(2, 32, 16, 8, pixels)));
    ASSERT_EQ(Run("kim " + PathOf("picture.tga") + " " + PathOf("out.kim")), 0) << errors;
    ASSERT_EQ(Run("decode " + PathOf("out.kim") + " " + PathOf("out.bmp")), 0) << errors;
    const Decoded decoded = Read32BitBmp(folder.Read("out.bmp"));
    EXPECT_NEAR(decoded.At(3, 1)[3], 200, 2);
    EXPECT_EQ(decoded.At(3, 6)[3], 0);
    EXPECT_NEAR(decoded.At(3, 1)[2], 70, 2);
}

TEST_F(ImgtoolTest, KanStoresTheRateAndLoopFlagAndDecodesAnyFrame)
{
    // The blues lie far apart, so decoding the wrong frame cannot pass within the tolerance of 3.
    const u8 blues[] = {10, 120, 240};
    std::string frames;
    for (i32 i = 0; i < 3; ++i) {
        const std::string name = "frame" + std::to_string(i) + ".jpg";
        folder.Write(name, Text(EncodeJpeg(SolidBitmap(20, 10, Pixel{blues[i], 50, 90}))));
        // Each path brings its own leading space, so the list can follow the last option directly.
        frames += ' ';
        frames += PathOf(name);
    }
    ASSERT_EQ(Run("kan " + PathOf("out.kan") + " --fps 12 --loop" + frames), 0) << errors;
    const std::string kan = folder.Read("out.kan");
    ASSERT_GE(kan.size(), 15u);
    EXPECT_EQ(kan.substr(0, 5), "KAN10");
    // The frame count is a 32-bit number at byte 9, followed by the loop flag and the rate in one
    // byte each.
    EXPECT_EQ(LoadU32(reinterpret_cast<const u8*>(kan.data()) + 9), 3u);
    EXPECT_EQ(kan[13], 1);
    EXPECT_EQ(kan[14], 12);
    // Frames are counted from 0, so this is the third one, with blue 240.
    ASSERT_EQ(Run("decode " + PathOf("out.kan") + " " + PathOf("out.bmp") + " --frame 2"), 0) << errors;
    const Decoded decoded = Read32BitBmp(folder.Read("out.bmp"));
    EXPECT_EQ(decoded.width, 20);
    EXPECT_NEAR(decoded.At(5, 5)[0], 240, 3);
    EXPECT_EQ(decoded.At(5, 5)[3], 255);
}

TEST_F(ImgtoolTest, DecodeReadsThePlainFormatsToo)
{
    folder.Write("picture.jpg", Text(EncodeJpeg(SolidBitmap(9, 7, Pixel{30, 60, 90}))));
    ASSERT_EQ(Run("decode " + PathOf("picture.jpg") + " " + PathOf("out.bmp")), 0) << errors;
    const Decoded decoded = Read32BitBmp(folder.Read("out.bmp"));
    EXPECT_EQ(decoded.width, 9);
    EXPECT_EQ(decoded.height, 7);
    // The last pixel of a 9 x 7 picture; a format without alpha must come out opaque.
    EXPECT_EQ(decoded.At(8, 6)[3], 255);
    EXPECT_NEAR(decoded.At(8, 6)[1], 60, 2);
}

// Small files of one colour that would decode into 16384 x 16384 pixels: refused, each by the
// name it was given, as the game refuses them.
TEST_F(ImgtoolTest, DecodeRefusesAPicturePastTheBoundByName)
{
    // At 4 bytes a pixel, each of these would need 1 GiB once decoded.
    folder.Write("huge.jpg", Text(FlatGreyJpeg(16384, 16384)));
    folder.Write("huge.tga", Text(FlatRunLengthTga(16384, 16384, 32, 1, 2, 3)));
    folder.Write("huge.kim", Text(FlatGreyKim(16384, 16384)));
    for (const char* const name : {"huge.jpg", "huge.tga", "huge.kim"}) {
        EXPECT_EQ(Run("decode " + PathOf(name) + " " + PathOf("out.bmp")), 1) << name;
        // Messages carry the plain path, while the command line needs the quoted one.
        const std::string path = (folder.Path() / name).string();
        EXPECT_NE(errors.find("caldrevin: the picture \"" + path + "\" declares 16384 x 16384 pixels"),
                  std::string::npos)
            << errors;
        EXPECT_NE(errors.find("imgtool: " + path + ": "), std::string::npos) << errors;
        // A refusal must come before the output is created. The folder is shared by the three
        // rounds, so a file left by one would also fail the next.
        EXPECT_FALSE(std::filesystem::exists(folder.Path() / "out.bmp")) << name;
    }
}

// An 8192 x 8192 JPEG of 256 KiB, at the bound, becomes a BMP of all its pixels.
TEST_F(ImgtoolTest, DecodeWritesAPictureAtTheBound)
{
    folder.Write("grey.jpg", Text(FlatGreyJpeg(8192, 8192)));
    ASSERT_EQ(Run("decode " + PathOf("grey.jpg") + " " + PathOf("out.bmp")), 0) << errors;
    const std::filesystem::path out = folder.Path() / "out.bmp";
    // 268435510 bytes in all.
    ASSERT_EQ(std::filesystem::file_size(out), 54u + 4u * 8192u * 8192u);
    // Reads only the sampled pixels instead of loading the 256 MiB file into memory.
    std::ifstream file(out, std::ios::binary);
    // The first pixel, column 77 of row 4096 in the file, and the last pixel, so a file that is
    // only partly filled is noticed.
    for (const std::streamoff pixel : {std::streamoff{0}, std::streamoff{8192} * 8192 / 2 + 77,
                                       std::streamoff{8192} * 8192 - 1}) {
        file.seekg(54 + 4 * pixel);
        char bytes[4] = {};
        file.read(bytes, 4);
        EXPECT_EQ(std::string(bytes, 4), std::string("\x80\x80\x80\xFF", 4)) << "pixel " << pixel;
    }
}

// A command line for the tool in which @name stands for the quoted path of that file in the test's
// folder.
struct FailureCase {
    const char* name;
    // Files to write before the command: a KIM10 of 40 x 8, its damaged forms, and so on.
    std::string command;
};

// Names the case in test listings, instead of its raw bytes.
[[maybe_unused]] void PrintTo(const FailureCase& testCase, std::ostream* os)
{
    *os << testCase.name;
}

// Adds the parameter through WithParamInterface because ImgtoolTest already derives from
// testing::Test; TestWithParam would bring in that base a second time.
class ImgtoolFailureTest : public ImgtoolTest, public testing::WithParamInterface<FailureCase> {
protected:
    // Writes all inputs for every case, so a command can name any of them. A new damaged form
    // needs a file here and a case in the list below.
    void SetUp() override
    {
        const KimImage kim = BuildKim(GradientBitmap(40, 8));
        const Bytes good = kim.Serialize();
        folder.Write("good.kim", Text(good));
        folder.Write("cut.kim", Text(Bytes(good.begin(), good.end() - 10)));
        Bytes badMagic = good;
        // Turns the leading "KIM10" into "KIM20" and leaves the rest valid.
        badMagic[3] = '2';
        folder.Write("magic.kim", Text(badMagic));
        KimImage wide = kim;
        // A width of 40 splits into columns of 32 and 8, so a second tile exists. It is turned
        // into one without colour that claims 500 columns, far beyond the picture.
        wide.tiles[1].colour.clear();
        wide.tiles[1].absentWidth = 500;
        folder.Write("wide.kim", Text(wide.Serialize()));

        KanImage kan;
        kan.width = 40;
        kan.height = 8;
        kan.frameCount = 2;
        kan.framesPerSecond = 5;
        // The second frame is 30 wide in an animation that declares 40, so choosing frame 1 must
        // fail. With two frames in the file, frame 2 is the first number past the end.
        kan.frames = {good, BuildKim(GradientBitmap(30, 8)).Serialize()};
        folder.Write("two.kan", Text(kan.Serialize()));
        // The same animation again, with only the rate changed to zero.
        kan.framesPerSecond = 0;
        folder.Write("still.kan", Text(kan.Serialize()));

        folder.Write("noise.bin", "this is no picture at all");
        folder.Write("picture.bmp", BmpText(GradientBitmap(40, 8)));
        folder.Write("small.bmp", BmpText(GradientBitmap(20, 8)));
    }

    // Builds without a mask at quality 90. It is static because it needs nothing from the fixture.
    static KimImage BuildKim(const Bitmap& picture)
    {
        KimImage kim;
        EXPECT_TRUE(BuildKimImage(picture, nullptr, 90, kim));
        return kim;
    }
};

TEST_P(ImgtoolFailureTest, ReportsOnStandardErrorAndExits1)
{
    std::string command = GetParam().command;
    // Replaces each @name by its path. A name runs to the next space or to the end of the command:
    // in "decode @cut.kim @out.bmp" the first is cut.kim. The search starts over after each
    // replacement, so the paths put in must not contain an @ themselves.
    for (std::size_t at = command.find('@'); at != std::string::npos; at = command.find('@')) {
        const std::size_t end = command.find(' ', at);
        const std::string name = command.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
        // The extra 1 covers the @ sign.
        command.replace(at, name.size() + 1, PathOf(name));
    }
    EXPECT_EQ(Run(command), 1);
    EXPECT_NE(errors.find("imgtool"), std::string::npos) << errors;
}

// The numeric cases sit just outside the accepted range: quality 101, and rates 0 and 256.
// MissingInput names a file that SetUp does not write, and the size cases pair pictures 40 and 20
// wide.
INSTANTIATE_TEST_SUITE_P(
    Commands, ImgtoolFailureTest,
    testing::Values(FailureCase{"BadMagic", "decode @magic.kim @out.bmp"},
                    FailureCase{"NotAPicture", "decode @noise.bin @out.bmp"},
                    FailureCase{"TruncatedKim", "decode @cut.kim @out.bmp"},
                    FailureCase{"TileOutsideThePicture", "decode @wide.kim @out.bmp"},
                    FailureCase{"FramePastTheEnd", "decode @two.kan @out.bmp --frame 2"},
                    FailureCase{"FrameOfAnotherSize", "decode @two.kan @out.bmp --frame 1"},
                    FailureCase{"NoFrameRate", "decode @still.kan @out.bmp"},
                    FailureCase{"MissingInput", "decode @none.kim @out.bmp"},
                    FailureCase{"MaskOfAnotherSize", "kim @picture.bmp @out.kim --mask @small.bmp"},
                    FailureCase{"QualityOutOfRange", "kim @picture.bmp @out.kim --quality 101"},
                    FailureCase{"RateZero", "kan @out.kan --fps 0 @picture.bmp"},
                    FailureCase{"RateAbove255", "kan @out.kan --fps 256 @picture.bmp"},
                    FailureCase{"FramesOfDifferentSizes", "kan @out.kan --fps 5 @picture.bmp @small.bmp"},
                    FailureCase{"UnknownCommand", "shrink @picture.bmp"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

}  // namespace
