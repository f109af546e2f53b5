/*
 * Simulates and draws a cloth hanging from a line of points. Load lays out the vertex grid and
 * hands its memory to the cloth solver, Draw renders it row by row, and Animate advances it once
 * after a draw. Step works out wind, gravity and noise strength, which the per-point callbacks
 * read back through the context pointer.
 */
#include "scene/ClothEffect.h"

#include "graphics/Camera.h"
#include "graphics/PerlinNoise.h"
#include "graphics/RenderDevice.h"
#include "graphics/ResourceManager.h"
#include "scene/EffectMath.h"

#include <cmath>
#include <cstddef>
#include <numbers>

namespace {

// One over the number of gaps, for 24 columns and 22 rows; these have to change together with the
// grid's size.
constexpr f32 kOneOver23 = 0.04347826f;
constexpr f32 kOneOver21 = 0.04761905f;
constexpr f32 kTileRows = 0.05f;
constexpr f32 kSettlingStep = 0.01f;
constexpr f32 kNoiseScale = 0.00432f;
const Vec3 kNoiseShiftY{5.571f, -9.842f, 4.741f};
const Vec3 kNoiseShiftZ{-2.3142f, 7.1423f, 3.412f};


}  // namespace

ClothEffect::ClothEffect()
{
    timer.Start();
    clock.Start();
}

bool ClothEffect::Load(const Vec3* const points, const i32 count, const i32 tile, const f32 sizey, const f32 force,
                       const bool randomOn, const Vec3& wind, const char* const texturePath)
{
    if (points == nullptr || count < 2) {
        return false;
    }
    f32 length = 0.0f;
    for (i32 i = 1; i < count; ++i) {
        length += PointDistance(points[i - 1], points[i]);
    }
    // A line of no length would put every point of the grid at one place.
    if (!(length > 0.0f) || !std::isfinite(length)) {
        return false;
    }
    PerlinInit();
    for (u32 c = 0; c < kColumns; ++c) {
        // Pairs the vertex of the lower row with the one above it. The indices count from the
        // upper row's first vertex, so one strip serves each pair of rows.
        strip[2 * c] = static_cast<u16>(kColumns + c);
        strip[2 * c + 1] = static_cast<u16>(c);
    }
    PlaceTopRow(points, count, length, tile);
    const f32 height = sizey != 0.0f ? sizey : length;
    for (u32 r = 1; r < kRows; ++r) {
        for (u32 c = 0; c < kColumns; ++c) {
            MeshVertex& vertex = vertices[r * kColumns + c];
            // Copies the top vertex for its x, z and u; only y and v then change, so the cloth
            // starts out hanging straight down.
            vertex = vertices[c];
            vertex.y -= static_cast<f32>(r) * height * kOneOver21;
            vertex.v = static_cast<f32>(r) * static_cast<f32>(tile) * kTileRows;
        }
    }
    // The solver gets addresses inside the vertices, and nothing is copied back later, so the
    // array has to stay in place while the grid is used.
    grid.Build(kColumns, kRows, reinterpret_cast<Vec3*>(&vertices[0].x), reinterpret_cast<Vec3*>(&vertices[0].nx),
               sizeof(MeshVertex));
    for (u32 c = 0; c < kColumns; ++c) {
        grid.PointAt(c).pinned = 1;
    }
    random = randomOn ? 1 : 0;
    this->force = force * 500.0f;
    windBase = wind;
    drift = Vec3();
    texture.Reset(g_resourceManager != nullptr ? g_resourceManager->LoadTexture(texturePath, TextureFlags::MipChain)
                                               : nullptr);
    grid.Step(kSettlingStep, nullptr, nullptr);
    grid.ComputeNormals();
    box.Reset();
    for (const MeshVertex& vertex : vertices) {
        box.Extend(vertex.Position());
    }
    loaded = true;
    return true;
}

void ClothEffect::PlaceTopRow(const Vec3* const points, const i32 count, const f32 length, const i32 tile)
{
    // Columns stand at equal distances along the line, whatever its points' spacing. With points
    // at 0, 10 and 23 the step is 1; column 12 passes the first segment and lies (12 - 10) / 13 =
    // 0.15 into the second.
    const f32 step = length * kOneOver23;
    i32 segment = 1;
    f32 before = 0.0f;
    for (u32 c = 0; c < kColumns; ++c) {
        const f32 along = static_cast<f32>(c) * step;
        // Segments of no length are passed over; past the end the last point stands.
        while (segment < count && before + PointDistance(points[segment - 1], points[segment]) < along) {
            before += PointDistance(points[segment - 1], points[segment]);
            ++segment;
        }
        Vec3 position = points[count - 1];
        if (segment < count) {
            const f32 segmentLength = PointDistance(points[segment - 1], points[segment]);
            const f32 f = segmentLength > 0.0f ? (along - before) / segmentLength : 0.0f;
            position = points[segment - 1].Lerp(points[segment], f);
        }
        MeshVertex& vertex = vertices[c];
        vertex.SetPosition(position);
        vertex.u = static_cast<f32>(c) * static_cast<f32>(tile) * kOneOver23;
        vertex.v = 0.0f;
    }
}

// Draw sets no transforms of its own, so the camera has to be set before it.
void ClothEffect::SetCamera(Camera* const camera)
{
    if (camera == nullptr || g_renderDevice == nullptr) {
        return;
    }
    const Matrix4 identity;
    const Matrix4 view = camera->View();
    g_renderDevice->SetTransform(TransformKind::Projection, &camera->Projection());
    g_renderDevice->SetTransform(TransformKind::World, &identity);
    g_renderDevice->SetTransform(TransformKind::View, &view);
}

void ClothEffect::Draw()
{
    if (!loaded || g_renderDevice == nullptr) {
        return;
    }
    RenderDevice& device = *g_renderDevice;
    // Both sides of the cloth can turn towards the viewer, so neither is culled.
    device.SetState(RenderState::CullMode, static_cast<u32>(CullMode::None));
    device.SetState(RenderState::ZWriteEnable, 1);
    device.SetState(RenderState::ZEnable, 1);
    device.SetState(RenderState::Lighting, lighting);
    device.SetState(RenderState::AlphaBlendEnable, 1);
    device.SetBlend(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
    device.SetTextureMode(TextureModeKind::Address, static_cast<u32>(TextureAddress::Wrap));
    device.SetTexture(texture.Get());
    device.SetVertexFormat(kMeshVertexFormat);
    for (u32 r = 0; r + 1 < kRows; ++r) {
        device.DrawIndexedUP(static_cast<u32>(PrimitiveType::TriangleStrip), &vertices[r * kColumns], 2 * kColumns,
                             strip.data(), static_cast<u32>(strip.size()));
    }
    device.SetState(RenderState::Lighting, 0);
    drawn = 1;
}

void ClothEffect::Animate()
{
    // Ticks even when the step is skipped, so that undrawn time does not pile up in a later step.
    timer.Tick();
    if (drawn == 0) {
        return;
    }
    const f32 dt = timer.Delta();
    // Caps the step after a long frame; the cloth then lags behind rather than taking one large
    // step.
    Step(dt <= kMaxStep ? dt : kMaxStep);
    drawn = 0;
}

void ClothEffect::Step(const f32 dt)
{
    if (!loaded) {
        return;
    }
    windNow = windBase * 0.05f;
    if (random == 0) {
        // Without turbulence the wind swings back and forth over 20 units of the clock: the factor
        // is 0.7 at 5, 0 at 10 and -0.7 at 15.
        const f32 swing = std::sin(static_cast<f32>(clock.Elapsed()) * 0.1f * std::numbers::pi_v<f32>) * 0.7f;
        windNow.x *= swing;
        windNow.z *= swing;
    }
    // Moving the sample place against the wind makes the noise pattern travel with it.
    drift -= windNow * (500.0f * dt);
    // The steady push of the wind goes in as gravity: a base wind of (1, 0, 0) with turbulence on
    // gives (17.5, -7, 0).
    grid.SetGravity(windNow * 350.0f + Vec3(0.0f, -7.0f, 0.0f));
    // Has to be set before the grid steps, because the callbacks read it. A loaded force of 1 and
    // a dt of 0.02 give 500 * 0.02 * 0.1 = 1.
    stepStrength = dt * force * 0.1f;
    grid.Step(dt, random != 0 ? &AddTurbulence : &AddSwing, this);
    grid.ComputeNormals();
    RebuildBox();
}

void ClothEffect::AddTurbulence(ClothPoint& point, void* const context)
{
    const auto& cloth = *static_cast<const ClothEffect*>(context);
    const Vec3 q = (*point.position + cloth.drift) * kNoiseScale;
    const f32 s = cloth.stepStrength;
    // The shifts sample three separate places; with a single one all axes would get the same push.
    point.velocity += Vec3(PerlinNoise3(q), PerlinNoise3(q + kNoiseShiftY), PerlinNoise3(q + kNoiseShiftZ)) * s;
}

void ClothEffect::AddSwing(ClothPoint& point, void* const context)
{
    const f32 s = static_cast<const ClothEffect*>(context)->stepStrength;
    // The noise is taken from the point's own velocity, and the vertical part is left alone.
    point.velocity += Vec3(s * PerlinNoise1(point.velocity.x), 0.0f, s * PerlinNoise1(point.velocity.z));
}

void ClothEffect::RebuildBox()
{
    // Takes only the four corners, unlike Load, so a belly in the middle does not widen the box.
    box.Reset();
    box.Extend(vertices[0].Position());
    box.Extend(vertices[kColumns - 1].Position());
    box.Extend(vertices[(kRows - 1) * kColumns].Position());
    box.Extend(vertices[kVertexCount - 1].Position());
}
