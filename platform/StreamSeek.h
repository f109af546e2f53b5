#pragma once

#include "platform/Stream.h"

#include <algorithm>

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
