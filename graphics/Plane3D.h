#pragma once

#include "graphics/Vector.h"

#include <type_traits>

// The plane a*x + b*y + c*z + d = 0 with normal (a, b, c).
struct Plane3D {
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 0.0f;

    Plane3D() = default;
    Plane3D(const float a, const float b, const float c, const float d) : a(a), b(b), c(c), d(d) {}

    bool operator==(const Plane3D&) const = default;

    Vec3 Normal() const { return {a, b, c}; }

    // Divides all four by the length of the normal; a zero normal is left as it is.
    void Normalize();

    // The point where the line through origin along dir meets the plane, at or ahead of origin;
    // false when the line is parallel or the plane lies behind.
    bool IntersectRay(const Vec3& origin, const Vec3& dir, Vec3& hit) const;
};

static_assert(sizeof(Plane3D) == 4 * sizeof(float) && std::is_trivially_copyable_v<Plane3D>);

// Normal along (p1 - p0) x (p2 - p0); three points on a line give the zero plane.
Plane3D PlaneFromPoints(const Vec3& p0, const Vec3& p1, const Vec3& p2);
