/*
 * Keeps written bytes in a growing memory block with one position that writing, telling and
 * seeking share; opening empties it and reading yields nothing.
 */
#include "platform/WriteBuffer.h"

#include "platform/StreamSeek.h"

#include <cstring>
#include <new>

namespace {

// Positions are i32.
constexpr u32 kLargestContent = 0x7FFFFFFF;

}  // namespace

bool WriteBuffer::Open(const char* /*path*/, i32 /*mode*/)
{
    bytes.clear();
    position = 0;
    return true;
}

u32 WriteBuffer::Read(void* /*buffer*/, u32 /*count*/)
{
    return 0;
}

u32 WriteBuffer::Write(const void* buffer, const u32 count)
{
    // Tested by subtraction, so that the u32 sum of position and count cannot wrap; a refused
    // write changes nothing.
    if (count == 0 || buffer == nullptr || count > kLargestContent - position) {
        return 0;
    }
    const std::size_t end = static_cast<std::size_t>(position) + count;
    // A write inside the content overwrites it: 4 bytes at position 2 of 10 end at 6, and the size
    // stays 10.
    if (end > bytes.size()) {
        try {
            bytes.resize(end);
        } catch (const std::bad_alloc&) {
            return 0;
        }
    }
    std::memcpy(bytes.data() + position, buffer, count);
    position += count;
    return count;
}

u32 WriteBuffer::Tell() const
{
    return position;
}

u32 WriteBuffer::GetSize() const
{
    return static_cast<u32>(bytes.size());
}

u32 WriteBuffer::Seek(const i32 offset, const i32 origin)
{
    position = static_cast<u32>(SeekTarget(position, static_cast<i64>(bytes.size()), offset, origin));
    return position;
}
