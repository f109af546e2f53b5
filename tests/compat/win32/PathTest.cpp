/*
 * Checks how Windows paths in code page 1250 become Linux paths in UTF-8. ToDiskPath is tested
 * first as plain text work, on a folder that does not exist, and then against real files in a
 * temporary folder, where the spelling on disk decides the result. PathStaysInside is tested
 * separately as a yes-or-no check on relative paths, and the two code page conversions on single
 * strings and on a round trip.
 */
#include "compat/win32/Win32Path.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct LexicalCase {
    const char* windowsPath;
    const char* diskPath;
};

// Names the case in test listings, instead of its raw bytes.
[[maybe_unused]] void PrintTo(const LexicalCase& testCase, std::ostream* os)
{
    *os << "windowsPath=" << (testCase.windowsPath != nullptr ? testCase.windowsPath : "null")
        << " diskPath=" << (testCase.diskPath != nullptr ? testCase.diskPath : "null");
}

class PathLexicalTest : public testing::TestWithParam<LexicalCase> {};

// Runs of separators count as one, "." is dropped and ".." removes the component before it. At the
// root a surplus ".." vanishes, so "\..\..\x" gives "/x"; a relative path keeps what it cannot
// cancel, so "n\..\..\x" gives "../x".
TEST_P(PathLexicalTest, BecomesTheLinuxForm)
{
    std::string diskPath;
    ASSERT_TRUE(ToDiskPath(GetParam().windowsPath, diskPath));
    EXPECT_EQ(diskPath, GetParam().diskPath);
}

// The folder does not exist, so every component is kept as spelled.
INSTANTIATE_TEST_SUITE_P(Cases, PathLexicalTest, testing::Values(
    LexicalCase{"\\caldrevin-none\\Level_00\\Items\\a.kim", "/caldrevin-none/Level_00/Items/a.kim"},
    LexicalCase{"\\caldrevin-none\\\\Data\\\\\\x", "/caldrevin-none/Data/x"},
    LexicalCase{"\\caldrevin-none\\.\\a\\.\\b", "/caldrevin-none/a/b"},
    LexicalCase{"\\caldrevin-none\\a\\b\\..\\c", "/caldrevin-none/a/c"},
    LexicalCase{"\\caldrevin-none/mixed\\separators/x", "/caldrevin-none/mixed/separators/x"},
    LexicalCase{"\\..\\..\\caldrevin-none", "/caldrevin-none"},
    LexicalCase{"caldrevin-none\\..\\..\\x", "../x"},
    LexicalCase{"\\caldrevin-none\\trailing\\", "/caldrevin-none/trailing"},
    LexicalCase{"\\caldrevin-none\\\xC1rv\xEDzt\xFBr\xF5", "/caldrevin-none/\xC3\x81rv\xC3\xADzt\xC5\xB1r\xC5\x91"},
    LexicalCase{"\\caldrevin-none\\\x80\x8A", "/caldrevin-none/\xE2\x82\xAC\xC5\xA0"}));

TEST(Path, DrivesAndEmptyPathsNeverResolve)
{
    std::string diskPath;
    EXPECT_FALSE(ToDiskPath("c:\\Caldrevin\\Data", diskPath));
    EXPECT_FALSE(ToDiskPath("D:", diskPath));
    EXPECT_FALSE(ToDiskPath("", diskPath));
    EXPECT_FALSE(ToDiskPath(nullptr, diskPath));
}

// Resolve translates a Windows path below the temporary folder and Disk spells the expected file
// below the same folder, so comparing the two shows which on-disk spelling was picked.
class PathCaseTest : public testing::Test {
protected:
    std::string Resolve(const std::string& belowFolder) const
    {
        std::string diskPath;
        EXPECT_TRUE(ToDiskPath((folder.WindowsPath() + belowFolder).c_str(), diskPath));
        return diskPath;
    }
    std::string Disk(const std::string& belowFolder) const { return folder.Path().string() + belowFolder; }

    TempFolder folder;
};

TEST_F(PathCaseTest, ComponentsMatchWithoutRegardToAsciiCase)
{
    folder.Write("Data/System/Screens/main.xml", "x");
    EXPECT_EQ(Resolve("\\data\\SYSTEM\\screens\\MAIN.XML"), Disk("/Data/System/Screens/main.xml"));
    // The folder is entered, left by ".." and entered again in another spelling; both spellings
    // must lead to the same folder.
    EXPECT_EQ(Resolve("\\Data\\system\\Screens\\..\\screens\\Main.xml"), Disk("/Data/System/Screens/main.xml"));
}

TEST_F(PathCaseTest, ExactSpellingFirstElseFirstInByteOrder)
{
    folder.Write("abc", "lower");
    folder.Write("ABC", "upper");
    folder.Write("aBc", "mixed");
    EXPECT_EQ(Resolve("\\abc"), Disk("/abc"));
    EXPECT_EQ(Resolve("\\aBc"), Disk("/aBc"));
    // No file is spelled "Abc", so the candidates are taken in byte order: 'A' (0x41) sorts before
    // 'a' (0x61), which puts "ABC" ahead of "aBc" and "abc".
    EXPECT_EQ(Resolve("\\Abc"), Disk("/ABC"));
}

TEST_F(PathCaseTest, MissingPartsKeepTheCallersSpelling)
{
    folder.Write("Data/x", "x");
    // "DATA" exists as "Data" and takes the disk's spelling. "Save" does not exist, so it and what
    // follows it stay as the caller wrote them.
    EXPECT_EQ(Resolve("\\DATA\\Save\\Ruma.sav"), Disk("/Data/Save/Ruma.sav"));
}

TEST_F(PathCaseTest, Cp1250NamesFindTheirUtf8Files)
{
    folder.Write("\xC3\x81rv\xC3\xADz.txt", "x");
    // The accented letters are given in the case they have on disk; only the ASCII letters around
    // them differ.
    EXPECT_EQ(Resolve("\\\xC1RV\xEDZ.TXT"), Disk("/\xC3\x81rv\xC3\xADz.txt"));
}

struct InsideCase {
    const char* relativePath;
    bool staysInside;
};

// Names the case in test listings, instead of its raw bytes.
[[maybe_unused]] void PrintTo(const InsideCase& testCase, std::ostream* os)
{
    *os << "relativePath=" << (testCase.relativePath != nullptr ? testCase.relativePath : "null")
        << " staysInside=" << static_cast<int>(testCase.staysInside);
}

class PathInsideTest : public testing::TestWithParam<InsideCase> {};

// The depth may not drop below the start at any point, even if the path comes back later:
// "a\b\..\..\c" goes 1, 2, 1, 0, 1 and passes, "a\..\..\b" goes 1, 0, -1 and fails. Doubled
// separators add no depth and "..." is an ordinary name. A leading separator or a colon in any
// component is refused outright.
TEST_P(PathInsideTest, ClimbingOutIsRefused)
{
    EXPECT_EQ(PathStaysInside(GetParam().relativePath), GetParam().staysInside) << GetParam().relativePath;
}

INSTANTIATE_TEST_SUITE_P(Cases, PathInsideTest, testing::Values(
    InsideCase{"System\\screens\\main.xml", true},
    InsideCase{"Scenes\\..\\Items\\A.xml", true},
    InsideCase{".\\a\\.\\b", true},
    InsideCase{"a\\b\\..\\..\\c", true},
    InsideCase{"a\\...\\b", true},
    InsideCase{"", true},
    InsideCase{"..\\Caldrevin.ini", false},
    InsideCase{"a\\..\\..\\b", false},
    InsideCase{"a/../../b", false},
    InsideCase{"a\\\\..\\\\..\\b", false},
    InsideCase{"\\etc\\passwd", false},
    InsideCase{"/etc/passwd", false},
    InsideCase{"c:\\windows", false},
    InsideCase{"c:x", false},
    InsideCase{"a\\c:\\b", false}));

TEST(Path, NullIsNotInside)
{
    EXPECT_FALSE(PathStaysInside(nullptr));
}

TEST(Path, EveryCp1250ByteSurvivesTheRoundTrip)
{
    std::string all;
    // The counter is an int because an eight-bit one could not reach 256 and the loop would not
    // end.
    for (int byte = 1; byte < 256; ++byte) {
        all += static_cast<char>(byte);
    }
    std::string back;
    EXPECT_TRUE(Utf8ToCp1250(Cp1250ToUtf8(all), back));
    EXPECT_EQ(back, all);
}

// The field exact is false once something had to be replaced, but the converted text is still
// delivered. A malformed sequence costs one question mark as a whole, not one per byte: the three
// bytes ED A0 80 give a single "?".
struct Utf8Case {
    const char* utf8;
    const char* cp1250;
    bool exact;
};

// Names the case in test listings, instead of its raw bytes.
[[maybe_unused]] void PrintTo(const Utf8Case& testCase, std::ostream* os)
{
    *os << "utf8=" << (testCase.utf8 != nullptr ? testCase.utf8 : "null");
}

class PathUtf8Test : public testing::TestWithParam<Utf8Case> {};

TEST_P(PathUtf8Test, BecomesCp1250)
{
    std::string out;
    EXPECT_EQ(Utf8ToCp1250(GetParam().utf8, out), GetParam().exact);
    EXPECT_EQ(out, GetParam().cp1250);
}

INSTANTIATE_TEST_SUITE_P(Cases, PathUtf8Test, testing::Values(
    Utf8Case{"plain", "plain", true},
    Utf8Case{"\xC5\x91z", "\xF5z", true},
    Utf8Case{"\xE6\x97\xA5x", "?x", false},
    Utf8Case{"\xF0\x9F\x98\x80", "?", false},
    Utf8Case{"\xC3", "?", false},
    Utf8Case{"\xC0\xAF", "?", false},
    Utf8Case{"\xED\xA0\x80", "?", false}));

}  // namespace
