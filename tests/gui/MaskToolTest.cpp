/*
 * Runs the masktool program as a child process and checks what it prints, its exit status and what
 * the gui makes of the file it writes. Run sends the child's two output streams to files in the
 * test environment's folder and reads them back once it has ended; WriteBmp and At put pictures
 * and shell-ready paths in the same folder. One test takes a mask set through write, info and an
 * overlay control on a page, the other feeds the tool bad commands and files.
 */
#include "graphics/BmpCodec.h"
#include "gui/GuiATrans.h"
#include "platform/DataBuffer.h"
#include "tests/gui/ControlPageTest.h"
#include "tests/support/ShellQuoted.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace {

using namespace gui_test;

struct ToolResult {
    int status = -1;
    std::string out;
    std::string err;
};

class MaskToolTest : public ControlPageTest {
protected:
    ToolResult Run(const std::string& arguments) const
    {
        const std::filesystem::path out = environment.folder.Path() / "tool.out";
        const std::filesystem::path err = environment.folder.Path() / "tool.err";
        // The arguments go in unquoted so that the shell splits them; a path among them has to
        // come through At.
        const std::string command = std::string(CALDREVIN_TOOLS_DIR) + "/masktool " + arguments + " >'" +
                                    out.string() + "' 2>'" + err.string() + "'";
        const int status = std::system(command.c_str());
        // -1 stands for a child that did not exit normally, so it matches neither the 0 nor the 1
        // the tests ask for.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFileBytes(out), ReadFileBytes(err)};
    }

    std::string At(const std::string& name) const { return ShellQuoted(environment.folder.Path() / name); }

    void WriteBmp(const std::string& name, const Bitmap& picture) const
    {
        DataBuffer bytes;
        ASSERT_TRUE(BmpCodec().Encode(bytes, picture));
        environment.Write(name, std::string(reinterpret_cast<const char*>(bytes.Data()), bytes.Size()));
    }
};

TEST_F(MaskToolTest, AWrittenSetIsReadBackByTheToolAndTheOverlay)
{
    // White within 15 pixels of (20, 20), since 15 * 15 = 225. With the disc placed at (200, 150)
    // below, page point (220, 170) is its centre, while (201, 151) is picture point (1, 1), where
    // the sum is 2 * 19 * 19 = 722.
    WriteBmp("disc.bmp", PaintedBitmap(40, 40, [](const i32 x, const i32 y) {
                 return (x - 20) * (x - 20) + (y - 20) * (y - 20) < 225 ? 0xFFFFFFu : 0u;
             }));
    WriteBmp("bar.bmp", SolidBitmap(100, 20, kWhite));
    environment.Write("pics\\plate_hu.xml",
                      "<texts><subtitle id=\"3\" text=\"A disc\"/><subtitle id=\"255\" text=\"A bar\"/></texts>");
    const ToolResult made = Run("write " + At("pics/plate.ksm") + " 3,200,150," + At("disc.bmp") + " 255,0,580," +
                                At("bar.bmp"));
    ASSERT_EQ(made.status, 0) << made.err;
    const ToolResult info = Run("info " + At("pics/plate.ksm"));
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("2 records"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("region 3 at 200,150"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("mask 40x40"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("region 255 at 0,580"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("mask 100x20"), std::string::npos) << info.out;

    Parse("<atrans id=\"1\" pos=\"0,0\" size=\"800,600\"><mask name=\"plate\"/></atrans>");
    page.SendMessage(1, kATransSetLanguage, 0, reinterpret_cast<intptr_t>("hu"));
    GuiATrans& overlay = ControlOf<GuiATrans>(1);
    page.OnMouseMove(220, 170);
    EXPECT_EQ(overlay.CurrentRegion(), 3);
    // The disc's corner lies outside the disc.
    page.OnMouseMove(201, 151);
    EXPECT_EQ(overlay.CurrentRegion(), -1);
    page.OnMouseMove(50, 590);
    EXPECT_EQ(overlay.CurrentRegion(), 255);
}

TEST_F(MaskToolTest, BadInputIsReportedWithExitStatusOne)
{
    WriteBmp("disc.bmp", SolidBitmap(8, 8, kWhite));
    environment.Write("text.ksm", "KSM10\x01\x00\x01\x00\x00\x00\x00\xFF\x00\x00\x00");
    // The explicit length keeps the zero bytes, at which a string made from a plain literal would
    // end.
    environment.Write("empty.ksm", std::string("KSM10\x00\x00", 7));
    environment.Write("junk.ksm", std::string("KSM10\x01\x00\x01\x00\x00\x00\x00\x03\x00\x00\x00xyz", 19));
    // disc.bmp is a good picture, so the write lines that give it a record must fail for the
    // numbers: an id of 256, one number too few, a negative position.
    const std::string cases[] = {
        "",
        "info",
        "info " + At("missing.ksm"),
        "info " + At("text.ksm"),
        "info " + At("empty.ksm"),
        "info " + At("junk.ksm"),
        "info " + At("disc.bmp"),
        "write " + At("out.ksm"),
        "write " + At("out.ksm") + " 256,0,0," + At("disc.bmp"),
        "write " + At("out.ksm") + " 1,0," + At("disc.bmp"),
        "write " + At("out.ksm") + " 1,0,0," + At("missing.bmp"),
        "write " + At("out.ksm") + " 1,-1,0," + At("disc.bmp"),
        "frobnicate",
    };
    for (const std::string& arguments : cases) {
        SCOPED_TRACE(arguments);
        const ToolResult result = Run(arguments);
        // Exactly 1 is asked for, so a crash, or the shell's 127 for a program it cannot find,
        // fails the test too.
        EXPECT_EQ(result.status, 1);
        EXPECT_FALSE(result.err.empty());
    }
}

}  // namespace
