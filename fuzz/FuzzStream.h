/*
 * Serves a borrowed byte array through one cursor, which Read and Seek share and keep between 0
 * and size. The bytes are not copied, so the array must outlive the object.
 */
#pragma once

// The fuzz input as a read-only stream, for the engine's readers.
#include "platform/Stream.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

class FuzzBytes final : public Stream {
public:
    FuzzBytes(const uint8_t* const data, const size_t size) : data(data), size(static_cast<u32>(size)) {}
    bool Open(const char*, i32) override { return false; }
    void Close() override {}
    u32 Read(void* buffer, const u32 count) override
    {
        // The cursor never passes size, so the subtraction cannot wrap: with 10 bytes and position
        // 8, a request for 5 moves 2.
        const u32 moved = count < size - position ? count : size - position;
        std::memcpy(buffer, data + position, moved);
        position += moved;
        return moved;
    }
    u32 Write(const void*, u32) override { return 0; }
    u32 Tell() const override { return position; }
    u32 GetSize() const override { return size; }
    u32 Seek(const i32 offset, const i32 origin) override
    {
        const i64 base = origin == kSeekFromCurrent ? position : (origin == kSeekFromEnd ? size : 0);
        // Summed in 64 bits so that a negative target shows before clamping: size 10 and offset
        // -12 from the end give -2, hence 0.
        const i64 target = base + offset;
        position = target < 0 ? 0 : (target > size ? size : static_cast<u32>(target));
        return position;
    }

private:
    const uint8_t* data;
    u32 size;
    u32 position = 0;
};

