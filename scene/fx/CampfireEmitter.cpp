/*
 * Builds a campfire from textured strips and animates them by rewriting their vertices on the CPU.
 * Init scatters the strips around position, gives each a random phase and notes the start tick of
 * the cycle. SetCamera does the animation as well as storing the camera, so it has to run each
 * frame before Draw, which only places and sends the strips.
 */
#include "scene/fx/CampfireEmitter.h"

#include "graphics/Camera.h"
#include "graphics/MathScalar.h"
#include "graphics/RenderDevice.h"
#include "graphics/ResourceManager.h"
#include "graphics/Texture.h"
#include "platform/EngineClock.h"
#include "scene/fx/ParticleRandom.h"

#include <cmath>
#include <numbers>

namespace {

constexpr f32 kTwoPi = 2.0f * std::numbers::pi_v<f32>;
constexpr f32 kRadiansPerDegree = std::numbers::pi_v<f32> / 180.0f;
constexpr u32 kFullWidthRows = 7;
constexpr f32 kSway = 0.1f;

// The shade of the tapering rows 7 to 10: f = 1 for row 6 down to 0 for row 10.
f32 TaperShare(const u32 row)
{
    // The subtraction is unsigned and would wrap for a row below 6, so both callers pass only rows
    // from 7 up. Row 8 gives 1 - 2 * 0.25 = 0.5.
    return 1.0f - static_cast<f32>(row - (kFullWidthRows - 1)) * 0.25f;
}

// Needs a render device, which BuildRibbon checks before calling. Draw adds colours to the
// picture, so the black of row 0 and of row 10, where f is 0, lets both ends of the strip fade
// out.
u32 RowColour(const u32 row)
{
    if (row == 0) {
        return g_renderDevice->MakeColor(0, 0, 0, 0);
    }
    if (row < kFullWidthRows) {
        return g_renderDevice->MakeColor(102, 63, 18, 128);
    }
    const f32 f = TaperShare(row);
    return g_renderDevice->MakeColor(UnitToByte(f * 0.3935f), UnitToByte(f * 0.21f), UnitToByte(f * 0.048f),
                                     UnitToByte(f * 0.5f));
}

// s reduced below 1 by whole steps.
f32 Fraction(const f32 s)
{
    return s - std::floor(s);
}

}  // namespace

CampfireEmitter::CampfireEmitter()
{
    SeedParticleRandom();
}

CampfireEmitter::~CampfireEmitter()
{
    SetTexture(nullptr);
}

void CampfireEmitter::SetTexture(Texture* const newTexture)
{
    if (texture != nullptr) {
        texture->Release();
    }
    texture = newTexture;
}

// Flames already made stay where they are, because Init stores their positions with the origin
// added in. Call this before Init.
void CampfireEmitter::PlaceAt(const Vec3& origin)
{
    position = origin;
    world.SetTranslation(origin);
}

void CampfireEmitter::Init(const char* const texturePath, const f32 width, const f32 height, const f32 minRadius,
                           const f32 maxRadius, const i32 count)
{
    SetTexture(g_resourceManager != nullptr && texturePath != nullptr ? g_resourceManager->LoadTexture(texturePath, 0)
                                                                        : nullptr);
    // A negative count has to be raised to 0 before the cast to std::size_t, where it would become
    // a huge number.
    const i32 made = count < 0 ? 0 : (count > kMaxFlames ? kMaxFlames : count);
    flames.assign(static_cast<std::size_t>(made), FlameRibbon{});
    BoundingBox bounds;
    for (FlameRibbon& flame : flames) {
        const f32 angle = RandomUnit() * 360.0f * kRadiansPerDegree;
        const f32 radius = minRadius + RandomUnit() * (maxRadius - minRadius);
        const Vec3 offset(radius * MathCos(angle), 0.0f, radius * MathSin(angle));
        flame.position = position + offset;
        flame.phase = RandomUnit();
        BuildRibbon(flame, width, height);
        // The box is relative to the origin, so it takes the offset and not flame.position.
        bounds.Extend(offset);
    }
    // Without flames the bounds were never extended, so the box keeps its former value.
    if (!flames.empty()) {
        bounds.Grow(width / 2.0f, height, width / 2.0f);
        box = bounds;
    }
    startTicks = EngineClockNow();
}

// With width 2 and height 5 the rows run from y = -1 to y = 4 in steps of 0.5, and v falls from 1
// to 0. Only y, u, the colours and halfWidths last: SetCamera overwrites x and v from halfWidths
// and the cycle time.
void CampfireEmitter::BuildRibbon(FlameRibbon& flame, const f32 width, const f32 height) const
{
    const f32 half = width / 2.0f;
    for (u32 row = 0; row < FlameRibbon::kRows; ++row) {
        const f32 y = -half + static_cast<f32>(row) * height * 0.1f;
        const f32 v = 1.0f - 0.1f * static_cast<f32>(row);
        const u32 colour = g_renderDevice != nullptr ? RowColour(row) : 0;
        flame.vertices[row] = {-half, y, 0.0f, colour, 0.0f, v};
        flame.vertices[FlameRibbon::kRows + row] = {half, y, 0.0f, colour, 1.0f, v};
        flame.halfWidths[row] = row < kFullWidthRows ? half : half * TaperShare(row);
    }
    std::size_t next = 0;
    // Ten quads of six indices fill the 60 slots exactly; the first is 0, 1, 11 and 1, 11, 12. The
    // two triangles wind opposite ways, so Draw has to keep culling off.
    for (u16 q = 0; q + 1u < FlameRibbon::kRows; ++q) {
        const u16 across = static_cast<u16>(q + FlameRibbon::kRows);
        for (const u16 index : {q, static_cast<u16>(q + 1), across, static_cast<u16>(q + 1), across,
                                static_cast<u16>(across + 1)}) {
            flame.indices[next++] = index;
        }
    }
}

f32 CampfireEmitter::AdvanceCycle()
{
    const f64 elapsed = EngineSecondsSince(startTicks);
    if (elapsed < 1.0) {
        return elapsed > 0.0 ? static_cast<f32>(elapsed) : 0.0f;
    }
    const f64 whole = std::floor(elapsed);
    const i64 frequency = g_engineClock != nullptr ? g_engineClock->Frequency() : 0;
    // Moving the start by whole seconds, not to the present moment, keeps the fraction and so the
    // rhythm. At 2.3 seconds elapsed the start moves on by 2 * frequency ticks and 0.3 is
    // returned.
    startTicks += static_cast<i64>(whole * static_cast<f64>(frequency));
    return static_cast<f32>(elapsed - whole);
}

void CampfireEmitter::SetCamera(Camera* const newCamera)
{
    camera = newCamera;
    cycleTime = AdvanceCycle();
    for (FlameRibbon& flame : flames) {
        // The phase sets the flames apart in the cycle: cycleTime 0.7 with phase 0.4 gives 1.5, so
        // s = 0.5. The wrap from 1 to 0 does not show, since both the sine and the wrapped texture
        // repeat after a whole step.
        const f32 s = Fraction(cycleTime + 2.0f * flame.phase);
        for (u32 row = 0; row < FlameRibbon::kRows; ++row) {
            const f32 rowShift = 0.1f * static_cast<f32>(row);
            // Each row runs a tenth of a turn ahead of the one below, which bends the strip into a
            // wave. Row 10 is a full turn ahead of row 0, so both ends sway together.
            const f32 wobble = kSway * MathSin(kTwoPi * (s + rowShift));
            SpriteVertex& left = flame.vertices[row];
            SpriteVertex& right = flame.vertices[FlameRibbon::kRows + row];
            left.x = wobble + flame.halfWidths[row];
            right.x = wobble - flame.halfWidths[row];
            // v lies between 0 and just under 2, which is why Draw asks for wrapped texture
            // addressing.
            left.v = right.v = s + 1.0f - rowShift;
        }
    }
}

void CampfireEmitter::Draw()
{
    RenderDevice* const device = g_renderDevice;
    if (device == nullptr || camera == nullptr) {
        return;
    }
    const Vec3& eye = camera->Position();
    Matrix4 rotation;
    // Giving the target the emitter's own height keeps the strips upright however high the camera
    // is. The one rotation, measured from the centre, serves all flames.
    rotation.SetLookAt(position, Vec3(eye.x, position.y, eye.z));
    const Matrix4 view = camera->View();
    device->SetTransform(TransformKind::Projection, &camera->Projection());
    device->SetTransform(TransformKind::View, &view);
    device->SetState(RenderState::CullMode, static_cast<u32>(CullMode::None));
    device->SetState(RenderState::ZWriteEnable, 0);
    device->SetState(RenderState::ZEnable, 1);
    device->SetState(RenderState::Lighting, 0);
    device->SetState(RenderState::AlphaBlendEnable, 1);
    // Adding colours gives the same picture in whatever order the flames come, so with depth
    // writes off no sorting is needed.
    device->SetBlend(BlendFactor::One, BlendFactor::One);
    device->SetTextureMode(TextureModeKind::Address, static_cast<u32>(TextureAddress::Wrap));
    device->SetVertexFormat(kSpriteVertexFormat);
    device->SetTexture(texture);
    for (const FlameRibbon& flame : flames) {
        Matrix4 placement = rotation;
        placement.SetTranslation(flame.position);
        device->SetTransform(TransformKind::World, &placement);
        device->DrawIndexedUP(static_cast<u32>(PrimitiveType::TriangleList), flame.vertices.data(),
                              FlameRibbon::kVertices, flame.indices.data(), FlameRibbon::kIndices);
    }
    const Matrix4 identity;
    device->SetTransform(TransformKind::World, &identity);
    device->SetTransform(TransformKind::View, &identity);
}
