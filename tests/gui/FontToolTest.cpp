/*
 * Runs the fonttool program through the shell and checks what it leaves behind. One test renders a
 * TrueType font into the environment's folder, loads the result with the engine's Font and then
 * dumps the same file; the other feeds the tool bad arguments. Run collects exit status, output
 * and errors, and At builds the quoted paths that go into its arguments.
 */
#include "gui/Font.h"
#include "tests/gui/GuiEnvironment.h"
#include "tests/support/ShellQuoted.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace {

using namespace gui_test;

const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct ToolResult {
    int status = -1;
    std::string out;
    std::string err;
};

class FontToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(kDejaVu)) {
            GTEST_SKIP() << "no DejaVu Sans";
        }
    }

    // The arguments go to the shell unchanged, so a caller quotes whatever the shell would split
    // or expand. The redirections truncate both files, so a result holds the text of its own run
    // alone.
    ToolResult Run(const std::string& arguments) const
    {
        const std::filesystem::path out = environment.folder.Path() / "tool.out";
        const std::filesystem::path err = environment.folder.Path() / "tool.err";
        const std::string command = std::string(CALDREVIN_TOOLS_DIR) + "/fonttool " + arguments + " >'" +
                                    out.string() + "' 2>'" + err.string() + "'";
        const int status = std::system(command.c_str());
        // -1 stands for a shell that did not exit normally, which no real exit status can equal.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFileBytes(out), ReadFileBytes(err)};
    }

    std::string At(const std::string& name) const { return ShellQuoted(environment.folder.Path() / name); }

    GuiEnvironment environment;
};

TEST_F(FontToolTest, TheRenderedFontLoadsThroughTheEngine)
{
    // Four letters of which the first and last are the same, so the font must count 3 extras, not
    // 4.
    const std::string letters = "'\xC5\x91\xC5\xB1\xE2\x82\xAC\xC5\x91'";
    const ToolResult made = Run(std::string(kDejaVu) + " 16 " + At("sans.kfn") + " --extra " + letters);
    ASSERT_EQ(made.status, 0) << made.err;
    Font font;
    ASSERT_TRUE(font.Load("sans.kfn"));
    EXPECT_EQ(font.ExtraCount(), 3);
    EXPECT_GT(font.LineHeight(), 14);
    EXPECT_LT(font.LineHeight(), 24);
    EXPECT_GT(font.MeasureText("W", 1), font.MeasureText("i", 1));
    EXPECT_EQ(font.MeasureText("\xF5", 1), font.MeasureText("\xC5\x91", 2));
    EXPECT_EQ(font.MeasureText("\x81", 1), 0);
    // The counter is wider than a byte: a u8 would wrap from 255 to 0 and the loop would not end.
    for (i32 byte = kFirstGlyphByte; byte < 256; ++byte) {
        EXPECT_EQ(font.GlyphOfByte(static_cast<u8>(byte))->height, font.LineHeight()) << byte;
    }

    const ToolResult dumped = Run("dump " + At("sans.kfn") + " --image " + At("sans.bmp"));
    ASSERT_EQ(dumped.status, 0) << dumped.err;
    EXPECT_NE(dumped.out.find("224 + 3 glyphs"), std::string::npos);
    // An extra is listed with its first byte lowest: C5 91 becomes 0x0091C5, E2 82 AC becomes
    // 0xAC82E2.
    EXPECT_NE(dumped.out.find("extra 0x0091C5"), std::string::npos);
    EXPECT_NE(dumped.out.find("extra 0xAC82E2"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(environment.folder.Path() / "sans.bmp"));
}

TEST_F(FontToolTest, BadInputIsReportedWithExitStatusOne)
{
    environment.Write("junk.kfn", "KFN11 but nothing after");
    const std::string cases[] = {
        "",
        std::string(kDejaVu) + " 0 " + At("a.kfn"),
        std::string(kDejaVu) + " big " + At("a.kfn"),
        At("missing.ttf") + " 16 " + At("a.kfn"),
        At("junk.kfn") + " 16 " + At("a.kfn"),
        std::string(kDejaVu) + " 16 " + At("a.kfn") + " --extra abc",
        std::string(kDejaVu) + " 16 " + At("a.kfn") + " --extra '\xC5'",
        std::string(kDejaVu) + " 16 " + At("no/folder/a.kfn"),
        "dump " + At("junk.kfn"),
        "dump " + At("missing.kfn"),
        "dump",
    };
    for (const std::string& arguments : cases) {
        const ToolResult result = Run(arguments);
        // Exactly 1 is expected, so a tool the shell cannot find, which gives 127, does not pass
        // as a reported error.
        EXPECT_EQ(result.status, 1) << arguments;
        EXPECT_FALSE(result.err.empty()) << arguments;
    }
}

}  // namespace
