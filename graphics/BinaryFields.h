#pragma once

#include "platform/SaveValues.h"
#include "platform/Stream.h"
#include "platform/Types.h"

#include <bit>
#include <cstring>
#include <string_view>
#include <vector>

// Fields of the engine's binary 3D files: packed little-endian records and names stored as a u16
// length and that many characters. Readers never allocate more than the bytes left can fill.

static_assert(std::endian::native == std::endian::little, "3D files are read as packed records");

// A name of up to 65535 characters: the first 99 are kept, the rest skipped. False when the
// stream ends inside it.
inline bool ReadCountedName(Stream& stream, char (&name)[kNameFieldSize])
{
    name[0] = '\0';
    u16 length = 0;
    if (!ReadU16(stream, length) || length > BytesLeft(stream)) {
        return false;
    }
    const u32 kept = length < kNameFieldSize - 1 ? length : kNameFieldSize - 1;
    if (stream.Read(name, kept) != kept) {
        name[0] = '\0';
        return false;
    }
    name[kept] = '\0';
    if (length > kept) {
        stream.Seek(static_cast<i32>(length - kept), kSeekFromCurrent);
    }
    return true;
}

inline bool WriteCountedName(Stream& stream, const char* const name)
{
    const std::size_t length = strnlen(name, kNameFieldSize - 1);
    return WriteU16(stream, static_cast<u16>(length))
        && (length == 0 || stream.Write(name, static_cast<u32>(length)) == length);
}

// count packed records; false, with the vector unchanged, when fewer bytes are left.
template <typename Record>
bool ReadRecords(Stream& stream, std::vector<Record>& out, const u64 count)
{
    const u64 bytes = count * sizeof(Record);
    if (bytes > BytesLeft(stream)) {
        return false;
    }
    std::vector<Record> records(static_cast<std::size_t>(count));
    if (bytes > 0 && stream.Read(records.data(), static_cast<u32>(bytes)) != bytes) {
        return false;
    }
    out = std::move(records);
    return true;
}

template <typename Record>
bool WriteRecords(Stream& stream, const Record* const records, const std::size_t count)
{
    const u64 bytes = static_cast<u64>(count) * sizeof(Record);
    return bytes == 0 || stream.Write(records, static_cast<u32>(bytes)) == bytes;
}

inline bool ReadFloats(Stream& stream, f32* const out, const u32 count)
{
    const u32 bytes = count * static_cast<u32>(sizeof(f32));
    return stream.Read(out, bytes) == bytes;
}

inline bool WriteFloats(Stream& stream, const f32* const values, const u32 count)
{
    const u32 bytes = count * static_cast<u32>(sizeof(f32));
    return stream.Write(values, bytes) == bytes;
}
