#pragma once

#include "platform/Stream.h"

#include <algorithm>
#include <limits>

// The position a Seek of a stream over size bytes moves to from position, held to 0..size.
inline i64 SeekTarget(const i64 position, const i64 size, const i32 offset, const i32 origin)
{
    i64 target = position;
    if (origin == kSeekFromStart) {
        target = offset;
    } else if (origin == kSeekFromCurrent) {
        target = position + offset;
    } else if (origin == kSeekFromEnd) {
        target = size + offset;
    }
    return std::clamp<i64>(target, 0, size);
}

// Moves the stream to the position, past 2 GiB in steps since a seek offset is an i32; true when
// it is there.
inline bool SeekTo(Stream& stream, const u32 position)
{
    constexpr u32 kLargestStep = static_cast<u32>(std::numeric_limits<i32>::max());
    u32 remaining = position;
    i32 origin = kSeekFromStart;
    do {
        const u32 step = std::min(remaining, kLargestStep);
        stream.Seek(static_cast<i32>(step), origin);
        remaining -= step;
        origin = kSeekFromCurrent;
    } while (remaining > 0);
    return stream.Tell() == position;
}
