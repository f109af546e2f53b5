#pragma once

// A read-only stream over the fuzzer's bytes.

#include "platform/Stream.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

class FuzzStream : public Stream {
public:
    FuzzStream(const uint8_t* const data, const size_t size) : data(data), size(static_cast<u32>(size)) {}

    bool Open(const char* /*path*/, i32 /*mode*/) override { return false; }
    void Close() override {}
    u32 Read(void* buffer, const u32 count) override
    {
        const u32 moved = std::min(count, size - position);
        if (moved > 0) {
            std::memcpy(buffer, data + position, moved);
        }
        position += moved;
        return moved;
    }
    u32 Write(const void* /*buffer*/, u32 /*count*/) override { return 0; }
    u32 Tell() const override { return position; }
    u32 GetSize() const override { return size; }
    u32 Seek(const i32 offset, i32 /*origin*/) override
    {
        position = std::min(static_cast<u32>(std::max(offset, 0)), size);
        return position;
    }

private:
    const uint8_t* data;
    u32 size;
    u32 position = 0;
};

