/*
 * Drops flakes from a rectangle above the origin and lets them sway down until they pass a fixed
 * height. Each Animate reads the timer, emits the flakes due, then moves old and new ones alike by
 * the same frame time. Flakes have no life span; height alone ends them.
 */
#include "scene/fx/SnowEmitter.h"

#include "graphics/MathScalar.h"
#include "graphics/ResourceManager.h"
#include "scene/fx/ParticleRandom.h"

#include <cmath>

SnowEmitter::SnowEmitter(const char* const texturePath)
{
    SetTexture(g_resourceManager != nullptr && texturePath != nullptr ? g_resourceManager->LoadTexture(texturePath, 0)
                                                                        : nullptr);
    PlaceAt({-50.0f, 0.0f, 0.0f});
    // Started here so that the first frame does not count the time since the clock began.
    timer.Start();
    SeedParticleRandom();
}

void SnowEmitter::EmitFlakes(const f32 dt)
{
    const f32 due = dt * rate + carry;
    const f32 whole = std::trunc(due);
    // Keeps the fraction of a flake for the next frame; whole flakes that find no free slot are
    // lost.
    carry = due - whole;
    const std::size_t count = whole > static_cast<f32>(FreeSlots()) ? FreeSlots() : static_cast<std::size_t>(whole);
    for (std::size_t i = 0; i < count; ++i) {
        const f32 a = RandomUnit();
        const f32 b = RandomUnit();
        Particle particle;
        particle.position = {position.x + spawnMin.x + (spawnMax.x - spawnMin.x) * a, position.y + spawnMax.y,
                             position.z + spawnMin.z + (spawnMax.z - spawnMin.z) * b};
        const f32 c = RandomUnit();
        // Between half and full fall speed: a fallScale of 2 gives 0.1 to 0.2 units per second
        // downwards.
        particle.velocity = Vec3(0.0f, -0.1f, 0.0f) * (fallScale * 0.5f + fallScale * 0.5f * c);
        particle.colour = {kFlakeShade, kFlakeShade, kFlakeShade, 1.0f};
        particle.size = kFlakeSize;
        Emit(particle);
    }
}

void SnowEmitter::Animate()
{
    timer.Tick();
    const f32 dt = timer.Delta();
    EmitFlakes(dt);
    KeepParticles([&](Particle& particle) {
        const f32 y = particle.position.y;
        // The sway depends on height, not time, and runs from -2.5 to 7.5. Added to both x and z,
        // it moves flakes diagonally.
        const f32 sway = 2.5f - 5.0f * MathSin((y - std::trunc(y) * 0.2f) * 0.2f);
        particle.position += Vec3((sway + wind.x) * dt, (particle.velocity.y + wind.y) * dt, (sway + wind.z) * dt);
        return particle.position.y >= spawnMin.y;
    });
}
