/*
 * Exercises DiskFile against real files in a temporary folder. The fixture owns the folder and
 * turns a bare name into a full backslash path; the tests then open, write, seek and read through
 * one DiskFile and compare what it reports with what lies on the disk. Positions and sizes carry
 * over from call to call, so the order of the checks matters.
 */
#include "platform/DiskFile.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace {

class DiskFileTest : public testing::Test {
protected:
    std::string At(const std::string& name) const { return folder.WindowsPath() + "\\" + name; }

    TempFolder folder;
};

TEST_F(DiskFileTest, AClosedFileReadsNothingAndReportsZero)
{
    DiskFile file;
    char byte = 'x';
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Read(&byte, 1), 0u);
    EXPECT_EQ(file.Write(&byte, 1), 0u);
    EXPECT_EQ(file.Tell(), 0u);
    EXPECT_EQ(file.GetSize(), 0u);
    EXPECT_EQ(file.Seek(5, kSeekFromStart), 0u);
}

TEST_F(DiskFileTest, ModesOpenCreateOrEmpty)
{
    DiskFile file;
    EXPECT_FALSE(file.Open(At("ruma.sav").c_str(), kModeRead));
    EXPECT_FALSE(file.Open(At("ruma.sav").c_str(), 3));
    ASSERT_TRUE(file.Open(At("ruma.sav").c_str(), kModeWriteCreate));
    EXPECT_EQ(file.Write("0123456789", 10), 10u);
    // The object is still open from the create above, so Open has to let go of that file first.
    // Keeping the content means "ab" overwrites in place: 0123456789 becomes ab23456789.
    ASSERT_TRUE(file.Open(At("ruma.sav").c_str(), kModeWriteKeep));
    EXPECT_EQ(file.Write("ab", 2), 2u);
    file.Close();
    EXPECT_EQ(folder.Read("ruma.sav"), "ab23456789");
    ASSERT_TRUE(file.Open(At("ruma.sav").c_str(), kModeWriteCreate));
    EXPECT_EQ(file.GetSize(), 0u);
}

TEST_F(DiskFileTest, SeeksAndReads)
{
    folder.Write("movie.kmv", "0123456789");
    DiskFile file;
    ASSERT_TRUE(file.Open(At("MOVIE.KMV").c_str(), kModeRead));
    EXPECT_EQ(file.GetSize(), 10u);
    // Four bytes before the end of ten is position 6, so the eight-byte read below gets only 6789.
    EXPECT_EQ(file.Seek(-4, kSeekFromEnd), 6u);
    char bytes[8] = {};
    EXPECT_EQ(file.Read(bytes, sizeof bytes), 4u);
    EXPECT_EQ(std::string(bytes, 4), "6789");
    EXPECT_EQ(file.Seek(30, kSeekFromStart), 30u);
    EXPECT_EQ(file.Read(bytes, sizeof bytes), 0u);
    file.Rewind();
    EXPECT_EQ(file.Tell(), 0u);
    file.SeekEnd();
    EXPECT_EQ(file.Tell(), 10u);
}

// Positions are 32-bit: past 4 GiB the size and the position read as 0xFFFFFFFF, never as their
// low bits, and the whole size is told in 64 bits.
TEST_F(DiskFileTest, SizesAndPositionsPastFourGiBAreNeverTakenForSmallOnes)
{
    // 4294967373 bytes, whose low 32 bits are 77; a truncated size would look like a tiny file.
    constexpr std::uintmax_t kSize = (std::uintmax_t{1} << 32) + 77;
    std::filesystem::resize_file(folder.Write("huge.kfl", "KFL10"), kSize);
    DiskFile file;
    ASSERT_TRUE(file.Open(At("huge.kfl").c_str(), kModeRead));
    EXPECT_EQ(file.GetFullSize(), kSize);
    EXPECT_EQ(file.GetSize(), 0xFFFFFFFFu);
    EXPECT_EQ(BytesLeft(file), 0xFFFFFFFFu);
    EXPECT_EQ(FullBytesLeft(file), kSize);
    // Lands on 4294967296, one past the largest 32-bit value, so the answer saturates. Moving back
    // 2 gives 0xFFFFFFFE, which shows that the true position is kept in more than 32 bits.
    EXPECT_EQ(file.Seek(-77, kSeekFromEnd), 0xFFFFFFFFu);
    EXPECT_EQ(file.Seek(-2, kSeekFromCurrent), 0xFFFFFFFEu);
    // This 0xFFFFFFFF is the exact position; the same answer to the next step is the saturated
    // one.
    EXPECT_EQ(file.Seek(1, kSeekFromCurrent), 0xFFFFFFFFu);
    EXPECT_EQ(file.Seek(1, kSeekFromCurrent), 0xFFFFFFFFu);
    EXPECT_EQ(file.Tell(), 0xFFFFFFFFu);
    file.SeekEnd();
    EXPECT_EQ(file.Tell(), 0xFFFFFFFFu);
    EXPECT_EQ(file.Seek(-1, kSeekFromStart), 0xFFFFFFFFu) << "a move before the start fails";
    EXPECT_EQ(file.Tell(), 0xFFFFFFFFu) << "and keeps the position";
    file.Rewind();
    char magic[5] = {};
    EXPECT_EQ(file.Read(magic, sizeof magic), 5u);
    EXPECT_EQ(std::string(magic, 5), "KFL10");
}

}  // namespace
