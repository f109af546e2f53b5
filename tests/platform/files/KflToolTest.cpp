/*
 * Runs the kfltool program through the shell and checks its exit status, output and error text.
 * The fixture writes a small source tree whose contents it also keeps in a map, so tests can
 * compare unpacked bytes with the originals. Most tests pack that tree first and then list it,
 * print an entry, or mount the result in the game's own file system, which shows that the writer
 * and the reader agree on the format.
 */
#include "compat/win32/Win32Module.h"
#include "platform/FileHandle.h"
#include "platform/FileSystem.h"
#include "tests/support/ShellQuoted.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <sys/wait.h>

namespace {

// What one run left behind: its exit status, or -1 if it did not exit normally, and the two
// captured streams.
struct ToolResult {
    int status;
    std::string out;
    std::string err;
};

// Covers the values that text handling tends to spoil, such as zero, line feed and carriage
// return.
std::string AllBytes()
{
    std::string bytes;
    for (int i = 0; i < 256; ++i) {
        bytes += static_cast<char>(i);
    }
    return bytes;
}

class KflToolTest : public testing::Test {
protected:
    KflToolTest()
    {
        // Disk spelling (UTF-8) -> content; the package keeps CP1250 lower-case names.
        sources = {
            {"Level.xml", "<level/>"},
            {"Scenes/Hall/Hall.xml", "<scene name=\"hall\"/>"},
            {"Scenes/Hall/pano.kpn", AllBytes()},
            {"Scenes/Yard/Yard.xml", "<scene name=\"yard\"/>"},
            {"Items/items_hu.xml", std::string(70000, 'i')},
            {"Items/\xC3\x81rv\xC3\xADz.txt", "named"},
            {"empty.txt", ""},
        };
        // Written below source, outside any Data folder, so a loose file can't stand in for a
        // packed one when the package is mounted.
        for (const auto& [path, bytes] : sources) {
            folder.Write("source/Adv/" + path, bytes);
        }
    }

    // The arguments reach the shell as they are, so callers quote paths and anything with a
    // backslash. The two capture files are overwritten on each run, and system() waits for the
    // tool to end, so they are complete when read.
    ToolResult Run(const std::string& arguments) const
    {
        const std::filesystem::path out = folder.Path() / "tool.out";
        const std::filesystem::path err = folder.Path() / "tool.err";
        const std::string command = std::string(CALDREVIN_TOOLS_DIR) + "/kfltool " + arguments + " >'" +
                                    out.string() + "' 2>'" + err.string() + "'";
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFileBytes(out), ReadFileBytes(err)};
    }

    std::string Quoted(const std::string& belowFolder) const
    {
        return ShellQuoted(folder.Path() / belowFolder);
    }

    ToolResult Pack(const std::string& source, const std::string& target) const
    {
        // Creates the target's folder, since the tool reports an error when it is absent; the test
        // of that error calls Run directly.
        std::filesystem::create_directories((folder.Path() / target).parent_path());
        return Run("pack " + Quoted(source) + " " + Quoted(target));
    }

    TempFolder folder;
    std::map<std::string, std::string> sources;
};

TEST_F(KflToolTest, EveryPackedFileReadsBackThroughTheFileSystem)
{
    const ToolResult packed = Pack("source/Adv", "Data/Adv/adv.kfl");
    ASSERT_EQ(packed.status, 0) << packed.err;
    // Same order as a program start: the module folder, then the file system resolved against it,
    // then g_fileSystem, through which FileHandle opens.
    SetModuleFolderForTesting(folder.Path().c_str());
    const std::unique_ptr<FileSystem> fileSystem(CreateFileSystem("Data"));
    g_fileSystem = fileSystem.get();
    ASSERT_TRUE(fileSystem->Mount("Adv\\adv.kfl"));
    // Lookup path to key in sources. Case may differ, and the accented name is given in CP1250
    // here (0xC1, 0xED) but in UTF-8 on the disk.
    const std::map<std::string, std::string> lookups = {
        {"Adv\\Level.xml", "Level.xml"},
        {"adv\\scenes\\hall\\HALL.XML", "Scenes/Hall/Hall.xml"},
        {"Adv\\Scenes\\Hall\\pano.kpn", "Scenes/Hall/pano.kpn"},
        {"Adv\\Scenes\\Yard\\Yard.xml", "Scenes/Yard/Yard.xml"},
        {"Adv\\Items\\items_hu.xml", "Items/items_hu.xml"},
        {"Adv\\Items\\\xC1rv\xEDz.txt", "Items/\xC3\x81rv\xC3\xADz.txt"},
        {"Adv\\empty.txt", "empty.txt"},
    };
    for (const auto& [lookup, source] : lookups) {
        FileHandle file;
        ASSERT_TRUE(file.Open(lookup.c_str())) << lookup;
        std::string bytes(file.GetSize(), '\0');
        bytes.resize(file.Read(bytes.data(), static_cast<u32>(bytes.size())));
        EXPECT_EQ(bytes, sources.at(source)) << lookup;
    }
    g_fileSystem = nullptr;
    SetModuleFolderForTesting(nullptr);
}

TEST_F(KflToolTest, ListShowsLookupPathsInOrder)
{
    // The trailing slash must not cost the package its root name, which still comes out as "adv"
    // below.
    ASSERT_EQ(Pack("source/Adv/", "adv.kfl").status, 0);
    const ToolResult listed = Run("list " + Quoted("adv.kfl"));
    ASSERT_EQ(listed.status, 0) << listed.err;
    // Files of a folder come before its subfolders, with byte order among the names: 0xC1 sorts
    // after 'i', so the accented name follows items_hu.xml. Names are printed in UTF-8, and the
    // accented capital is not lowered.
    EXPECT_EQ(listed.out,
              "0 adv\\empty.txt\n"
              "8 adv\\level.xml\n"
              "70000 adv\\items\\items_hu.xml\n"
              "5 adv\\items\\\xC3\x81rv\xC3\xADz.txt\n"
              "20 adv\\scenes\\hall\\hall.xml\n"
              "256 adv\\scenes\\hall\\pano.kpn\n"
              "20 adv\\scenes\\yard\\yard.xml\n");
}

TEST_F(KflToolTest, CatWritesTheFilesBytes)
{
    ASSERT_EQ(Pack("source/Adv", "adv.kfl").status, 0);
    // Single quotes keep the shell from eating the backslashes. The output has to equal the entry
    // exactly, with no line break added.
    const ToolResult shown = Run("cat " + Quoted("adv.kfl") + " 'Adv\\Scenes\\Hall\\pano.kpn'");
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_EQ(shown.out, AllBytes());
    EXPECT_EQ(Run("cat " + Quoted("adv.kfl") + " 'adv\\items\\items_hu.xml'").out, sources.at("Items/items_hu.xml"));
}

TEST_F(KflToolTest, PackingIsDeterministic)
{
    // Different target names with equal bytes also show that the package does not record what it
    // is called.
    ASSERT_EQ(Pack("source/Adv", "first.kfl").status, 0);
    ASSERT_EQ(Pack("source/Adv", "second.kfl").status, 0);
    EXPECT_EQ(folder.Read("first.kfl"), folder.Read("second.kfl"));
}

TEST_F(KflToolTest, BadInputIsReportedWithStatusOne)
{
    ASSERT_EQ(Pack("source/Adv", "adv.kfl").status, 0);
    // Keeps the first 100 bytes of a good package, so the damage is truncation and not a wrong
    // magic.
    folder.Write("short.kfl", folder.Read("adv.kfl").substr(0, 100));
    // The two names differ only in case and would share one lookup name, so packing this folder
    // has to fail.
    folder.Write("clash/A.txt", "a");
    folder.Write("clash/a.txt", "b");
    const std::string commands[] = {
        "",
        "list",
        "frobnicate x",
        "list " + Quoted("short.kfl"),
        "list " + Quoted("missing.kfl"),
        "cat " + Quoted("adv.kfl") + " 'adv\\none.xml'",
        "cat " + Quoted("adv.kfl") + " 'other\\level.xml'",
        "pack " + Quoted("missing") + " " + Quoted("out.kfl"),
        "pack " + Quoted("clash") + " " + Quoted("out.kfl"),
        "pack " + Quoted("source/Adv") + " " + Quoted("no/such/folder/out.kfl"),
    };
    for (const std::string& arguments : commands) {
        const ToolResult result = Run(arguments);
        EXPECT_EQ(result.status, 1) << arguments;
        // Messages go to the error stream only, so output that is redirected to a file never holds
        // an error text.
        EXPECT_FALSE(result.err.empty()) << arguments;
        EXPECT_TRUE(result.out.empty()) << arguments;
    }
}

}  // namespace
