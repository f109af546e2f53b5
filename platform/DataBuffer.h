#pragma once

#include "platform/Types.h"

#include <memory>

class Stream;

// An owned byte block that loaders read whole files into and writers write out of.
class DataBuffer {
public:
    DataBuffer() = default;
    DataBuffer(const DataBuffer&) = delete;
    DataBuffer& operator=(const DataBuffer&) = delete;
    DataBuffer(DataBuffer&& other) noexcept;
    DataBuffer& operator=(DataBuffer&& other) noexcept;
    ~DataBuffer() = default;

    // Keeps the block when its capacity is n, else allocates exactly n bytes; contents are not
    // kept. False (and an empty buffer) when the allocation fails.
    bool Resize(u32 n);
    // Frees the block; the buffer is empty afterwards.
    void Free();
    // Drops the bytes past newSize; the block stays.
    void Truncate(u32 newSize);

    // Reads n bytes from the stream's position; holds only the bytes that came (never more than
    // the stream has left). True when all n came.
    bool Read(Stream& stream, u32 n);
    // Writes the bytes in use; true when all were written or when the buffer is empty.
    bool Write(Stream& stream) const;
    // Writes the bytes over the start of the file at path (created when missing).
    bool SaveToFile(const char* path) const;

    u8* Data() { return data.get(); }
    const u8* Data() const { return data.get(); }
    u32 Size() const { return size; }
    u32 Capacity() const { return capacity; }
    bool IsEmpty() const { return size == 0; }

private:
    std::unique_ptr<u8[]> data;
    u32 size = 0;
    u32 capacity = 0;
};

// For tests: a block of more than limit bytes cannot be had, as when the memory has run out; 0
// lifts the limit.
void LimitDataBuffersForTesting(u32 limit);
