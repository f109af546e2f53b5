#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

inline float MathAbs(const float value)
{
    return std::fabs(value);
}

inline float MathSin(const float angle)
{
    return std::sin(angle);
}

inline float MathCos(const float angle)
{
    return std::cos(angle);
}

// Approximately 1 / sqrt(x): a bit-level first guess and three Newton steps.
// Inputs below 2^-125, where lowering the exponent bits does not halve the value, are first
// scaled up by 2^24 (the result by 2^12).
inline float FastInvSqrt(const float x)
{
    constexpr float kSmallestExact = 0x1p-125f;
    float value = x;
    float scale = 1.0f;
    if (x > 0.0f && x < kSmallestExact) {
        value = x * 0x1p24f;
        scale = 0x1p12f;
    }
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    float y = std::bit_cast<float>((0xBE6EB508u - bits) >> 1);
    const float half = std::bit_cast<float>(bits - 0x800000u);
    y = y * (1.5f - half * y * y);
    y = y * (1.5f - half * y * y);
    y = y * (1.5f - half * y * y);
    return y * scale;
}

// sqrt(x) as x * FastInvSqrt(x); 0 for 0 and for anything not above 0.
inline float FastSqrt(const float x)
{
    if (x > 0.0f) {
        return FastInvSqrt(x) * x;
    }
    return 0.0f;
}
