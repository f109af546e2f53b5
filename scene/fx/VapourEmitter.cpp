/*
 * Releases steam at the origin and shapes it by height instead of age. Animate emits the puffs
 * due, moves them all, then removes, fades or enlarges each by its height over the origin's
 * current position.
 */
#include "scene/fx/VapourEmitter.h"

#include "graphics/ResourceManager.h"
#include "scene/fx/ParticleRandom.h"

#include <cmath>

namespace {

constexpr f32 kParticlesPerUnitSpeed = 5.714286f * 4.0f;

}  // namespace

VapourEmitter::VapourEmitter()
{
    const Vec3 scaled = velocity * 0.9f;
    // The default velocity has length 3.16, which gives about 65 puffs per second. The rate is
    // worked out just here, so later changes to velocity leave it alone.
    rate = std::sqrt(scaled.Dot(scaled)) * kParticlesPerUnitSpeed;
    timer.Start();
    SeedParticleRandom();
}

void VapourEmitter::Init(const char* const texturePath)
{
    SetTexture(g_resourceManager != nullptr ? g_resourceManager->LoadTexture(texturePath, 0) : nullptr);
    // Restarted after the load, so that the loading time does not count as the first frame.
    timer.Start();
}

void VapourEmitter::EmitSteam(const f32 dt)
{
    const f32 due = dt * rate + carry;
    const f32 whole = std::trunc(due);
    carry = due - whole;
    const std::size_t count = whole > static_cast<f32>(FreeSlots()) ? FreeSlots() : static_cast<std::size_t>(whole);
    for (std::size_t i = 0; i < count; ++i) {
        const f32 rise = RandomUnit() * 0.5f + 0.5f;
        const f32 drift = RandomUnit() * 0.5f + 0.5f;
        Particle particle;
        particle.position = position;
        particle.velocity = Vec3(velocity.x, velocity.y + rise, velocity.z + drift) * speedScale;
        particle.colour = {kStartShade, kStartShade, kStartShade, kStartShade};
        particle.size = kStartSize;
        Emit(particle);
    }
}

void VapourEmitter::Animate()
{
    timer.Tick();
    const f32 dt = timer.Delta();
    EmitSteam(dt);
    const f32 fadeSpan = topHeight - fadeHeight;
    const f32 growSpan = topHeight - growHeight;
    KeepParticles([&](Particle& particle) {
        particle.position += particle.velocity * dt;
        const f32 height = particle.position.y - position.y;
        if (height > topHeight) {
            return false;
        }
        // The span test avoids dividing by zero when the heights coincide. With the defaults, a
        // height of 2.475 is halfway through the fade and gives shade 0.075.
        if (height >= fadeHeight && fadeSpan > 0.0f) {
            const f32 shade = kStartShade * (1.0f - (height - fadeHeight) / fadeSpan);
            particle.colour = {shade, shade, shade, shade};
        }
        if (height >= growHeight && growSpan > 0.0f) {
            // Grows linearly from 0.175 to 0.525 at topHeight.
            particle.size = kStartSize + 0.35f * (height - growHeight) / growSpan;
        }
        return true;
    });
    ComputeBounds();
}
