#pragma once

#include "graphics/Vector.h"

// Gradient noise over tables drawn once from CrtRand; later calls of PerlinInit do nothing.
void PerlinInit();
float PerlinNoise1(float x);
float PerlinNoise3(float x, float y, float z);

inline float PerlinNoise3(const Vec3& point)
{
    return PerlinNoise3(point.x, point.y, point.z);
}
