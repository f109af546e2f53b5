/*
 * Works with the plane equation normal · p + d: scales it to unit length, cuts it with a ray and
 * builds it from three points.
 */
#include "graphics/Plane3D.h"

void Plane3D::Normalize()
{
    const float length = FastSqrt(Normal().Dot(Normal()));
    if (length == 0.0f) {
        return;
    }
    a /= length;
    b /= length;
    c /= length;
    d /= length;
}

bool Plane3D::IntersectRay(const Vec3& origin, const Vec3& dir, Vec3& hit) const
{
    const Vec3 normal = Normal();
    const float startDistance = normal.Dot(origin) + d;
    const float endDistance = normal.Dot(origin + dir) + d;
    if (startDistance == endDistance) {
        return false;
    }
    // The plane value changes linearly along the ray: from 6 at origin to 4 at origin + dir gives
    // t = -6 / (4 - 6) = 3, so hits beyond dir's end count.
    const float t = -startDistance / (endDistance - startDistance);
    if (t < 0.0f) {
        return false;
    }
    hit = origin + dir * t;
    return true;
}

Plane3D PlaneFromPoints(const Vec3& p0, const Vec3& p1, const Vec3& p2)
{
    const Vec3 normal = (p1 - p0).Cross(p2 - p0).Normalized();
    return {normal.x, normal.y, normal.z, -normal.Dot(p0)};
}
