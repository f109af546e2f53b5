/*
 * Plain float vectors of two, three and four components. Vec3 carries the arithmetic: its compound
 * operators and Lerp are built from the binary ones, and Normalized rests on Dot and FastSqrt. The
 * asserts at the end fix the memory layout, so a new field or a virtual method stops the build.
 */
#pragma once

#include "graphics/MathScalar.h"

#include <cstddef>
#include <type_traits>

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    Vec2() = default;
    Vec2(const float x, const float y) : x(x), y(y) {}

    bool operator==(const Vec2&) const = default;
};

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    Vec3() = default;
    Vec3(const float x, const float y, const float z) : x(x), y(y), z(z) {}

    Vec3 operator+(const Vec3& other) const { return {x + other.x, y + other.y, z + other.z}; }
    Vec3 operator-(const Vec3& other) const { return {x - other.x, y - other.y, z - other.z}; }
    Vec3 operator*(const float scale) const { return {x * scale, y * scale, z * scale}; }
    Vec3 operator-() const { return {-x, -y, -z}; }

    Vec3& operator+=(const Vec3& other)
    {
        *this = *this + other;
        return *this;
    }
    Vec3& operator-=(const Vec3& other)
    {
        *this = *this - other;
        return *this;
    }
    Vec3& operator*=(const float scale)
    {
        *this = *this * scale;
        return *this;
    }

    // Compares component by component without a tolerance: 0 equals -0, and a vector holding a NaN
    // differs even from itself.
    bool operator==(const Vec3&) const = default;

    float Dot(const Vec3& other) const { return x * other.x + y * other.y + z * other.z; }

    // The order of the operands matters: (1, 0, 0) cross (0, 1, 0) gives (0, 0, 1), and swapping
    // them flips the sign.
    Vec3 Cross(const Vec3& other) const
    {
        return {y * other.z - other.y * z, other.x * z - other.z * x, x * other.y - y * other.x};
    }

    // t is not clamped: from 2 to 6, t = 0.25 gives 3 and t = 2 gives 10.
    Vec3 Lerp(const Vec3& target, const float t) const { return *this + (target - *this) * t; }

    // Unit copy; the zero vector stays zero.
    Vec3 Normalized() const
    {
        const float length = FastSqrt(Dot(*this));
        // Guards the divisions below against a zero length.
        if (length == 0.0f) {
            return *this;
        }
        return {x / length, y / length, z / length};
    }

    void Normalize() { *this = Normalized(); }
};

struct Vec4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    Vec4() = default;
    Vec4(const float x, const float y, const float z, const float w) : x(x), y(y), z(z), w(w) {}

    bool operator==(const Vec4&) const = default;
};

static_assert(sizeof(Vec2) == 2 * sizeof(float) && std::is_trivially_copyable_v<Vec2>);
static_assert(sizeof(Vec3) == 3 * sizeof(float) && std::is_trivially_copyable_v<Vec3>);
static_assert(sizeof(Vec4) == 4 * sizeof(float) && std::is_trivially_copyable_v<Vec4>);
static_assert(offsetof(Vec3, z) == 2 * sizeof(float) && offsetof(Vec4, w) == 3 * sizeof(float));
