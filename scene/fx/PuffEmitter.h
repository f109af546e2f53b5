#pragma once

#include "graphics/ColorValue.h"
#include "platform/EngineClock.h"
#include "scene/fx/ParticleEmitter.h"

#include <array>

// Puffs thrown in a cone around direction, pushed by wind, damped, and coloured over their life
// by a 12-step ramp (entry 11 at birth, entry 0 at the end).
class PuffEmitter : public ParticleEmitter {
public:
    static constexpr std::size_t kRampSize = 12;
    // Colour schemes of SetColourScheme.
    static constexpr u32 kFlameScheme = 0;
    static constexpr u32 kSecondFlameScheme = 2;
    static constexpr u32 kSmokeScheme = 6;

    // Speed, size and life as a value and its jitter.
    struct Spread {
        f32 value = 0.0f;
        f32 jitter = 0.0f;
    };

    PuffEmitter();

    void Animate() override;

    // Fills the ramp with scheme 0, 2 or 6; other numbers leave it as it is.
    void SetColourScheme(u32 scheme);
    const std::array<ColorValue, kRampSize>& Ramp() const { return ramp; }

    ClockFrameTimer& Timer() { return timer; }

    Vec3 wind;
    Vec3 direction{0.0f, 1.0f, 0.0f};
    Vec3 axisA{1.0f, 0.0f, 0.0f};
    Vec3 axisB{0.0f, 0.0f, 1.0f};
    f32 rate = 10.0f;
    f32 spreadA = 0.3f;
    f32 spreadB = 0.3f;
    Spread speed{100.0f, 25.0f};
    Spread size{100.0f, 10.0f};
    Spread life{2.5f, 0.5f};
    // The share of its velocity a particle keeps per second.
    f32 damping = 0.7f;

private:
    void EmitPuffs(f32 dt);
    ColorValue RampColour(f32 lifeShare) const;

    ClockFrameTimer timer;
    std::array<ColorValue, kRampSize> ramp;
    f32 carry = 0.0f;
};

// The puff classes of a scene file; they differ only in the values their loader sets.
class SmokeEffect final : public PuffEmitter {};
class LightSmokeEffect final : public PuffEmitter {};
class VapourEffect final : public PuffEmitter {};
class FlameEffect final : public PuffEmitter {};
class Flame2Effect final : public PuffEmitter {};
class LFlameEffect final : public PuffEmitter {};
