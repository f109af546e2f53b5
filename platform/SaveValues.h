#pragma once

#include <cstring>

#include "platform/Stream.h"
#include "platform/Types.h"

// Little-endian values and text fields of save files. Writers answer false when a byte is not
// written; readers answer false when the stream ends early.

namespace save_values_detail {

inline bool WriteLittleEndian(Stream& stream, const u32 bits, const u32 byteCount)
{
    u8 bytes[4] = {};
    for (u32 index = 0; index < byteCount; ++index) {
        bytes[index] = static_cast<u8>(bits >> (8 * index));
    }
    return stream.Write(bytes, byteCount) == byteCount;
}

inline bool ReadLittleEndian(Stream& stream, u32& bits, const u32 byteCount)
{
    u8 bytes[4] = {};
    if (stream.Read(bytes, byteCount) != byteCount) {
        return false;
    }
    bits = 0;
    for (u32 index = 0; index < byteCount; ++index) {
        bits |= static_cast<u32>(bytes[index]) << (8 * index);
    }
    return true;
}

}  // namespace save_values_detail

inline bool WriteU8(Stream& stream, const u8 value)
{
    return stream.Write(&value, 1) == 1;
}

inline bool WriteU16(Stream& stream, const u16 value)
{
    return save_values_detail::WriteLittleEndian(stream, value, 2);
}

inline bool WriteU32(Stream& stream, const u32 value)
{
    return save_values_detail::WriteLittleEndian(stream, value, 4);
}

inline bool WriteI32(Stream& stream, const i32 value)
{
    return WriteU32(stream, static_cast<u32>(value));
}

inline bool WriteF32(Stream& stream, const f32 value)
{
    u32 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return WriteU32(stream, bits);
}

inline bool ReadU8(Stream& stream, u8& value)
{
    return stream.Read(&value, 1) == 1;
}

inline bool ReadU16(Stream& stream, u16& value)
{
    u32 bits = 0;
    if (!save_values_detail::ReadLittleEndian(stream, bits, 2)) {
        return false;
    }
    value = static_cast<u16>(bits);
    return true;
}

inline bool ReadU32(Stream& stream, u32& value)
{
    return save_values_detail::ReadLittleEndian(stream, value, 4);
}

inline bool ReadI32(Stream& stream, i32& value)
{
    u32 bits = 0;
    if (!ReadU32(stream, bits)) {
        return false;
    }
    value = static_cast<i32>(bits);
    return true;
}

inline bool ReadF32(Stream& stream, f32& value)
{
    u32 bits = 0;
    if (!ReadU32(stream, bits)) {
        return false;
    }
    std::memcpy(&value, &bits, sizeof value);
    return true;
}

// A text field: u16 length counting the terminating zero, then the text and its zero. Texts
// longer than 99 characters are written cut to 99.
inline bool WriteSaveText(Stream& stream, const char* text)
{
    const size_t length = strnlen(text, kNameFieldSize - 1);
    const u16 fieldLength = static_cast<u16>(length + 1);
    if (!WriteU16(stream, fieldLength)) {
        return false;
    }
    if (length > 0 && stream.Write(text, static_cast<u32>(length)) != length) {
        return false;
    }
    return WriteU8(stream, 0);
}

// Reads a text field into a 100-character field: the text is cut at 99 characters but the whole
// field is consumed. False for a length of 0 or a field that runs past the end of the stream.
inline bool ReadSaveText(Stream& stream, char (&text)[kNameFieldSize])
{
    text[0] = '\0';
    u16 fieldLength = 0;
    if (!ReadU16(stream, fieldLength) || fieldLength == 0) {
        return false;
    }
    const u32 keptLength = fieldLength < kNameFieldSize ? fieldLength : kNameFieldSize - 1;
    if (stream.Read(text, keptLength) != keptLength) {
        text[0] = '\0';
        return false;
    }
    text[keptLength] = '\0';
    u32 skipped = keptLength;
    char rest[128];
    while (skipped < fieldLength) {
        const u32 chunk = fieldLength - skipped < sizeof rest ? fieldLength - skipped : sizeof rest;
        if (stream.Read(rest, chunk) != chunk) {
            text[0] = '\0';
            return false;
        }
        skipped += chunk;
    }
    return true;
}
