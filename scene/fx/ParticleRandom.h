#pragma once

#include "compat/win32/CrtRand.h"

// Uniform in [0, 1] from CrtRand.
inline float RandomUnit()
{
    return static_cast<float>(CrtRand()) / static_cast<float>(kCrtRandMax);
}

// Uniform in [-1, 1].
inline float RandomSigned()
{
    return 2.0f * RandomUnit() - 1.0f;
}

// |u| * u of a signed random: values near 0 come more often.
inline float RandomJitter()
{
    const float u = RandomSigned();
    return (u < 0.0f ? -u : u) * u;
}

// Seeds CrtRand with the millisecond time, as every emitter does when it is made.
void SeedParticleRandom();
