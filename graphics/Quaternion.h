#pragma once

#include "graphics/MathScalar.h"

#include <cstddef>
#include <type_traits>

struct Matrix4;

// Rotation as a unit quaternion, w last.
struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    Quaternion() = default;
    Quaternion(const float x, const float y, const float z, const float w) : x(x), y(y), z(z), w(w) {}

    bool operator==(const Quaternion&) const = default;

    float Dot(const Quaternion& other) const { return x * other.x + y * other.y + z * other.z + w * other.w; }

    // Unit copy; the zero quaternion stays zero.
    Quaternion Normalized() const
    {
        const float length = FastSqrt(Dot(*this));
        if (length == 0.0f) {
            return *this;
        }
        return {x / length, y / length, z / length, w / length};
    }

    void Normalize() { *this = Normalized(); }

    // From the rotation part of a matrix.
    void FromMatrix(const Matrix4& matrix);

    // From this (t = 0) to target (t = 1), not renormalised. Keys with a negative dot product are not
    // interpolated: target when |t| > 0.5, else this.
    Quaternion Slerp(const Quaternion& target, float t) const;
};

static_assert(sizeof(Quaternion) == 4 * sizeof(float) && std::is_trivially_copyable_v<Quaternion>);
static_assert(offsetof(Quaternion, x) == 0 && offsetof(Quaternion, w) == 3 * sizeof(float));
