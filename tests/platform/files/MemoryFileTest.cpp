/*
 * Checks MemoryFile, which reads its whole content up front and then serves reads and seeks from
 * memory. Content comes from another stream through OpenFrom, here a StringStream over a literal,
 * or from the disk through Open. Two helpers do the repeated work: one fills a file from a string,
 * the other reads text back.
 */
#include "platform/MemoryFile.h"

#include "tests/platform/files/StringStream.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// Asks for count bytes but returns only those that arrived, so callers can pass a generous count.
std::string ReadText(MemoryFile& file, const u32 count)
{
    std::string text(count, '\0');
    text.resize(file.Read(text.data(), count));
    return text;
}

// The source stream ends with this function, so the returned file has to hold its own copy of the
// bytes.
MemoryFile Holding(const std::string& text)
{
    StringStream source(text);
    MemoryFile file;
    EXPECT_TRUE(file.OpenFrom(source, static_cast<u32>(text.size())));
    return file;
}

// Start is set first from the beginning of the file; offset and origin are then applied, and
// position is where that has to land.
struct SeekCase {
    i32 start;
    i32 offset;
    i32 origin;
    u32 position;
};

// Names the case in test listings, instead of its raw bytes.
[[maybe_unused]] void PrintTo(const SeekCase& testCase, std::ostream* os)
{
    *os << "start=" << testCase.start << " offset=" << testCase.offset << " origin=" << testCase.origin
        << " position=" << testCase.position;
}

class MemoryFileSeekTest : public testing::TestWithParam<SeekCase> {};

TEST_P(MemoryFileSeekTest, LandsInsideTheContent)
{
    MemoryFile file = Holding("0123456789");
    file.Seek(GetParam().start, kSeekFromStart);
    EXPECT_EQ(file.Seek(GetParam().offset, GetParam().origin), GetParam().position);
    EXPECT_EQ(file.Tell(), GetParam().position);
}

// Results are held between 0 and 10: 3 - 7 gives 0 and 10 + 5 gives 10. The unknown origin 7
// leaves the position at 3. The last case adds 2147483647 to 10, which would wrap to a negative
// number in 32-bit arithmetic and land on 0 instead of 10.
INSTANTIATE_TEST_SUITE_P(Cases, MemoryFileSeekTest, testing::Values(
    SeekCase{3, 4, kSeekFromStart, 4},
    SeekCase{3, -5, kSeekFromStart, 0},
    SeekCase{3, 20, kSeekFromStart, 10},
    SeekCase{3, 2, kSeekFromCurrent, 5},
    SeekCase{3, -7, kSeekFromCurrent, 0},
    SeekCase{3, -3, kSeekFromEnd, 7},
    SeekCase{3, 5, kSeekFromEnd, 10},
    SeekCase{3, 1, 7, 3},
    SeekCase{3, 0x7FFFFFFF, kSeekFromEnd, 10}));

TEST(MemoryFile, ReadsStopAtTheEnd)
{
    MemoryFile file = Holding("0123456789");
    file.Seek(6, kSeekFromStart);
    EXPECT_EQ(ReadText(file, 100), "6789");
    EXPECT_EQ(ReadText(file, 1), "");
    char byte = 'x';
    EXPECT_EQ(file.Write(&byte, 1), 0u);
    EXPECT_EQ(file.GetSize(), 10u);
}

TEST(MemoryFile, OpenFromCutsASubFileOutOfTheSource)
{
    StringStream source("headerBODYtrailer");
    // OpenFrom starts at the source's current position and leaves it just past the bytes taken: 6
    // + 4 = 10.
    source.Seek(6, kSeekFromStart);
    MemoryFile file;
    ASSERT_TRUE(file.OpenFrom(source, 4));
    EXPECT_EQ(file.GetSize(), 4u);
    EXPECT_EQ(ReadText(file, 100), "BODY");
    EXPECT_EQ(source.Tell(), 10u);
}

TEST(MemoryFile, AShortSourceGivesOnlyTheBytesRead)
{
    StringStream source("abc");
    MemoryFile file;
    // A short source still counts as success; the size is the 3 bytes that came, not the million
    // asked for.
    EXPECT_TRUE(file.OpenFrom(source, 1000000));
    EXPECT_EQ(file.GetSize(), 3u);
    EXPECT_EQ(file.Content().Size(), 3u);
    file.SeekEnd();
    EXPECT_EQ(file.Tell(), 3u);
    file.Rewind();
    EXPECT_EQ(ReadText(file, 10), "abc");
}

TEST(MemoryFile, CloseKeepsTheContent)
{
    MemoryFile file = Holding("abc");
    file.Close();
    EXPECT_EQ(ReadText(file, 10), "abc");
}

TEST(MemoryFile, OpenReadsAWholeDiskFile)
{
    TempFolder folder;
    folder.Write("Frames/a.kim", "KIM10...");
    MemoryFile file;
    ASSERT_TRUE(file.Open((folder.WindowsPath() + "\\frames\\A.KIM").c_str(), kModeRead));
    EXPECT_EQ(ReadText(file, 100), "KIM10...");
    MemoryFile missing;
    EXPECT_FALSE(missing.Open((folder.WindowsPath() + "\\none.kim").c_str(), kModeRead));
    EXPECT_EQ(missing.GetSize(), 0u);
}

}  // namespace
