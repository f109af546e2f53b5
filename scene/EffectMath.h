#pragma once

#include "graphics/Matrix4.h"
#include "graphics/Vector.h"

#include <cmath>

inline f32 PointDistance(const Vec3& a, const Vec3& b)
{
    const Vec3 d = b - a;
    return std::sqrt(d.Dot(d));
}

// Clip position to the texture position of a capture: x and y halved, y flipped, moved by half,
// with the clip w in z and w.
inline Matrix4 ClipToTexture()
{
    Matrix4 t;
    t.m[0] = 0.5f;
    t.m[5] = -0.5f;
    t.m[10] = 0.0f;
    t.m[12] = 0.5f;
    t.m[13] = 0.5f;
    t.m[14] = 1.0f;
    t.m[15] = 1.0f;
    return t;
}
