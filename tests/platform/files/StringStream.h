/*
 * Backs the Stream interface with a std::string, so code that takes a Stream can be tested in
 * memory. Read, Write and Seek share one position, and Text shows the bytes written so far. Open
 * and Close leave both string and position alone, so reopening does not rewind.
 */
#pragma once

#include "platform/Stream.h"

#include <algorithm>
#include <cstring>
#include <string>

// A stream over a string: reads from it, writes over and past its end.
class StringStream : public Stream {
public:
    explicit StringStream(std::string text = {}) : text(std::move(text)) {}

    bool Open(const char*, i32) override { return true; }
    void Close() override {}
    u32 Read(void* buffer, const u32 count) override
    {
        // Comparing first keeps the unsigned subtraction from wrapping: with 4 bytes and position
        // 6 the count is 0.
        const u32 moved = std::min(count, position < Size() ? Size() - position : 0u);
        std::memcpy(buffer, text.data() + position, moved);
        position += moved;
        return moved;
    }
    u32 Write(const void* buffer, const u32 count) override
    {
        // After a seek past the end, resize fills the gap with zero bytes.
        text.resize(std::max<std::size_t>(text.size(), position + count));
        std::memcpy(text.data() + position, buffer, count);
        position += count;
        return count;
    }
    u32 Tell() const override { return position; }
    u32 GetSize() const override { return Size(); }
    u32 Seek(const i32 offset, const i32 origin) override
    {
        const i64 base = origin == kSeekFromCurrent ? position : (origin == kSeekFromEnd ? Size() : 0);
        position = static_cast<u32>(std::max<i64>(0, base + offset));
        return position;
    }

    const std::string& Text() const { return text; }

private:
    u32 Size() const { return static_cast<u32>(text.size()); }

    std::string text;
    u32 position = 0;
};
