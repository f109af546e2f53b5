#pragma once

#include "platform/Types.h"

// The value truncated toward zero and clamped to low..high; NaN gives low. Safe for any value
// read from a file, where a plain conversion of NaN or of a value out of range is undefined.
constexpr i32 ClampedInt(const f32 value, const i32 low, const i32 high)
{
    if (!(value > static_cast<f32>(low))) {
        return low;
    }
    if (!(value < static_cast<f32>(high))) {
        return high;
    }
    return static_cast<i32>(value);
}

// A colour channel of 0 to 255 from a file's number, truncated.
constexpr u8 ChannelFromFloat(const f32 value)
{
    return static_cast<u8>(ClampedInt(value, 0, 255));
}
