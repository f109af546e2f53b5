#pragma once

#include "graphics/Vector.h"

#include <type_traits>

struct Matrix4;

// Axis-aligned box; a new box is empty (min above max) until it is extended.
struct BoundingBox {
    static constexpr float kEmptyExtent = 999999.0f;

    Vec3 min{kEmptyExtent, kEmptyExtent, kEmptyExtent};
    Vec3 max{-kEmptyExtent, -kEmptyExtent, -kEmptyExtent};

    BoundingBox() = default;
    BoundingBox(const Vec3& min, const Vec3& max) : min(min), max(max) {}

    bool operator==(const BoundingBox&) const = default;

    void Reset() { *this = BoundingBox(); }

    void Extend(const Vec3& point)
    {
        if (point.x < min.x) {
            min.x = point.x;
        }
        if (point.y < min.y) {
            min.y = point.y;
        }
        if (point.z < min.z) {
            min.z = point.z;
        }
        if (point.x > max.x) {
            max.x = point.x;
        }
        if (point.y > max.y) {
            max.y = point.y;
        }
        if (point.z > max.z) {
            max.z = point.z;
        }
    }

    // The box around the eight corners transformed by the matrix.
    BoundingBox Transform(const Matrix4& matrix) const;

    // Min lowered and max raised by the amounts.
    void Grow(const float dx, const float dy, const float dz)
    {
        min -= Vec3(dx, dy, dz);
        max += Vec3(dx, dy, dz);
    }

    // Slab test of the ray from origin along dir (not normalised): a box behind the origin is
    // missed, a box around it is hit.
    bool IntersectsRay(const Vec3& origin, const Vec3& dir) const;
};

static_assert(sizeof(BoundingBox) == 6 * sizeof(float) && std::is_trivially_copyable_v<BoundingBox>);
