/*
 * Four floats in a row, held by the assertion below to that exact size and to being copyable byte
 * by byte; the default has zero alpha too.
 */
#pragma once

#include <type_traits>

// Colour with float channels, each nominally 0..1.
struct ColorValue {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    ColorValue() = default;
    ColorValue(const float r, const float g, const float b, const float a) : r(r), g(g), b(b), a(a) {}

    bool operator==(const ColorValue&) const = default;
};

static_assert(sizeof(ColorValue) == 4 * sizeof(float) && std::is_trivially_copyable_v<ColorValue>);
