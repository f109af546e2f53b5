#pragma once

#include "audio/pipe/PipeBuffer.h"
#include "platform/Types.h"

// Flags of a pipe (DataPipe::GetFlags).
enum PipeFlag : u32 {
    kPipeOpen = 1,
    kPipeReadable = 2,
    kPipeWritable = 4,
    kPipeSeekable = 8,
    kPipeGrowable = 16,   // writing past the end extends the length
};

// Codes of DataPipe::Control.
enum PipeControl : i32 {
    kPipeGetPosition = 0,
    kPipeGetProcessed = 1,
    kPipeIsReadEnd = 2,
    kPipeIsWriteEnd = 3,
    kPipeGetLength = 4,
    kPipeGetAtEnd = 9,
    kPipeTakeAtEnd = 10,
    kPipeGetError = 11,
    kPipeTakeError = 12,
    kPipeGetRemaining = 13,
    kPipeGetRemainingToo = 14,
    kPipeSetReadBuffer = 15,
    kPipeGetReadBufferCapacity = 16,
    kPipeGetReadBufferHeld = 17,
    kPipeSetBuffer = 18,
    kPipeGetBufferCapacity = 19,
    kPipeGetReadBufferPosition = 20,
    kPipeSetFillByte = 21,
    kPipeGetFillByte = 22,
    kPipeSetReadBitOrder = 23,
    kPipeGetReadBitOrder = 24,
    kPipeSetBitOrder = 25,
    kPipeGetBitOrder = 26,
    kPipeSetBitPattern = 27,
    kPipeGetBitPattern = 28,
    kPipeFlushReadKeep = 29,
    kPipeFlushReadDiscard = 30,
    kPipeFlushReadReport = 31,
    kPipeFlushWriteKeep = 32,
    kPipeFlushWriteDiscard = 33,
    kPipeFlushWriteReport = 34,
    kPipeCloseRead = 42,
    kPipeCloseWrite = 43,
    kPipeFlushWrite = 44,
    kPipeIsSourceEnd = 49,
    kPipeIsSinkEnd = 50,
    kPipeSetTee = 51,
};

// A byte stream with an optional buffer, bit reading and writing, a fill byte for short reads,
// a copy ("tee") of every byte read and numbered controls. A pipe attached in front of an inner
// pipe forwards every public operation to the innermost pipe of its chain.
class DataPipe {
public:
    DataPipe() = default;
    DataPipe(const DataPipe&) = delete;
    DataPipe& operator=(const DataPipe&) = delete;
    virtual ~DataPipe();

    void Init(u32 flags, i32 position, i32 length);
    void Attach(DataPipe* inner, bool owns, u32 clearFlags, i32 position, i32 processed, i32 length);
    i32 Close();
    void Sync();

    u32 Read(void* buffer, u32 count);
    u32 Peek(void* buffer, u32 count);
    u32 Write(const void* buffer, u32 count);
    i32 Seek(i32 position);
    i32 SeekRelative(i32 delta);
    i32 SeekFromEnd(i32 delta);
    u32 GetFlags();

    u32 ReadByte();
    u32 PeekByte();
    u32 ReadU32();

    // Bits of at most 32 at a time, most significant first unless the bit order is reversed.
    u32 ReadBits(u32 count);
    void SkipBits(u32 count);
    void AlignToByte();
    void WriteBits(u32 value, u32 count);
    void FlushBits();

    virtual i32 Control(i32 code, void* pointer, i32 value);

protected:
    virtual i32 DoClose();
    virtual u32 DoRead(void* buffer, u32 count);
    virtual u32 DoPeek(void* buffer, u32 count);
    virtual u32 DoWrite(const void* buffer, u32 count);
    virtual i32 DoSeek(i32 position);

    DataPipe* Innermost();
    bool IsSeekable() const { return (flags & kPipeSeekable) != 0; }
    i32 Position() const { return position; }
    i32 Length() const { return length; }
    void SetLength(i32 newLength) { length = newLength; }

private:
    u32 ReadRaw(u8* buffer, u32 count);
    u32 ReadBuffered(u8* buffer, u32 count);
    u32 PeekSequential(u8* buffer, u32 count);
    u32 WriteRaw(const u8* buffer, u32 count);
    u32 WriteSequential(const u8* buffer, u32 count);
    bool FillReadBuffer();
    void DropReadBuffer();
    i32 FlushReadBuffer(i32 mode);
    i32 FlushWriteBuffer(i32 mode);
    void WritePendingBits();
    void FinishShortRead(u8* buffer, u32 got, u32 count);
    i32 ReadEnd();
    i32 WriteEnd();
    void ResetState();

    PipeBuffer readBuffer;
    u32 readHeld = 0;
    u32 readPos = 0;
    i32 readStart = 0;       // stream position of the read buffer's first byte
    PipeBuffer writeBuffer;
    u32 writeHeld = 0;

    bool readBitsReversed = false;
    u32 readBitPos = 0;      // bits of currentByte already taken, 0..7 (0 = none held)
    u32 currentByte = 0;
    bool writeBitsReversed = false;
    u32 pendingBitCount = 0;
    u32 pendingBits = 0;
    bool unwrittenOnes = false;

    i32 fillByte = -1;
    u32 atEnd = 0;
    u32 error = 0;
    i32 position = 0;
    i32 processed = 0;
    i32 length = 0;
    i32 sourcePosition = 0;  // where the source stands, for seekable pipes with a read buffer
    DataPipe* inner = nullptr;
    bool ownsInner = false;
    DataPipe* tee = nullptr;
    u32 flags = 0;
};
