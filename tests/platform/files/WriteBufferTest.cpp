/*
 * Checks that a WriteBuffer grows at its end, overwrites after a seek, keeps its position inside
 * the bytes written and gives nothing back through Read. Bytes copies the contents out for
 * comparison with a literal.
 */
#include "platform/WriteBuffer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Bytes(const WriteBuffer& buffer)
{
    return std::string(reinterpret_cast<const char*>(buffer.Data()), buffer.GetSize());
}

TEST(WriteBufferTest, WritesGrowTheEndAndWritesAfterASeekOverwrite)
{
    WriteBuffer buffer;
    EXPECT_EQ(buffer.Write("SAV1", 4), 4u);
    EXPECT_EQ(buffer.Write("....", 4), 4u);
    EXPECT_EQ(buffer.Seek(2, kSeekFromStart), 2u);
    EXPECT_EQ(buffer.Write("xyz", 3), 3u);
    EXPECT_EQ(buffer.Tell(), 5u);
    EXPECT_EQ(Bytes(buffer), "SAxyz...");
    // The buffer holds 8 bytes, so one before the end is 7; the two-byte write replaces the last
    // dot and grows it to 9.
    EXPECT_EQ(buffer.Seek(-1, kSeekFromEnd), 7u);
    EXPECT_EQ(buffer.Write("!!", 2), 2u);
    EXPECT_EQ(Bytes(buffer), "SAxyz..!!");
}

TEST(WriteBufferTest, SeeksStayInsideTheBytesAndNothingReadsBack)
{
    WriteBuffer buffer;
    buffer.Write("abc", 3);
    EXPECT_EQ(buffer.Seek(-10, kSeekFromCurrent), 0u);
    EXPECT_EQ(buffer.Seek(10, kSeekFromStart), 3u);
    char out[4] = {};
    EXPECT_EQ(buffer.Read(out, sizeof out), 0u);
    EXPECT_TRUE(buffer.Open(nullptr, kModeWriteCreate));
    EXPECT_EQ(buffer.GetSize(), 0u) << "opening empties it";
    EXPECT_EQ(buffer.Write(nullptr, 0), 0u);
}

}  // namespace
