/*
 * Stores particles by value and turns them into textured quads, while moving and ageing them is
 * left to derived classes. SetCamera builds the quads on the CPU and has to run after the
 * particles change and before Draw, which sends whatever was built last. Draw sets no transforms:
 * the vertices are already in camera space, so world and view must be identity and the projection
 * already in place.
 */
#include "scene/fx/ParticleEmitter.h"

#include "graphics/Camera.h"
#include "graphics/RenderDevice.h"
#include "graphics/Texture.h"

ParticleEmitter::~ParticleEmitter()
{
    SetTexture(nullptr);
}

void ParticleEmitter::SetTexture(Texture* const newTexture)
{
    // The old reference goes first, so handing in the texture already held needs a further
    // reference to it.
    if (texture != nullptr) {
        texture->Release();
    }
    texture = newTexture;
}

void ParticleEmitter::SetBlend(const u32 source, const u32 destination)
{
    srcBlend = source;
    dstBlend = destination;
}

void ParticleEmitter::PlaceAt(const Vec3& origin)
{
    position = origin;
    world.SetTranslation(origin);
}

void ParticleEmitter::Emit(const Particle& particle)
{
    if (particles.capacity() == 0) {
        // Room for the cap is taken once, at the first particle: later frames allocate nothing,
        // and emitters that never emit (a scene only loaded) cost no room.
        particles.reserve(kMaxParticles);
        quads.reserve(kMaxParticles * kVerticesPerQuad);
    }
    // At the cap a new particle is dropped. This keeps FreeSlots from wrapping below zero and the
    // reserved storage from being moved.
    if (particles.size() < kMaxParticles) {
        particles.push_back(particle);
    }
}

void ParticleEmitter::ComputeBounds()
{
    if (particles.empty()) {
        return;
    }
    BoundingBox bounds;
    f32 largest = 0.0f;
    for (const Particle& particle : particles) {
        // Particle positions are in world space, so the origin is taken off to make the box
        // relative to it.
        bounds.Extend(particle.position - position);
        if (particle.size > largest) {
            largest = particle.size;
        }
    }
    bounds.Grow(largest, largest, largest);
    box = bounds;
}

void ParticleEmitter::SetCamera(Camera* const camera)
{
    // Resizing comes before the early return, so Draw does not send quads for particles that are
    // gone.
    quads.resize(particles.size() * kVerticesPerQuad);
    if (camera == nullptr || g_renderDevice == nullptr) {
        return;
    }
    const Matrix4 view = camera->View();
    for (std::size_t i = 0; i < particles.size(); ++i) {
        const Particle& particle = particles[i];
        const Vec4 c = view.Transform(particle.position);
        const f32 s = particle.size;
        const u32 colour = g_renderDevice->MakeColor(
            UnitToByte(particle.colour.r * brightness), UnitToByte(particle.colour.g * brightness),
            UnitToByte(particle.colour.b * brightness), UnitToByte(particle.colour.a * brightness));
        SpriteVertex* const quad = &quads[i * kVerticesPerQuad];
        // The corners go left to right, top then bottom, the zigzag a triangle strip needs. A
        // centre at (2, 3) with s = 0.5 spans x from 1.5 to 2.5 and y from 2.5 to 3.5.
        quad[0] = {c.x - s, c.y + s, c.z, colour, 0.0f, 0.0f};
        quad[1] = {c.x + s, c.y + s, c.z, colour, 1.0f, 0.0f};
        quad[2] = {c.x - s, c.y - s, c.z, colour, 0.0f, 1.0f};
        quad[3] = {c.x + s, c.y - s, c.z, colour, 1.0f, 1.0f};
    }
}

void ParticleEmitter::Draw()
{
    RenderDevice* const device = g_renderDevice;
    if (device == nullptr) {
        return;
    }
    device->SetState(RenderState::CullMode, static_cast<u32>(CullMode::None));
    device->SetState(RenderState::ZWriteEnable, 0);
    device->SetState(RenderState::ZEnable, depthTest);
    device->SetState(RenderState::Lighting, 0);
    device->SetState(RenderState::AlphaBlendEnable, 1);
    device->SetTextureMode(TextureModeKind::Address, static_cast<u32>(TextureAddress::Clamp));
    device->SetBlend(srcBlend, dstBlend);
    device->SetVertexFormat(kSpriteVertexFormat);
    device->SetTexture(texture);
    const std::size_t quadCount = quads.size() / kVerticesPerQuad;
    for (std::size_t i = 0; i < quadCount; ++i) {
        // Each quad is a strip of its own, since one longer strip would join neighbouring
        // particles with extra triangles.
        device->DrawUP(static_cast<u32>(PrimitiveType::TriangleStrip), &quads[i * kVerticesPerQuad], kVerticesPerQuad);
    }
}
