/*
 * Checks how a buffer's block, size and capacity change as it is read into, resized, freed, moved
 * and saved. Streams held in memory serve as source and target, and a temporary folder is used for
 * the test that writes real files.
 */
#include "platform/DataBuffer.h"

#include "tests/platform/files/StringStream.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string TextOf(const DataBuffer& buffer)
{
    // The size is passed along because the bytes carry no terminator.
    return std::string(reinterpret_cast<const char*>(buffer.Data()), buffer.Size());
}

TEST(DataBuffer, ANewBufferIsEmpty)
{
    const DataBuffer buffer;
    EXPECT_EQ(buffer.Data(), nullptr);
    EXPECT_EQ(buffer.Size(), 0u);
    EXPECT_EQ(buffer.Capacity(), 0u);
}

TEST(DataBuffer, ResizeToTheSameCapacityKeepsTheBlockAndItsBytes)
{
    StringStream source("abcdef");
    DataBuffer buffer;
    ASSERT_TRUE(buffer.Read(source, 6));
    const u8* block = buffer.Data();
    // Truncate lowers only the size. Resizing to the unchanged capacity of 6 therefore brings back
    // all six bytes.
    buffer.Truncate(2);
    ASSERT_TRUE(buffer.Resize(6));
    EXPECT_EQ(buffer.Data(), block);
    EXPECT_EQ(TextOf(buffer), "abcdef");
    ASSERT_TRUE(buffer.Resize(7));
    EXPECT_EQ(buffer.Size(), 7u);
    EXPECT_EQ(buffer.Capacity(), 7u);
}

TEST(DataBuffer, FreeLeavesAnEmptyBuffer)
{
    DataBuffer buffer;
    ASSERT_TRUE(buffer.Resize(16));
    buffer.Free();
    EXPECT_EQ(buffer.Data(), nullptr);
    EXPECT_EQ(buffer.Size(), 0u);
    EXPECT_EQ(buffer.Capacity(), 0u);
    StringStream target;
    // Writing an empty buffer counts as success and adds nothing.
    EXPECT_TRUE(buffer.Write(target));
    EXPECT_EQ(target.Text(), "");
}

TEST(DataBuffer, AReadPastTheStreamHoldsOnlyWhatCame)
{
    StringStream source("0123456789");
    source.Seek(4, kSeekFromStart);
    DataBuffer buffer;
    // Six bytes remain after the seek. The read reports failure but keeps them, and the capacity
    // ends at 6 rather than near the 4 GiB asked for.
    EXPECT_FALSE(buffer.Read(source, 0xFFFFFFF0u));
    EXPECT_EQ(TextOf(buffer), "456789");
    EXPECT_EQ(buffer.Capacity(), 6u);
    EXPECT_FALSE(buffer.Read(source, 1));
    EXPECT_EQ(buffer.Size(), 0u);
}

TEST(DataBuffer, AMoveLeavesTheSourceEmpty)
{
    StringStream source("abc");
    DataBuffer first;
    ASSERT_TRUE(first.Read(source, 3));
    const DataBuffer second(std::move(first));
    EXPECT_EQ(TextOf(second), "abc");
    EXPECT_EQ(first.Size(), 0u);
    EXPECT_EQ(first.Capacity(), 0u);
}

TEST(DataBuffer, SaveToFileWritesOverTheStartOfAnExistingFile)
{
    TempFolder folder;
    folder.Write("shot0000.bmp", "ABCDEFGHIJKLMNOPQRST");
    StringStream source("0123456789");
    DataBuffer buffer;
    ASSERT_TRUE(buffer.Read(source, 10));
    EXPECT_TRUE(buffer.SaveToFile((folder.WindowsPath() + "\\shot0000.bmp").c_str()));
    // Saving does not shorten the file: 10 new bytes over 20 leave the old last 10 in place.
    EXPECT_EQ(folder.Read("shot0000.bmp"), "0123456789KLMNOPQRST");
    EXPECT_TRUE(buffer.SaveToFile((folder.WindowsPath() + "\\new.bmp").c_str()));
    EXPECT_EQ(folder.Read("new.bmp"), "0123456789");
    // A missing folder is not created; the save fails.
    EXPECT_FALSE(buffer.SaveToFile((folder.WindowsPath() + "\\missing\\new.bmp").c_str()));
}

}  // namespace
