#pragma once

#include "platform/Stream.h"
#include "platform/Types.h"

// Little-endian values of the save file. Readers answer false when the stream ends early.

inline bool WriteU8(Stream& stream, const u8 value)
{
    return stream.Write(&value, 1) == 1;
}

inline bool WriteI32(Stream& stream, const i32 value)
{
    const u32 bits = static_cast<u32>(value);
    const u8 bytes[4] = {static_cast<u8>(bits), static_cast<u8>(bits >> 8), static_cast<u8>(bits >> 16),
                         static_cast<u8>(bits >> 24)};
    return stream.Write(bytes, sizeof bytes) == sizeof bytes;
}

inline bool ReadU8(Stream& stream, u8& value)
{
    return stream.Read(&value, 1) == 1;
}

inline bool ReadI32(Stream& stream, i32& value)
{
    u8 bytes[4] = {};
    if (stream.Read(bytes, sizeof bytes) != sizeof bytes) {
        return false;
    }
    value = static_cast<i32>(static_cast<u32>(bytes[0]) | (static_cast<u32>(bytes[1]) << 8) |
                             (static_cast<u32>(bytes[2]) << 16) | (static_cast<u32>(bytes[3]) << 24));
    return true;
}
