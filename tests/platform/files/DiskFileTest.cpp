#include "platform/DiskFile.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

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

}  // namespace
