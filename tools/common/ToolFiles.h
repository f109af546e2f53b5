#pragma once

#include "platform/Stream.h"
#include "platform/Types.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

// Whole-file reading and writing shared by the data tools.

// A read-only stream over bytes in memory.
class ByteStream : public Stream {
public:
    explicit ByteStream(const std::vector<u8>& bytes) : bytes(bytes) {}

    bool Open(const char* /*path*/, i32 /*mode*/) override { return false; }
    void Close() override {}
    u32 Read(void* buffer, const u32 count) override
    {
        const u32 moved = std::min<u32>(count, GetSize() - position);
        if (moved > 0) {
            std::memcpy(buffer, bytes.data() + position, moved);
        }
        position += moved;
        return moved;
    }
    u32 Write(const void* /*buffer*/, u32 /*count*/) override { return 0; }
    u32 Tell() const override { return position; }
    u32 GetSize() const override { return static_cast<u32>(bytes.size()); }
    u32 Seek(const i32 offset, const i32 origin) override
    {
        const i64 base = origin == kSeekFromCurrent ? position : (origin == kSeekFromEnd ? GetSize() : 0);
        position = static_cast<u32>(std::clamp<i64>(base + offset, 0, GetSize()));
        return position;
    }

private:
    const std::vector<u8>& bytes;
    u32 position = 0;
};

// Reads a whole file; false when it cannot be read or exceeds 4 GB.
bool ReadFile(const std::string& path, std::vector<u8>& out);
bool WriteFile(const std::string& path, const u8* bytes, std::size_t size);
