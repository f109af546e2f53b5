#pragma once

#include "platform/Types.h"

#include <cstring>
#include <vector>

// Little-endian fields of the image formats.

inline u16 LoadU16(const u8* bytes)
{
    return static_cast<u16>(bytes[0] | (bytes[1] << 8));
}

inline u32 LoadU32(const u8* bytes)
{
    return static_cast<u32>(bytes[0]) | (static_cast<u32>(bytes[1]) << 8) | (static_cast<u32>(bytes[2]) << 16) |
           (static_cast<u32>(bytes[3]) << 24);
}

inline i32 LoadI32(const u8* bytes)
{
    return static_cast<i32>(LoadU32(bytes));
}

inline void StoreU16(u8* bytes, const u16 value)
{
    bytes[0] = static_cast<u8>(value);
    bytes[1] = static_cast<u8>(value >> 8);
}

inline void StoreU32(u8* bytes, const u32 value)
{
    bytes[0] = static_cast<u8>(value);
    bytes[1] = static_cast<u8>(value >> 8);
    bytes[2] = static_cast<u8>(value >> 16);
    bytes[3] = static_cast<u8>(value >> 24);
}

// Appends to a file being written. Grown by resize and a copy: GCC 12 at -O3 follows a range
// insert into a vector that starts with a few bytes and warns of an overflow that cannot happen.
inline void AppendBytes(std::vector<u8>& out, const u8* const bytes, const std::size_t count)
{
    if (count == 0 || count > out.max_size() - out.size()) {
        return;
    }
    const std::size_t at = out.size();
    out.resize(at + count);
    std::memcpy(out.data() + at, bytes, count);
}

inline void AppendU16(std::vector<u8>& out, const u16 value)
{
    u8 bytes[2];
    StoreU16(bytes, value);
    AppendBytes(out, bytes, sizeof bytes);
}

inline void AppendU32(std::vector<u8>& out, const u32 value)
{
    u8 bytes[4];
    StoreU32(bytes, value);
    AppendBytes(out, bytes, sizeof bytes);
}
