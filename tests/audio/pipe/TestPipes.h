#pragma once

#include "audio/pipe/DataPipe.h"
#include "platform/Stream.h"

#include <algorithm>
#include <cstring>
#include <vector>

// A read-only stream over bytes in memory.
class VectorStream : public Stream {
public:
    explicit VectorStream(std::vector<u8> content) : bytes(std::move(content)) {}
    bool Open(const char*, i32) override { return true; }
    void Close() override {}
    u32 Read(void* buffer, u32 count) override
    {
        const u32 n = std::min<u32>(count, static_cast<u32>(bytes.size()) - position);
        if (n > 0) {
            std::memcpy(buffer, bytes.data() + position, n);
        }
        position += n;
        return n;
    }
    u32 Write(const void*, u32) override { return 0; }
    u32 Tell() const override { return position; }
    u32 GetSize() const override { return static_cast<u32>(bytes.size()); }
    u32 Seek(i32 offset, i32 origin) override
    {
        i64 target = offset;
        if (origin == kSeekFromCurrent) {
            target += position;
        } else if (origin == kSeekFromEnd) {
            target += static_cast<i64>(bytes.size());
        }
        position = static_cast<u32>(std::clamp<i64>(target, 0, static_cast<i64>(bytes.size())));
        return position;
    }

private:
    std::vector<u8> bytes;
    u32 position = 0;
};

// A pipe over a byte vector: seekable (readable, writable, optionally growable) or sequential
// (reads consume from the front, writes append).
class MemoryTestPipe : public DataPipe {
public:
    explicit MemoryTestPipe(std::vector<u8> content, bool seekable = true, bool growable = false)
        : bytes(std::move(content))
    {
        u32 flags = kPipeReadable | kPipeWritable;
        if (seekable) {
            flags |= kPipeSeekable;
        }
        if (growable) {
            flags |= kPipeGrowable;
        }
        Init(flags, 0, static_cast<i32>(bytes.size()));
    }
    ~MemoryTestPipe() override { Close(); }

    std::vector<u8> bytes;
    u32 cursor = 0;
    u32 reads = 0;

protected:
    u32 DoRead(void* buffer, u32 count) override
    {
        ++reads;
        const u32 n = std::min<u32>(count, static_cast<u32>(bytes.size()) - std::min<u32>(cursor, static_cast<u32>(bytes.size())));
        if (n > 0) {
            std::memcpy(buffer, bytes.data() + cursor, n);
        }
        cursor += n;
        return n;
    }
    u32 DoPeek(void* buffer, u32 count) override
    {
        const u32 n = std::min<u32>(count, static_cast<u32>(bytes.size()) - cursor);
        if (n > 0) {
            std::memcpy(buffer, bytes.data() + cursor, n);
        }
        return n;
    }
    u32 DoWrite(const void* buffer, u32 count) override
    {
        if (cursor + count > bytes.size()) {
            bytes.resize(cursor + count);
        }
        std::memcpy(bytes.data() + cursor, buffer, count);
        cursor += count;
        return count;
    }
    i32 DoSeek(i32 position) override
    {
        cursor = static_cast<u32>(position);
        return position;
    }
};
