#pragma once

#include "platform/EngineClock.h"
#include "scene/fx/ParticleEmitter.h"

// Flakes appearing spawnMax.y above the origin over a wide area, drifting down in a wavy path
// and ending below the absolute height spawnMin.y.
class SnowEmitter final : public ParticleEmitter {
public:
    static constexpr f32 kFlakeSize = 0.35f;
    static constexpr f32 kFlakeShade = 0.6f;

    // Loads the texture (no flags); the origin is (-50, 0, 0).
    explicit SnowEmitter(const char* texturePath);

    void Animate() override;

    ClockFrameTimer& Timer() { return timer; }

    Vec3 wind{0.15f, 0.0f, 0.0f};
    f32 rate = 1250.0f;
    Vec3 spawnMax{50.0f, 50.0f, 100.0f};
    Vec3 spawnMin{-100.0f, -20.0f, -100.0f};
    f32 fallScale = 2.0f;

private:
    void EmitFlakes(f32 dt);

    ClockFrameTimer timer;
    f32 carry = 0.0f;
};
