/*
 * Emits puffs at a steady rate, moves them under wind and damping, and colours them from a
 * 12-entry ramp indexed by the share of life left. Animate drives it: the timer gives the frame's
 * seconds, EmitPuffs adds the puffs due, then KeepParticles ages, moves and recolours them and
 * drops the dead. SetColourScheme may be called between frames, and living puffs take the new ramp
 * at the next Animate.
 */
#include "scene/fx/PuffEmitter.h"

#include "scene/fx/ParticleRandom.h"

#include <cmath>

namespace {

ColorValue Scaled(const ColorValue& colour, const f32 factor)
{
    return {colour.r * factor, colour.g * factor, colour.b * factor, colour.a * factor};
}

ColorValue Sum(const ColorValue& a, const ColorValue& b)
{
    return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
}

// Entries 0 and 1 dark grey, then a rise towards C + base; entry 10 halved, entry 11 clear.
void FillFlameRamp(std::array<ColorValue, PuffEmitter::kRampSize>& ramp, const bool secondFlame)
{
    const ColorValue rise{0.7470588f, 0.6329412f, 0.21137255f, 0.9f};
    const ColorValue base{0.1f, 0.09254902f, 0.07882353f, 0.1f};
    for (std::size_t i = 0; i < 2; ++i) {
        const f32 grey = static_cast<f32>(i) / 24.0f;
        ramp[i] = {grey, grey, grey, 1.0f};
    }
    // Entry 2 is base alone and each later one adds a tenth of rise, so entry 7 is base + 0.5 *
    // rise. The halving and clearing below must follow this loop, which also writes entries 10 and
    // 11.
    for (std::size_t i = 2; i < PuffEmitter::kRampSize; ++i) {
        ramp[i] = Sum(Scaled(rise, static_cast<f32>(i - 2) * 0.1f), base);
    }
    if (secondFlame) {
        ramp[3] = ramp[4] = {1.0f, 0.39215687f, 0.011764706f, 1.0f};
    }
    ramp[10] = Scaled(ramp[10], 0.5f);
    ramp[11] = {0.0f, 0.0f, 0.0f, 0.0f};
}

}  // namespace

PuffEmitter::PuffEmitter()
{
    timer.Start();
    SetColourScheme(kFlameScheme);
}

void PuffEmitter::SetColourScheme(const u32 scheme)
{
    if (scheme == kFlameScheme || scheme == kSecondFlameScheme) {
        FillFlameRamp(ramp, scheme == kSecondFlameScheme);
    } else if (scheme == kSmokeScheme) {
        for (std::size_t i = 0; i < kRampSize; ++i) {
            const f32 grey = static_cast<f32>(i) * (1.0f / 44.0f) * 0.1f;
            ramp[i] = {grey, grey, grey, 1.0f};
        }
    }
}

void PuffEmitter::EmitPuffs(const f32 dt)
{
    // The fraction is carried over, so low rates still emit: at rate 10 and 0.25 s, 2.5 are due, 2
    // are emitted and 0.5 waits. Whole puffs beyond the free slots are dropped, not saved.
    const f32 due = dt * rate + carry;
    const f32 whole = std::trunc(due);
    carry = due - whole;
    const std::size_t count = whole > static_cast<f32>(FreeSlots()) ? FreeSlots() : static_cast<std::size_t>(whole);
    for (std::size_t i = 0; i < count; ++i) {
        const f32 u1 = RandomJitter();
        const f32 u2 = RandomJitter();
        const Vec3 heading = (direction + axisA * (u1 * spreadA) + axisB * (u2 * spreadB)).Normalized();
        Particle particle;
        particle.velocity = heading * (speed.value + RandomJitter() * speed.jitter);
        particle.size = size.value + RandomJitter() * size.jitter;
        particle.life = particle.maxLife = life.value + RandomJitter() * life.jitter;
        particle.position = position;
        // A particle without a life to live would divide its colour by zero.
        if (particle.maxLife > 0.0f) {
            Emit(particle);
        }
    }
}

ColorValue PuffEmitter::RampColour(const f32 lifeShare) const
{
    const f32 x = 11.0f * lifeShare;
    // Written as a negation so that NaN also ends here and never reaches the index cast.
    if (!(x > 0.0f)) {
        return ramp[0];
    }
    if (x >= 11.0f) {
        return ramp[kRampSize - 1];
    }
    // A share of 0.5 gives x = 5.5, an even mix of entries 5 and 6. The return above keeps i + 1
    // within the ramp.
    const auto i = static_cast<std::size_t>(x);
    const f32 f = x - static_cast<f32>(i);
    return Sum(Scaled(ramp[i], 1.0f - f), Scaled(ramp[i + 1], f));
}

void PuffEmitter::Animate()
{
    timer.Tick();
    const f32 dt = timer.Delta();
    EmitPuffs(dt);
    // An exponent in seconds makes damping independent of frame rate: two half-second steps at 0.7
    // multiply to 0.7.
    const f32 keep = std::pow(damping, dt);
    KeepParticles([&](Particle& particle) {
        particle.life -= dt;
        if (particle.life < 0.0f) {
            return false;
        }
        particle.velocity += wind * dt;
        particle.velocity *= keep;
        particle.position += particle.velocity * dt;
        particle.colour = RampColour(particle.life / particle.maxLife);
        return true;
    });
    ComputeBounds();
}
