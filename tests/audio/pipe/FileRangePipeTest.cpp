/*
 * Checks how a FilePipe exposes a stream or a file on disk, and how a RangePipe narrows another
 * pipe to a window of it. Most tests stack the two over a VectorStream whose bytes equal their
 * offsets, so a value read through the window shows which source position it came from. The source
 * has to be open before the range is opened on it.
 */
#include "audio/pipe/FilePipe.h"
#include "audio/pipe/RangePipe.h"
#include "tests/audio/pipe/TestPipes.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <numeric>

namespace {

std::vector<u8> Bytes(const u32 count)
{
    std::vector<u8> bytes(count);
    std::iota(bytes.begin(), bytes.end(), static_cast<u8>(0));
    return bytes;
}

TEST(FilePipe, ReadsPeeksAndSeeksTheStream)
{
    VectorStream stream(Bytes(50));
    FilePipe pipe;
    ASSERT_EQ(pipe.OpenStream(&stream), 0);
    EXPECT_EQ(pipe.GetFlags(), static_cast<u32>(kPipeOpen | kPipeReadable | kPipeSeekable));
    EXPECT_EQ(pipe.Control(kPipeGetLength, nullptr, 0), 50);
    u8 buffer[4] = {};
    EXPECT_EQ(pipe.Peek(buffer, 4), 4u);
    // The peek left the position at 0, so the first byte is still to be read.
    EXPECT_EQ(pipe.ReadByte(), 0u);
    EXPECT_EQ(pipe.Seek(40), 40);
    EXPECT_EQ(pipe.ReadByte(), 40u);
    EXPECT_EQ(pipe.Write(buffer, 4), 0u);
    pipe.Close();
    EXPECT_EQ(pipe.GetFlags(), 0u);
}

TEST(FilePipe, MissingFileFails)
{
    FilePipe pipe;
    EXPECT_EQ(pipe.Open(CALDREVIN_BINARY_DIR "/no/such/file.mp3", false), -1);
    EXPECT_EQ(pipe.OpenStream(nullptr), -1);
}

// A sound file past 4 GiB is not taken for the bytes its size's low 32 bits give: its pipe reaches
// as far as a pipe's 31-bit positions go.
TEST(FilePipe, AFilePastFourGiBIsAsLongAsAPipeCanBe)
{
    const TempFolder folder;
    const std::filesystem::path path = folder.Write("long.mp3", "ID3");
    // The low 32 bits of this size are 77. Growing the file keeps its first bytes, so the 'I' is
    // still there to read.
    std::filesystem::resize_file(path, (std::uintmax_t{1} << 32) + 77);
    FilePipe pipe;
    ASSERT_EQ(pipe.Open(path.c_str(), false), 0);
    EXPECT_EQ(pipe.Control(kPipeGetLength, nullptr, 0), INT32_MAX);
    EXPECT_EQ(pipe.ReadByte(), static_cast<u32>('I'));
}

TEST(RangePipe, WindowOfASeekableSource)
{
    VectorStream stream(Bytes(100));
    FilePipe file;
    file.OpenStream(&stream);
    RangePipe range;
    ASSERT_EQ(range.Open(&file, 10, 20), 0);
    EXPECT_EQ(range.Control(kPipeGetLength, nullptr, 0), 20);
    EXPECT_EQ(range.ReadByte(), 10u);
    u8 buffer[30] = {};
    // One of the 20 bytes is already taken, so 19 remain; the last is source offset 10 + 19 = 29.
    EXPECT_EQ(range.Read(buffer, 30), 19u);
    EXPECT_EQ(buffer[18], 29);
    EXPECT_EQ(range.Control(kPipeIsReadEnd, nullptr, 0), 1);
    // Positions count from the start of the window: 5 stands for source offset 15.
    EXPECT_EQ(range.Seek(5), 5);
    EXPECT_EQ(range.ReadByte(), 15u);
}

TEST(RangePipe, WindowIsClampedToTheSource)
{
    VectorStream stream(Bytes(100));
    FilePipe file;
    file.OpenStream(&stream);
    RangePipe tail;
    ASSERT_EQ(tail.Open(&file, 90, 50), 0);
    // Of the 50 bytes asked for, only 100 - 90 = 10 exist.
    EXPECT_EQ(tail.Control(kPipeGetLength, nullptr, 0), 10);
    RangePipe past;
    // An offset past the source still opens, as an empty window that is at its end from the
    // beginning.
    ASSERT_EQ(past.Open(&file, 150, 10), 0);
    EXPECT_EQ(past.Control(kPipeGetLength, nullptr, 0), 0);
    EXPECT_EQ(past.Control(kPipeIsReadEnd, nullptr, 0), 1);
    EXPECT_EQ(past.ReadByte(), 0u);
}

TEST(RangePipe, SequentialSourceMustStandAtTheOffset)
{
    MemoryTestPipe source(Bytes(30), false);
    source.Read(nullptr, 5);
    RangePipe wrong;
    // The source stands at 5 and can't seek, so a window from 4 is refused and one from 5 is
    // accepted.
    EXPECT_EQ(wrong.Open(&source, 4, 10), -1);
    RangePipe right;
    ASSERT_EQ(right.Open(&source, 5, 10), 0);
    EXPECT_EQ(right.GetFlags() & (kPipeWritable | kPipeSeekable), 0u);
    u8 buffer[20] = {};
    EXPECT_EQ(right.Read(buffer, 20), 10u);
    EXPECT_EQ(buffer[0], 5);
    EXPECT_EQ(buffer[9], 14);
}

TEST(RangePipe, ClosedSourceIsRefused)
{
    FilePipe closed;
    RangePipe range;
    EXPECT_EQ(range.Open(&closed, 0, 10), -1);
    EXPECT_EQ(range.Open(nullptr, 0, 10), -1);
}

}  // namespace
