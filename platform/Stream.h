#pragma once

#include "platform/Types.h"

// Seek origins of Stream::Seek and IVfsFile::Seek.
enum SeekOrigin : i32 {
    kSeekFromStart = 0,
    kSeekFromCurrent = 1,
    kSeekFromEnd = 2,
};

// Open modes of DiskFile::Open.
enum StreamMode : i32 {
    kModeRead = 1,           // read, shared for reading, must exist
    kModeWriteKeep = 2,      // write, created when missing, bytes past the written end stay
    kModeWriteCreate = 4,    // write, always created empty
};

// The abstract sequential file every loader reads.
class Stream {
public:
    virtual ~Stream() = default;
    virtual bool Open(const char* path, i32 mode) = 0;
    virtual void Close() = 0;
    virtual u32 Read(void* buffer, u32 count) = 0;
    virtual u32 Write(const void* buffer, u32 count) = 0;
    virtual u32 Tell() const = 0;
    // Positions are 32-bit: a file past 4 GiB tells 0xFFFFFFFF.
    virtual u32 GetSize() const = 0;
    // The whole size, past 4 GiB too; the same as GetSize for a stream that cannot pass it.
    virtual u64 GetFullSize() const { return GetSize(); }
    virtual u32 Seek(i32 offset, i32 origin) = 0;
    virtual void Rewind() { Seek(0, kSeekFromStart); }
    virtual void SeekEnd() { Seek(0, kSeekFromEnd); }
};

// Bytes between the position and the end (0 when the position lies past the end).
inline u32 BytesLeft(const Stream& stream)
{
    const u32 size = stream.GetSize();
    const u32 position = stream.Tell();
    return position < size ? size - position : 0;
}

// The same from the whole size: what a reader that takes the rest whole would have to hold.
inline u64 FullBytesLeft(const Stream& stream)
{
    const u64 size = stream.GetFullSize();
    const u64 position = stream.Tell();
    return position < size ? size - position : 0;
}
