#pragma once

#include "platform/Types.h"

#include <cstring>

// Reads bits most significant first from a byte buffer that has at least 4 readable bytes past
// every position it is asked about.
class MpegBitReader {
public:
    MpegBitReader(const u8* bytes, const u32 bitPosition) : data(bytes), pos(bitPosition) {}

    // The next 32 bits, of which at least 25 are valid, top-aligned.
    u32 Peek32() const
    {
        u32 word = 0;
        std::memcpy(&word, data + (pos >> 3), 4);
        return __builtin_bswap32(word) << (pos & 7);
    }
    // At most 25 bits.
    u32 Get(const u32 count)
    {
        if (count == 0) {
            return 0;
        }
        const u32 value = Peek32() >> (32 - count);
        pos += count;
        return value;
    }
    u32 GetBit()
    {
        const u32 value = (data[pos >> 3] >> (7 - (pos & 7))) & 1u;
        ++pos;
        return value;
    }
    void Skip(const u32 count) { pos += count; }
    u32 Position() const { return pos; }
    void SetPosition(const u32 position) { pos = position; }

private:
    const u8* data;
    u32 pos;
};
