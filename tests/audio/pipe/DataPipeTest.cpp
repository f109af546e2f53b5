/*
 * Pins down what DataPipe does for its callers: reading, peeking, seeking, buffering, bit access,
 * writing and chaining. The tests drive it through MemoryTestPipe, which supplies the raw
 * transfers over a vector, so results can be checked against both the return values and the bytes
 * stored. State that has no method of its own is set and queried through Control codes.
 */
#include "tests/audio/pipe/TestPipes.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

std::vector<u8> Bytes(const u32 count)
{
    std::vector<u8> bytes(count);
    // The byte at offset i is i + 1, wrapping after 255, so a value read tells its position:
    // offset 6 holds 7.
    std::iota(bytes.begin(), bytes.end(), static_cast<u8>(1));
    return bytes;
}

TEST(DataPipe, ShortReadSetsEndAndFills)
{
    MemoryTestPipe pipe(Bytes(10));
    pipe.Seek(6);
    pipe.Control(kPipeSetFillByte, nullptr, 0);
    u8 buffer[10];
    // The buffer starts as 0xAA, so the zeros after the 4 bytes left (10 - 6) can only come from
    // the fill byte.
    std::fill(std::begin(buffer), std::end(buffer), 0xAA);
    EXPECT_EQ(pipe.Read(buffer, 10), 4u);
    EXPECT_EQ(buffer[0], 7);
    EXPECT_EQ(buffer[3], 10);
    for (u32 i = 4; i < 10; ++i) {
        EXPECT_EQ(buffer[i], 0) << i;
    }
    // Taking the end flag also clears it, which is why the query after it answers 0.
    EXPECT_EQ(pipe.Control(kPipeTakeAtEnd, nullptr, 0), 1);
    EXPECT_EQ(pipe.Control(kPipeGetAtEnd, nullptr, 0), 0);
}

TEST(DataPipe, ShortReadWithoutFillByteLeavesBuffer)
{
    MemoryTestPipe pipe(Bytes(2));
    u8 buffer[4] = {9, 9, 9, 9};
    EXPECT_EQ(pipe.Read(buffer, 4), 2u);
    EXPECT_EQ(buffer[2], 9);
}

TEST(DataPipe, SeekIsClampedToTheLength)
{
    MemoryTestPipe pipe(Bytes(10));
    EXPECT_EQ(pipe.Seek(25), 10);
    EXPECT_EQ(pipe.Seek(-3), 0);
    // 10 - 4 gives 6; the relative seek then aims at 106 and stops at 10.
    EXPECT_EQ(pipe.SeekFromEnd(-4), 6);
    EXPECT_EQ(pipe.SeekRelative(100), 10);
}

TEST(DataPipe, ReadEndIsPositionAtLength)
{
    MemoryTestPipe pipe(Bytes(5));
    EXPECT_EQ(pipe.Control(kPipeIsReadEnd, nullptr, 0), 0);
    pipe.Read(nullptr, 5);
    EXPECT_EQ(pipe.Control(kPipeIsReadEnd, nullptr, 0), 1);
    EXPECT_EQ(pipe.Control(kPipeGetRemaining, nullptr, 0), 0);
}

TEST(DataPipe, PeekDoesNotConsume)
{
    MemoryTestPipe pipe(Bytes(8));
    u8 peeked[3] = {};
    EXPECT_EQ(pipe.Peek(peeked, 3), 3u);
    EXPECT_EQ(pipe.Control(kPipeGetPosition, nullptr, 0), 0);
    EXPECT_EQ(pipe.ReadByte(), 1u);
    EXPECT_EQ(pipe.PeekByte(), 2u);
    EXPECT_EQ(pipe.ReadByte(), 2u);
}

TEST(DataPipe, ReadU32IsLittleEndian)
{
    MemoryTestPipe pipe({0x78, 0x56, 0x34, 0x12});
    EXPECT_EQ(pipe.ReadU32(), 0x12345678u);
    // With no bytes left the value is 0, so a caller can't tell the end from a stored zero by the
    // result alone.
    EXPECT_EQ(pipe.ReadU32(), 0u);
}

TEST(DataPipe, NullBufferSkipsInPieces)
{
    MemoryTestPipe pipe(Bytes(1000));
    EXPECT_EQ(pipe.Read(nullptr, 700), 700u);
    EXPECT_EQ(pipe.Control(kPipeGetPosition, nullptr, 0), 700);
    // Only 1000 - 700 = 300 bytes remain, and a skip reports a short count as a read does.
    EXPECT_EQ(pipe.Read(nullptr, 700), 300u);
}

TEST(DataPipe, TeeReceivesEveryByteRead)
{
    MemoryTestPipe pipe(Bytes(6));
    // The copy starts empty, so it must be growable: a seekable pipe of fixed length takes no
    // bytes past its end.
    MemoryTestPipe copy({}, true, true);
    pipe.Control(kPipeSetTee, &copy, 0);
    u8 buffer[4];
    pipe.Read(buffer, 4);
    pipe.ReadByte();
    EXPECT_EQ(copy.bytes, std::vector<u8>({1, 2, 3, 4, 5}));
}

TEST(DataPipe, BufferedSeekableReadsMatchUnbuffered)
{
    MemoryTestPipe pipe(Bytes(100));
    ASSERT_EQ(pipe.Control(kPipeSetReadBuffer, nullptr, 16), 0);
    EXPECT_EQ(pipe.Control(kPipeGetReadBufferCapacity, nullptr, 0), 16);
    u8 buffer[5];
    ASSERT_EQ(pipe.Read(buffer, 5), 5u);
    // The first read fetched 16 bytes and handed out 5, which leaves 11 held.
    EXPECT_EQ(pipe.Control(kPipeGetReadBufferHeld, nullptr, 0), 11);
    // Offset 12 lies within the 16 bytes held, while offset 90 further down lies outside them and
    // needs a new fetch.
    EXPECT_EQ(pipe.Seek(12), 12);
    EXPECT_EQ(pipe.Control(kPipeGetReadBufferPosition, nullptr, 0), 12);
    EXPECT_EQ(pipe.ReadByte(), 13u);
    EXPECT_EQ(pipe.Seek(90), 90);
    EXPECT_EQ(pipe.ReadByte(), 91u);
    std::vector<u8> rest(40);
    EXPECT_EQ(pipe.Read(rest.data(), 40), 9u);
    EXPECT_EQ(rest[8], 100);
}

TEST(DataPipe, SequentialBufferedPeekAndRead)
{
    MemoryTestPipe pipe(Bytes(20), false);
    ASSERT_EQ(pipe.Control(kPipeSetReadBuffer, nullptr, 8), 0);
    u8 peeked[4] = {};
    EXPECT_EQ(pipe.Peek(peeked, 4), 4u);
    EXPECT_EQ(peeked[3], 4);
    u8 buffer[10] = {};
    // Ten bytes exceed the buffer of 8, so the read has to join the bytes already held by the peek
    // with newly fetched ones, in order.
    EXPECT_EQ(pipe.Read(buffer, 10), 10u);
    EXPECT_EQ(buffer[9], 10);
    // Peeked bytes don't count as processed. A sequential pipe can't go back, so the seek answers
    // with the position it keeps, 10.
    EXPECT_EQ(pipe.Control(kPipeGetProcessed, nullptr, 0), 10);
    EXPECT_EQ(pipe.Seek(0), 10);
}

TEST(DataPipe, BitsInBothOrders)
{
    // The bits are 10110100 00001111, highest first: 101, then 10100 joined with 0000. Aligning
    // drops the last four ones, so the next read is past the end and gives 0.
    MemoryTestPipe normal({0xB4, 0x0F});
    EXPECT_EQ(normal.ReadBits(3), 0b101u);
    EXPECT_EQ(normal.ReadBits(9), 0b101000000u);
    normal.AlignToByte();
    EXPECT_EQ(normal.ReadBits(4), 0u);

    MemoryTestPipe reversed({0xB4});
    reversed.Control(kPipeSetReadBitOrder, nullptr, 1);
    // In reversed order bits leave from the low end: 0xB4 & 7 is 100, and 0xB4 >> 3 is 10110.
    EXPECT_EQ(reversed.ReadBits(3), 0b100u);
    EXPECT_EQ(reversed.ReadBits(5), 0b10110u);
}

TEST(DataPipe, WriteBitsWithUnwrittenPattern)
{
    MemoryTestPipe zeros({}, true, true);
    zeros.WriteBits(0b101, 3);
    zeros.FlushBits();
    MemoryTestPipe ones({}, true, true);
    ones.Control(kPipeSetBitPattern, nullptr, 1);
    ones.WriteBits(0b101, 3);
    // 101 followed by 1010101111001101 packs as 10110101 01111001 101, and the flush fills the
    // last five bits with ones: B5 79 BF. With the zero pattern, 101 alone becomes A0.
    ones.WriteBits(0xABCD, 16);
    ones.FlushBits();
    EXPECT_EQ(zeros.bytes, std::vector<u8>({0xA0}));
    EXPECT_EQ(ones.bytes, std::vector<u8>({0xB5, 0x79, 0xBF}));
}

TEST(DataPipe, WriteLimitsAndGrowth)
{
    MemoryTestPipe fixed(Bytes(4));
    fixed.Seek(2);
    const u8 data[4] = {9, 9, 9, 9};
    // From position 2 only two of the four bytes fit; the cut sets the error flag as well as
    // shortening the count.
    EXPECT_EQ(fixed.Write(data, 4), 2u);
    EXPECT_EQ(fixed.Control(kPipeTakeError, nullptr, 0), 1);
    EXPECT_EQ(fixed.Control(kPipeIsWriteEnd, nullptr, 0), 1);

    MemoryTestPipe growing(Bytes(4), true, true);
    growing.Seek(2);
    EXPECT_EQ(growing.Write(data, 4), 4u);
    EXPECT_EQ(growing.Control(kPipeGetLength, nullptr, 0), 6);
    EXPECT_EQ(growing.Control(kPipeIsWriteEnd, nullptr, 0), 0);
}

TEST(DataPipe, SequentialWriteBufferIsFlushed)
{
    MemoryTestPipe sink({}, false);
    ASSERT_EQ(sink.Control(kPipeSetBuffer, nullptr, 4), 0);
    const u8 data[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(sink.Write(data, 6), 6u);
    // The first four bytes went out as a full buffer; the other two wait for the flush.
    EXPECT_EQ(sink.bytes.size(), 4u);
    EXPECT_EQ(sink.Control(kPipeFlushWrite, nullptr, 0), 0);
    EXPECT_EQ(sink.bytes, std::vector<u8>({1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(sink.Control(kPipeCloseWrite, nullptr, 0), 0);
    EXPECT_EQ(sink.GetFlags() & kPipeWritable, 0u);
}

TEST(DataPipe, ChainForwardsAndCloseDeletesOwnedInner)
{
    auto* inner = new MemoryTestPipe(Bytes(3));
    DataPipe front;
    // The true hands inner over to front, so the test must not delete it. The writable flag is
    // masked out, and the start position 1 makes the first byte read a 2.
    front.Attach(inner, true, kPipeWritable, 1, -1, -1);
    EXPECT_EQ(front.GetFlags() & kPipeWritable, 0u);
    EXPECT_EQ(front.Control(kPipeGetPosition, nullptr, 0), 1);
    EXPECT_EQ(front.ReadByte(), 2u);
    EXPECT_EQ(front.Close(), 0);
    EXPECT_EQ(front.GetFlags(), 0u);
}

TEST(DataPipe, UnknownControlsAnswerZero)
{
    MemoryTestPipe pipe(Bytes(3));
    EXPECT_EQ(pipe.Control(-1, nullptr, 0), 0);
    EXPECT_EQ(pipe.Control(52, nullptr, 0), 0);
    EXPECT_EQ(pipe.Control(kPipeIsSinkEnd, nullptr, 0), 0);
}

}  // namespace
