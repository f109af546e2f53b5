/*
 * Checks how Package loads a package file, finds entries by path and refuses damaged input. Tests
 * build a PackageImage in memory, write it to p.kfl in a temporary folder and load it into the
 * fixture's Package, which lookups, reads and listings then use. The refusal cases change one
 * field of a good image or cut its bytes short, so that each load fails for one known reason. A
 * failed load has to leave the package empty.
 */
#include "platform/Package.h"

#include "platform/PackageWriter.h"
#include "tests/support/PackageFiles.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// root "system": files a.txt, screens\main.xml, screens\menu\b.xml, sounds\c.mp3.
PackageImage SampleImage()
{
    // The mixed case is deliberate input: the names are stored in lower case, and both spellings
    // of "screens" end up as one folder.
    return PackageImageOf("System", {{"a.txt", "AAA"},
                                     {"Screens\\main.xml", "<main/>"},
                                     {"screens\\menu\\b.xml", "<b/>"},
                                     {"sounds\\c.mp3", "mp3"}});
}

class PackageTest : public testing::Test {
protected:
    // Each load rewrites p.kfl and reuses the same Package object, so a second load in one test
    // also shows what becomes of the first one's entries.
    bool Load(const PackageImage& image)
    {
        WritePackage(folder, "p.kfl", image);
        return package.Load(PackagePath().c_str());
    }
    bool LoadBytes(const std::string& bytes)
    {
        folder.Write("p.kfl", bytes);
        return package.Load(PackagePath().c_str());
    }
    std::string PackagePath() const { return folder.WindowsPath() + "\\p.kfl"; }

    // Takes a path already in lookup form, since Package compares names as they are and does not
    // fold case.
    std::string ReadEntry(const char* lookup) const
    {
        std::unique_ptr<VfsPackedFile> file = package.OpenFile(lookup);
        if (file == nullptr) {
            return "<missing>";
        }
        std::string text(file->GetSize(), '\0');
        text.resize(file->Read(text.data(), static_cast<u32>(text.size())));
        return text;
    }

    TempFolder folder;
    Package package;
};

TEST_F(PackageTest, FindsEntriesUnderTheRootName)
{
    ASSERT_TRUE(Load(SampleImage()));
    EXPECT_EQ(ReadEntry("system\\a.txt"), "AAA");
    EXPECT_EQ(ReadEntry("system\\screens\\main.xml"), "<main/>");
    // Leading backslashes are skipped before the root name is compared.
    EXPECT_EQ(ReadEntry("\\\\system\\screens\\menu\\b.xml"), "<b/>");
    EXPECT_EQ(ReadEntry("system\\sounds\\c.mp3"), "mp3");
}

struct MissCase {
    const char* lookup;
};

// Names the case in test listings, instead of its raw bytes.
[[maybe_unused]] void PrintTo(const MissCase& testCase, std::ostream* os)
{
    *os << "lookup=" << (testCase.lookup != nullptr ? testCase.lookup : "null");
}

// Takes the parameter interface rather than TestWithParam, because PackageTest already derives
// from testing::Test and a second such base would be ambiguous.
class PackageMissTest : public PackageTest, public testing::WithParamInterface<MissCase> {};

TEST_P(PackageMissTest, IsNotFound)
{
    ASSERT_TRUE(Load(SampleImage()));
    EXPECT_EQ(package.Find(GetParam().lookup), nullptr);
    EXPECT_EQ(package.OpenFile(GetParam().lookup), nullptr);
}

// Names must match in full: "sys" and "systemx" both miss "system", and "a.tx" misses "a.txt".
// Upper case misses because folding is done before the lookup. A folder is not found as a file,
// and b.xml is found neither one level too high nor with "screens" left out.
INSTANTIATE_TEST_SUITE_P(Cases, PackageMissTest, testing::Values(
    MissCase{"other\\a.txt"},
    MissCase{"sys\\a.txt"},
    MissCase{"systemx\\a.txt"},
    MissCase{"a.txt"},
    MissCase{"System\\a.txt"},
    MissCase{"system\\a.tx"},
    MissCase{"system\\screen\\main.xml"},
    MissCase{"system\\screens\\menu"},
    MissCase{"system\\screens\\b.xml"},
    MissCase{"system\\menu\\b.xml"},
    MissCase{""}));

// A package past 4 GiB is not taken for the few bytes its size's low 32 bits give: what lies in its
// first 4 GiB is found and read.
TEST_F(PackageTest, APackagePastFourGiBIsMountedWhole)
{
    WritePackage(folder, "p.kfl", SampleImage());
    // Growing the file leaves its beginning alone, so the tables and offsets stay valid. The low
    // 32 bits of the new size are 5, too few even for the header, so a truncated size would make
    // the load fail.
    std::filesystem::resize_file(folder.Path() / "p.kfl", (std::uintmax_t{1} << 32) + 5);
    ASSERT_TRUE(package.Load(PackagePath().c_str()));
    EXPECT_EQ(ReadEntry("system\\a.txt"), "AAA");
    EXPECT_EQ(ReadEntry("system\\sounds\\c.mp3"), "mp3");
}

TEST_F(PackageTest, AnEmptyRootNameTakesPathsWithoutAFolder)
{
    // With an empty root name the lookup starts directly at the file, with no backslash in front.
    ASSERT_TRUE(Load(PackageImageOf("", {{"readme.txt", "hello"}})));
    EXPECT_EQ(ReadEntry("readme.txt"), "hello");
    EXPECT_EQ(ReadEntry("x\\readme.txt"), "<missing>");
}

TEST_F(PackageTest, ListsEveryFileFolderByFolder)
{
    ASSERT_TRUE(Load(SampleImage()));
    std::vector<std::string> listed;
    package.ForEachFile([&](const std::string_view path, const PackageFile& file) {
        listed.push_back(std::string(path) + " " + std::to_string(file.dataSize));
    });
    // A folder's own files come first, then each subfolder with everything below it: menu is
    // listed before sounds. The number is the entry's data size.
    EXPECT_EQ(listed, (std::vector<std::string>{"system\\a.txt 3", "system\\screens\\main.xml 7",
                                                "system\\screens\\menu\\b.xml 4", "system\\sounds\\c.mp3 3"}));
}

TEST_F(PackageTest, AnEmptyEntryReadsNothing)
{
    ASSERT_TRUE(Load(PackageImageOf("p", {{"empty", ""}, {"full", "x"}})));
    // An empty string, not "<missing>": an entry of size 0 is found and opens.
    EXPECT_EQ(ReadEntry("p\\empty"), "");
    EXPECT_EQ(ReadEntry("p\\full"), "x");
}

TEST_F(PackageTest, AFailedLoadLeavesNothingToFind)
{
    ASSERT_TRUE(Load(SampleImage()));
    // Five bytes hold the magic and nothing else. The good tables loaded before must not survive
    // this failure, neither for lookups nor for listing.
    EXPECT_FALSE(LoadBytes("KFL10"));
    EXPECT_EQ(package.Find("system\\a.txt"), nullptr);
    int visited = 0;
    package.ForEachFile([&](std::string_view, const PackageFile&) { ++visited; });
    EXPECT_EQ(visited, 0);
}

TEST_F(PackageTest, AnotherMagicIsRefused)
{
    std::vector<u8> bytes = SampleImage().Serialize();
    // Changes the last character of the magic, KFL10 to KFL11, and leaves the rest valid, so only
    // the magic check can refuse it.
    bytes[4] = '1';
    EXPECT_FALSE(LoadBytes(std::string(bytes.begin(), bytes.end())));
}

TEST_F(PackageTest, MissingFilesAndOverlongPathsDoNotLoad)
{
    EXPECT_FALSE(package.Load((folder.WindowsPath() + "\\none.kfl").c_str()));
    EXPECT_FALSE(package.Load(std::string(300, 'a').c_str()));
    EXPECT_FALSE(package.Load(nullptr));
}

// One way to spoil a good image. The damage is applied to the fields before they are serialized,
// and the result is then cut to keptBytes. The name becomes part of the test's name, so it has to
// be unique and made of letters and digits.
struct BadCase {
    const char* name;
    std::function<void(PackageImage&)> damage;
    std::size_t keptBytes;
};

// Names the case in test listings, instead of its raw bytes.
[[maybe_unused]] void PrintTo(const BadCase& testCase, std::ostream* os)
{
    *os << testCase.name;
}

class PackageBadTest : public PackageTest, public testing::WithParamInterface<BadCase> {};

TEST_P(PackageBadTest, IsRefused)
{
    PackageImage image = SampleImage();
    GetParam().damage(image);
    const std::vector<u8> bytes = image.Serialize();
    // Taking the smaller value lets a case ask for more bytes than there are and simply get the
    // whole image.
    const std::size_t kept = std::min(bytes.size(), GetParam().keptBytes);
    EXPECT_FALSE(LoadBytes(std::string(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(kept))));
    EXPECT_EQ(package.Find("system\\a.txt"), nullptr);
}

// The largest size_t, which keeps the image uncut.
constexpr std::size_t kWhole = ~std::size_t{0};

// The first cases cut the file, and the next give counts, sizes or offsets that reach past its
// end. An index equal to the count is already out of range, as in dirs[0].child = dirCount. The
// loop cases keep their indexes in range, so bounds checks alone would pass them: files[0].next =
// 0 would make a walk of that chain endless. Two folders sharing one file chain are refused as
// well.
INSTANTIATE_TEST_SUITE_P(Cases, PackageBadTest, testing::Values(
    BadCase{"Empty", [](PackageImage&) {}, 0},
    BadCase{"TruncatedHeader", [](PackageImage&) {}, 28},
    BadCase{"OnlyTheMagic", [](PackageImage&) {}, 5},
    BadCase{"TruncatedTables", [](PackageImage&) {}, 60},
    BadCase{"TruncatedData", [](PackageImage& i) { i.data.pop_back(); }, kWhole},
    BadCase{"NoDirectories", [](PackageImage& i) { i.dirCount = 0; }, kWhole},
    BadCase{"DirCountPastTheFile", [](PackageImage& i) { i.dirCount = 0x10000000; }, kWhole},
    BadCase{"HugeDirCount", [](PackageImage& i) { i.dirCount = 0xFFFFFFFF; }, kWhole},
    BadCase{"FileCountPastTheFile", [](PackageImage& i) { i.fileCount += 1000; }, kWhole},
    BadCase{"DirOffsetPastTheFile", [](PackageImage& i) { i.dirTableOffset = 0xFFFFFFF0; }, kWhole},
    BadCase{"FileOffsetPastTheFile", [](PackageImage& i) { i.fileTableOffset = 0x7FFFFFFF; }, kWhole},
    BadCase{"NameTablePastTheFile", [](PackageImage& i) { i.nameTableSize = 0xFFFFFFFF; }, kWhole},
    BadCase{"NoNameTable", [](PackageImage& i) { i.nameTableSize = 0; }, kWhole},
    BadCase{"DirNameOutsideTheTable", [](PackageImage& i) { i.dirs[1].nameOffset = i.nameTableSize; }, kWhole},
    BadCase{"FileNameOutsideTheTable", [](PackageImage& i) { i.files[0].nameOffset = 0x80000000; }, kWhole},
    BadCase{"ChildIndexPastTheTable", [](PackageImage& i) { i.dirs[0].child = i.dirCount; }, kWhole},
    BadCase{"FirstFileIndexPastTheTable", [](PackageImage& i) { i.dirs[2].firstFile = i.fileCount; }, kWhole},
    BadCase{"NextFileIndexPastTheTable", [](PackageImage& i) { i.files[0].next = 77; }, kWhole},
    BadCase{"SiblingLoop", [](PackageImage& i) { i.dirs[2].sibling = i.dirs[0].child; }, kWhole},
    BadCase{"SiblingOfItself", [](PackageImage& i) { i.dirs[2].sibling = 2; }, kWhole},
    BadCase{"ChildIsTheRoot", [](PackageImage& i) { i.dirs[1].child = 0; }, kWhole},
    BadCase{"FileLoop", [](PackageImage& i) { i.files[2].next = 1; }, kWhole},
    BadCase{"FileOfItself", [](PackageImage& i) { i.files[0].next = 0; }, kWhole},
    BadCase{"SharedFileChain", [](PackageImage& i) { i.dirs[2].firstFile = i.dirs[1].firstFile; }, kWhole},
    BadCase{"DataPastTheFile", [](PackageImage& i) { i.files[3].dataSize = 0x1000; }, kWhole},
    BadCase{"DataOffsetPastTheFile", [](PackageImage& i) { i.files[0].dataOffset = 0xFFFFFFFF; }, kWhole}),
    [](const testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

}  // namespace
