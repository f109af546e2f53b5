/*
 * Checks how a path becomes an open file: it is normalized to a lookup form, searched for in the
 * mounted packages and then tried as a loose file below the data folder. The fixture builds a
 * program folder with its own file system and publishes it through g_fileSystem, which FileHandle
 * opens through. Tests add packages or loose files, mount what they need and read back by path.
 * The module folder and g_fileSystem are process-wide state, so whoever sets them has to put them
 * back.
 */
#include "platform/FileSystem.h"

#include "compat/win32/Win32Module.h"
#include "platform/FileHandle.h"
#include "tests/support/PackageFiles.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

namespace {

// One path as a caller spells it and the form expected from NormalizeLookupPath.
struct NormalizeCase {
    const char* path;
    const char* lookup;
};

// Names the case in test listings, instead of its raw bytes.
[[maybe_unused]] void PrintTo(const NormalizeCase& testCase, std::ostream* os)
{
    *os << "path=" << (testCase.path != nullptr ? testCase.path : "null")
        << " lookup=" << (testCase.lookup != nullptr ? testCase.lookup : "null");
}

class FileSystemNormalizeTest : public testing::TestWithParam<NormalizeCase> {};

TEST_P(FileSystemNormalizeTest, GivesTheLookupForm)
{
    char lookup[kPathFieldSize];
    ASSERT_TRUE(NormalizeLookupPath(GetParam().path, lookup));
    EXPECT_STREQ(lookup, GetParam().lookup);
}

// A ".." removes the name before it but not a backslash in front of that name, so
// "Scenes\..\Items\A.xml" keeps a leading backslash. A ".." with nothing before it stays. The "\."
// in "a\.hidden" is dropped even though a name follows, giving "ahidden". Only ASCII letters are
// lowered: the byte 0xC1, a capital in CP1250, comes out unchanged.
INSTANTIATE_TEST_SUITE_P(Cases, FileSystemNormalizeTest, testing::Values(
    NormalizeCase{"System\\Screens\\Main.XML", "system\\screens\\main.xml"},
    NormalizeCase{"Scenes\\..\\Items\\A.xml", "\\items\\a.xml"},
    NormalizeCase{".\\system\\\\screens\\main.xml", "system\\screens\\main.xml"},
    NormalizeCase{"a\\\\\\\\b", "a\\b"},
    NormalizeCase{"a\\b\\..\\c", "a\\c"},
    NormalizeCase{"a\\b\\c\\..\\..\\d", "a\\d"},
    NormalizeCase{"a\\.\\b", "a\\b"},
    NormalizeCase{"a\\.hidden", "ahidden"},
    NormalizeCase{"a\\b\\..", "a"},
    NormalizeCase{"\\..\\x", "\\x"},
    NormalizeCase{"..\\x", "..\\x"},
    NormalizeCase{"LEVEL_00\\\xC1rv\xEDz.xml", "level_00\\\xC1rv\xEDz.xml"},
    NormalizeCase{"", ""}));

// 259 characters is the longest path accepted, and a null path is refused rather than read as
// empty.
TEST(FileSystemNormalize, PathsPast259CharactersAreRefused)
{
    char lookup[kPathFieldSize];
    EXPECT_TRUE(NormalizeLookupPath(std::string(259, 'a').c_str(), lookup));
    EXPECT_FALSE(NormalizeLookupPath(std::string(260, 'a').c_str(), lookup));
    EXPECT_FALSE(NormalizeLookupPath(nullptr, lookup));
}

// A program folder with a "Data" folder beside the executable; the global file system over it.
class FileSystemTest : public testing::Test {
protected:
    // The module folder has to be set first, because CreateFileSystem resolves "Data" against it.
    FileSystemTest()
    {
        SetModuleFolderForTesting(folder.Path().c_str());
        fileSystem.reset(CreateFileSystem("Data"));
        g_fileSystem = fileSystem.get();
    }
    // This body runs before the members are destroyed, so g_fileSystem is cleared while its object
    // still exists. The members then go in reverse order, the file system before the folder it
    // reads from.
    ~FileSystemTest() override
    {
        g_fileSystem = nullptr;
        SetModuleFolderForTesting(nullptr);
    }

    void AddPackage(const std::string& relative, const PackageImage& image)
    {
        WritePackage(folder, "Data/" + relative, image);
    }

    // Gives "<missing>" when the open fails, so a failed open can't be confused with an empty
    // file.
    static std::string ReadAll(const char* path)
    {
        FileHandle file;
        if (!file.Open(path, kModeRead)) {
            return "<missing>";
        }
        std::string text(file.GetSize(), '\0');
        // Cuts the text to the bytes actually read, so a short read shows up as a shorter string
        // instead of trailing zeros.
        text.resize(file.Read(text.data(), static_cast<u32>(text.size())));
        return text;
    }

    TempFolder folder;
    std::unique_ptr<FileSystem> fileSystem;
};

TEST_F(FileSystemTest, TheBaseIsTheDataFolderBesideTheProgram)
{
    char base[kPathFieldSize];
    fileSystem->GetBasePath(base);
    EXPECT_EQ(std::string(base), folder.WindowsPath() + "\\Data\\");
}

TEST_F(FileSystemTest, APackagedFileWinsOverALooseOne)
{
    // The packed and the loose file answer to the same path with different content, so the text
    // read back tells which one was chosen. The second spelling reaches the packed entry only
    // after normalizing.
    AddPackage("System/system.kfl", PackageImageOf("system", {{"screens\\main.xml", "packed"}}));
    folder.Write("Data/System/screens/main.xml", "loose");
    ASSERT_TRUE(fileSystem->Mount("System\\system.kfl"));
    EXPECT_EQ(ReadAll("System\\Screens\\Main.xml"), "packed");
    EXPECT_EQ(ReadAll(".\\system\\\\screens\\main.xml"), "packed");
}

TEST_F(FileSystemTest, ALooseFileIsReadUnderTheCallersSpelling)
{
    AddPackage("System/system.kfl", PackageImageOf("system", {{"a.xml", "packed"}}));
    folder.Write("Data/Level_00/Scenes/Hall.xml", "loose");
    ASSERT_TRUE(fileSystem->Mount("System\\system.kfl"));
    EXPECT_EQ(ReadAll("level_00\\scenes\\hall.xml"), "loose");
    // No Items folder exists on the disk, yet the path opens: the ".." cancels it without the
    // folder being needed.
    EXPECT_EQ(ReadAll("Level_00\\Items\\..\\Scenes\\Hall.xml"), "loose");
    EXPECT_EQ(ReadAll("level_00\\scenes\\none.xml"), "<missing>");
}

TEST_F(FileSystemTest, ALaterMountWins)
{
    // Both packages carry the root name "adv". The update holds only items\a.xml, so b.xml has to
    // fall through to the package mounted earlier.
    AddPackage("adv/adv.kfl", PackageImageOf("adv", {{"items\\a.xml", "first"}, {"b.xml", "only first"}}));
    AddPackage("adv/update_01.kfl", PackageImageOf("adv", {{"items\\a.xml", "update"}}));
    ASSERT_TRUE(fileSystem->Mount("adv\\adv.kfl"));
    ASSERT_TRUE(fileSystem->Mount("adv\\update_01.kfl"));
    EXPECT_EQ(ReadAll("adv\\items\\a.xml"), "update");
    EXPECT_EQ(ReadAll("adv\\b.xml"), "only first");
    EXPECT_EQ(ReadAll("adv\\Scenes\\..\\Items\\A.xml"), "update");
}

TEST_F(FileSystemTest, ARootNameMismatchMisses)
{
    // The root name is part of the lookup path, so leaving it out misses just as a wrong one does.
    AddPackage("System/system.kfl", PackageImageOf("system", {{"screens\\main.xml", "packed"}}));
    ASSERT_TRUE(fileSystem->Mount("System\\system.kfl"));
    EXPECT_EQ(ReadAll("other\\screens\\main.xml"), "<missing>");
    EXPECT_EQ(ReadAll("screens\\main.xml"), "<missing>");
}

TEST_F(FileSystemTest, MountRefusesMissingBadAndOutsidePackages)
{
    folder.Write("Data/System/broken.kfl", "KFL10 and nothing more");
    // Puts a file beside Data for the "..\" mount to aim at, so that refusal isn't merely a
    // missing file. The inner call also writes Data/inside.kfl, which the last check mounts.
    folder.Write("outside.kfl", WritePackage(folder, "Data/inside.kfl", PackageImageOf("x", {{"a", "b"}})));
    EXPECT_FALSE(fileSystem->Mount("System\\missing.kfl"));
    EXPECT_FALSE(fileSystem->Mount("System\\broken.kfl"));
    EXPECT_FALSE(fileSystem->Mount("..\\outside.kfl"));
    EXPECT_FALSE(fileSystem->Mount("c:\\outside.kfl"));
    EXPECT_FALSE(fileSystem->Mount(""));
    EXPECT_TRUE(fileSystem->Mount("inside.kfl"));
}

TEST_F(FileSystemTest, DiskPathsCannotClimbOutOfTheDataFolder)
{
    // The file exists one level above Data, so each miss below comes from refusing the path: a
    // direct climb, a climb hidden behind a folder name, and a full path. Reading x.txt shows that
    // ordinary loose files still open.
    folder.Write("Caldrevin.ini", "secret");
    folder.Write("Data/x.txt", "x");
    EXPECT_EQ(ReadAll("..\\Caldrevin.ini"), "<missing>");
    EXPECT_EQ(ReadAll("System\\..\\..\\Caldrevin.ini"), "<missing>");
    EXPECT_EQ(ReadAll((folder.WindowsPath() + "\\Caldrevin.ini").c_str()), "<missing>");
    EXPECT_EQ(ReadAll("x.txt"), "x");
}

TEST_F(FileSystemTest, PackedReadsAndSeeksStayInsideTheEntry)
{
    // The entry under test has neighbours of other letters on both sides, so a read that strayed
    // past its bounds would bring back A or C.
    AddPackage("p.kfl", PackageImageOf("p", {{"a.bin", "AAAA"}, {"b.bin", "0123456789"}, {"c.bin", "CCCC"}}));
    ASSERT_TRUE(fileSystem->Mount("p.kfl"));
    FileHandle file;
    ASSERT_TRUE(file.Open("p\\b.bin"));
    EXPECT_EQ(file.GetSize(), 10u);
    char bytes[32] = {};
    EXPECT_EQ(file.Seek(6, kSeekFromStart), 6u);
    EXPECT_EQ(file.Read(bytes, sizeof bytes), 4u);
    EXPECT_EQ(std::string(bytes, 4), "6789");
    EXPECT_EQ(file.Read(bytes, sizeof bytes), 0u);
    // Packed seeks clamp to the entry: 10 + 5 stops at 10, 10 - 3 gives 7, and 7 - 50 stops at 0.
    // The unknown origin 9 then leaves the position at 0.
    EXPECT_EQ(file.Seek(5, kSeekFromEnd), 10u);
    EXPECT_EQ(file.Seek(-3, kSeekFromCurrent), 7u);
    EXPECT_EQ(file.Seek(-50, kSeekFromCurrent), 0u);
    EXPECT_EQ(file.Seek(2, 9), 0u);
    EXPECT_EQ(file.Tell(), 0u);
    file.SeekEnd();
    EXPECT_EQ(file.Tell(), 10u);
    file.Rewind();
    EXPECT_EQ(file.Read(bytes, 3), 3u);
    EXPECT_EQ(std::string(bytes, 3), "012");
    // Packed entries are read-only, so a write takes no bytes.
    EXPECT_EQ(file.Write(bytes, 3), 0u);
}

TEST_F(FileSystemTest, EachOpenFileHasItsOwnPosition)
{
    AddPackage("p.kfl", PackageImageOf("p", {{"a.bin", "abcdef"}}));
    ASSERT_TRUE(fileSystem->Mount("p.kfl"));
    FileHandle first;
    FileHandle second;
    ASSERT_TRUE(first.Open("p\\a.bin"));
    ASSERT_TRUE(second.Open("p\\a.bin"));
    char byte = 0;
    // Moving only the first handle before the second reads would make the second see 'e' if they
    // shared a position. The first then still reads 'e' at 4, unmoved by the other's read.
    first.Seek(4, kSeekFromStart);
    ASSERT_EQ(second.Read(&byte, 1), 1u);
    EXPECT_EQ(byte, 'a');
    ASSERT_EQ(first.Read(&byte, 1), 1u);
    EXPECT_EQ(byte, 'e');
}

// Uses no fixture and relies on g_fileSystem being null, the state the fixture's destructor
// restores. Calls on the handle after the failed open have to be harmless and answer 0.
TEST(FileSystemHandle, WithoutAFileSystemNothingOpens)
{
    FileHandle file;
    char byte = 0;
    EXPECT_FALSE(file.Open("System\\a.xml"));
    EXPECT_EQ(file.Read(&byte, 1), 0u);
    EXPECT_EQ(file.GetSize(), 0u);
    EXPECT_EQ(file.Tell(), 0u);
    EXPECT_EQ(file.Seek(1, kSeekFromStart), 0u);
    file.SeekEnd();
    file.Close();
}

TEST(FileSystemResolve, NamesWithADriveStandAsTheyAre)
{
    char path[kPathFieldSize];
    EXPECT_STREQ(ResolvePath("c:\\Games\\Data", path), "c:\\Games\\Data");
    SetModuleFolderForTesting("/opt/caldrevin");
    // A relative name gets the module folder in front, with its forward slashes turned into
    // backslashes. A name too long for the field gives an empty string, not a cut one.
    EXPECT_STREQ(ResolvePath("Data", path), "\\opt\\caldrevin\\Data");
    EXPECT_STREQ(ResolvePath(std::string(300, 'x').c_str(), path), "");
    SetModuleFolderForTesting(nullptr);
}

TEST(FileSystemBase, TheBaseEndsWithOneBackslash)
{
    char base[kPathFieldSize];
    FileSystem(".\\Data").GetBasePath(base);
    EXPECT_STREQ(base, ".\\Data\\");
    FileSystem("Data\\").GetBasePath(base);
    EXPECT_STREQ(base, "Data\\");
    // The path alone would fit, but the closing backslash would make it 260 characters, so the
    // base comes out empty.
    FileSystem(std::string(259, 'x').c_str()).GetBasePath(base);
    EXPECT_STREQ(base, "");
}

}  // namespace
