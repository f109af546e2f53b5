// puzzlegen's camera obscura pictures, read back through the engine's codecs: the movie mask is
// white exactly on the round table, and the still picture is opaque exactly there.

#include "graphics/BmpCodec.h"
#include "graphics/TgaCodec.h"
#include "platform/Bitmap.h"
#include "platform/DataBuffer.h"
#include "tests/support/ShellQuoted.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

class PuzzlegenTest : public ::testing::Test {
protected:
    // Returns the tool's exit code, or -1 when the shell did not end normally. The arguments go
    // through the shell as they are, so file names in them must come quoted from Path.
    int Run(const std::string& arguments) const
    {
        const std::string command = std::string(CALDREVIN_TOOLS_DIR) + "/puzzlegen " + arguments + " 2>'" +
                                    (folder.Path() / "tool.err").string() + "'";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string Path(const std::string& name) const { return ShellQuoted(folder.Path() / name); }

    bool Decode(const std::string& name, const ImageCodec& codec, Bitmap& out) const
    {
        std::ifstream file(folder.Path() / name, std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        DataBuffer buffer;
        // A file that is missing or cannot be read yields no bytes, so it fails here and never
        // reaches the codec.
        if (bytes.empty() || !buffer.Resize(static_cast<u32>(bytes.size()))) {
            return false;
        }
        std::copy(bytes.begin(), bytes.end(), buffer.Data());
        return codec.Decode(buffer, out);
    }

    static u8 Byte(const Bitmap& picture, const int x, const int y, const int channel)
    {
        // Rows are stepped by pitch, which may include padding, and pixels by whole bytes: in a
        // 24-bit picture x = 80 starts at byte 240 of its row. Channel 3 exists only in 32-bit
        // pictures.
        return picture.Pixels()[static_cast<std::size_t>(y) * picture.Pitch() +
                                static_cast<std::size_t>(x) * (picture.Bpp() / 8) + channel];
    }

    TempFolder folder;
};

TEST_F(PuzzlegenTest, TheMovieMaskIsWhiteOnTheRoundTableAndBlackAround)
{
    ASSERT_EQ(Run("table " + Path("mask.bmp") + " --width 160 --height 120"), 0);
    Bitmap mask;
    ASSERT_TRUE(Decode("mask.bmp", BmpCodec(), mask));
    ASSERT_EQ(mask.Width(), 160);
    ASSERT_EQ(mask.Height(), 120);
    ASSERT_EQ(mask.Bpp(), 24) << "the movie texture takes a 24-bit mask of its own size";
    // The table's half axes are 0.319 of the width and 0.271 of the height.
    struct Probe {
        int x;
        int y;
        u8 value;
    };
    // At 160 x 120 the half axes are about 51 and 32.5 pixels around (80, 60). So x = 127 (47
    // away) is inside and 135 (55 away) outside; y = 91 (31 away) is inside and 95 (35 away)
    // outside. On the left, 30 is inside and 24 outside.
    const Probe probes[] = {{80, 60, 255}, {127, 60, 255}, {135, 60, 0}, {80, 91, 255}, {80, 95, 0},
                            {0, 0, 0},     {159, 119, 0},  {30, 60, 255}, {24, 60, 0}};
    for (const Probe& probe : probes) {
        for (int channel = 0; channel < 3; ++channel) {
            EXPECT_EQ(Byte(mask, probe.x, probe.y, channel), probe.value) << probe.x << "," << probe.y;
        }
    }
}

TEST_F(PuzzlegenTest, TheStillIsOpaqueWhereTheMaskOfItsSizeIsWhite)
{
    ASSERT_EQ(Run("town " + Path("still.tga") + " --size 64"), 0);
    ASSERT_EQ(Run("table " + Path("mask.bmp") + " --width 64 --height 64"), 0);
    Bitmap still;
    Bitmap mask;
    ASSERT_TRUE(Decode("still.tga", TgaCodec(), still));
    ASSERT_TRUE(Decode("mask.bmp", BmpCodec(), mask));
    ASSERT_EQ(still.Bpp(), 32) << "the still carries its alpha";
    ASSERT_EQ(still.Width(), 64);
    ASSERT_EQ(still.Height(), 64);
    int opaque = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const u8 alpha = Byte(still, x, y, 3);
            // Alpha must equal the mask value exactly, at the rim too. One mask channel is enough,
            // since the mask is grey.
            EXPECT_EQ(alpha, Byte(mask, x, y, 0)) << x << "," << y;
            opaque += alpha == 255 ? 1 : 0;
        }
    }
    // Two blank pictures would also agree pixel by pixel. The table covers roughly 1100 of the
    // 4096 pixels, well above the limit of 819.
    EXPECT_GT(opaque, 64 * 64 / 5);
}

TEST_F(PuzzlegenTest, BadArgumentsAreRefusedWithAMessage)
{
    // The folder "missing" is not created, so the tool cannot open its output there.
    const std::string unwritable = ShellQuoted(folder.Path() / "missing" / "x.bmp");
    // In order: a zero width, no height, no size, a size that is too large, and an output that
    // cannot be written.
    for (const std::string& arguments :
         {"table " + Path("a.bmp") + " --width 0 --height 120", "table " + Path("a.bmp") + " --width 160",
          "town " + Path("a.tga"), "town " + Path("a.tga") + " --size 5000",
          "table " + unwritable + " --width 16 --height 16"}) {
        EXPECT_EQ(Run(arguments), 1) << arguments;
        // The redirection in Run truncates tool.err, so the text read here belongs to the latest
        // run.
        std::ifstream err(folder.Path() / "tool.err");
        const std::string message{std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>()};
        EXPECT_NE(message.find("puzzlegen:"), std::string::npos) << arguments;
    }
}

}  // namespace
