#pragma once

#include "graphics/ColorValue.h"
#include "graphics/Sprite.h"
#include "graphics/Vector.h"
#include "platform/Types.h"
#include "scene/SceneEffect.h"

#include <vector>

class Texture;

struct Particle {
    Vec3 position;
    Vec3 velocity;
    ColorValue colour{1.0f, 1.0f, 1.0f, 1.0f};
    // Half the quad's edge.
    f32 size = 0.0f;
    // Seconds left.
    f32 life = 0.0f;
    f32 maxLife = 0.0f;
};

// Camera-facing textured quads, one per particle, built in camera space and drawn with world and
// view identity. Particles are stored by value in room for kMaxParticles taken at the first
// particle, so emitting, moving and drawing allocate nothing afterwards.
class ParticleEmitter : public SceneEffect {
public:
    static constexpr std::size_t kMaxParticles = 1000;
    static constexpr u32 kVerticesPerQuad = 4;

    ParticleEmitter() = default;
    ~ParticleEmitter() override;

    void Draw() override;
    void SetCamera(Camera* camera) override;

    // Takes over a texture reference, releasing the one held before.
    void SetTexture(Texture* newTexture);
    Texture* GetTexture() const { return texture; }
    void SetBlend(u32 source, u32 destination);
    u32 SourceBlend() const { return srcBlend; }
    u32 DestinationBlend() const { return dstBlend; }
    // Multiplies every channel of every quad's colour.
    void SetBrightness(const f32 value) { brightness = value; }
    void SetDepthTest(const u8 on) { depthTest = on; }
    // The emitter's origin; the world translation follows it.
    void PlaceAt(const Vec3& origin);

    std::size_t ParticleCount() const { return particles.size(); }
    const Particle& ParticleAt(const std::size_t index) const { return particles[index]; }
    const SpriteVertex* Quads() const { return quads.data(); }

protected:
    // Room for more particles under the cap.
    std::size_t FreeSlots() const { return kMaxParticles - particles.size(); }
    // Appends unless the cap is reached.
    void Emit(const Particle& particle);
    // Keeps the particles for which keep returns true, in order.
    template <class Keep>
    void KeepParticles(Keep keep)
    {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < particles.size(); ++i) {
            if (keep(particles[i])) {
                if (kept != i) {
                    particles[kept] = particles[i];
                }
                ++kept;
            }
        }
        particles.resize(kept);
    }
    // The box around the particles relative to the origin, grown by the largest size; left as it
    // was without particles.
    void ComputeBounds();

    std::vector<Particle> particles;

private:
    std::vector<SpriteVertex> quads;
    u32 srcBlend = 1;
    u32 dstBlend = 1;
    Texture* texture = nullptr;
    f32 brightness = 1.0f;
    u8 depthTest = 1;
};
