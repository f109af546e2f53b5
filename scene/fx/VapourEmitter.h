#pragma once

#include "platform/EngineClock.h"
#include "scene/fx/ParticleEmitter.h"

// Steam rising from the origin: puffs fade out above fadeHeight, grow above growHeight and end
// above topHeight (heights over the origin).
class VapourEmitter final : public ParticleEmitter {
public:
    static constexpr f32 kStartSize = 0.175f;
    static constexpr f32 kStartShade = 0.15f;

    VapourEmitter();

    // Loads the texture (no flags) and restarts the timer.
    void Init(const char* texturePath);
    void Animate() override;

    ClockFrameTimer& Timer() { return timer; }

    f32 rate = 0.0f;
    f32 speedScale = 0.9f;
    f32 topHeight = 2.75f;
    f32 fadeHeight = 2.2f;
    f32 growHeight = 1.5125f;
    Vec3 velocity{-3.0f, 1.0f, 0.0f};

private:
    void EmitSteam(f32 dt);

    ClockFrameTimer timer;
    f32 carry = 0.0f;
};
