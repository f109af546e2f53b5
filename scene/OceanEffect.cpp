/*
 * Draws moving water and surf over a panorama. PanoramaPass captures the panorama into a texture;
 * Draw stretches that picture over the water mesh, taking its coordinates from rippled points, so
 * the image wavers while the mesh itself stays still. Surf quads along the shoreline slide and
 * fade on top. Load builds everything; each frame then needs Animate for the surf, PanoramaPass
 * for the picture and SetCamera before Draw. Ripples and surf share one clock.
 */
#include "scene/OceanEffect.h"

#include "compat/win32/CrtRand.h"
#include "compat/win32/Win32Time.h"
#include "graphics/Camera.h"
#include "graphics/Panorama.h"
#include "graphics/RenderDevice.h"
#include "graphics/ResourceManager.h"
#include "graphics/Sprite.h"
#include "platform/FileHandle.h"
#include "platform/Xml.h"
#include "scene/EffectMath.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr f32 kPi = std::numbers::pi_v<f32>;
constexpr f32 kRippleHeight = 0.5f;
// Phase in radians over the whole depth of the mesh: divided by two pi it makes twenty ripples
// from front to back.
constexpr f32 kRippleWaves = 125.66371f;
constexpr f32 kSurfHalfSize = 40.0f;
constexpr f32 kSurfSlide = 20.0f;
constexpr f32 kSurfLift = 0.01f;
constexpr const char* kSurfFiles[3] = {"system\\fx\\surf-1.jpg", "system\\fx\\surf-2.jpg", "system\\fx\\surf-3.jpg"};
const f32 kCaptureViewport[4] = {0.0f, 0.0f, static_cast<f32>(OceanEffect::kCaptureSize),
                                 static_cast<f32>(OceanEffect::kCaptureSize)};


Matrix4 TurnAboutY(const f32 angle)
{
    Matrix4 turn;
    turn.SetAxisAngle({0.0f, 1.0f, 0.0f}, angle);
    return turn;
}


}  // namespace

OceanEffect::OceanEffect()
{
    // Seeding from the time varies the phases and surf pictures that PlaceWaves draws.
    CrtSrand(timeGetTime());
    clock.Start();
}

void OceanEffect::Load(const char* const surfacePath, const char* const shorelinePath, const ColorValue& newColour)
{
    colour = newColour;
    colour.a = 1.0f;
    for (std::size_t i = 0; i < surf.size(); ++i) {
        surf[i].Reset(g_resourceManager != nullptr
                          ? g_resourceManager->LoadTexture(kSurfFiles[i], TextureFlags::Alpha | TextureFlags::LuminanceAlpha)
                          : nullptr);
    }
    Texture* capture = nullptr;
    if (g_renderDevice != nullptr && g_renderDevice->CreateTexture(&capture, kCaptureSize, kCaptureSize,
                                                                   TextureFlags::RenderTarget) < 0) {
        // Without a capture texture the water is left out, but the surf is still drawn.
        capture = nullptr;
    }
    target.Reset(capture);
    // The box is emptied first because both the surface and the waves extend it. The waves come
    // last since they need the shoreline points.
    box.Reset();
    LoadSurface(surfacePath);
    LoadShoreline(shorelinePath);
    PlaceWaves();
}

void OceanEffect::LoadSurface(const char* const path)
{
    rest.clear();
    border.clear();
    if (path == nullptr || !surface.Load(path) || surface.SubMeshCount() == 0) {
        // A failed or empty mesh leaves neither submeshes nor rest points, so no half-loaded
        // surface remains.
        surface.SubMeshes().clear();
        return;
    }
    Matrix4 halfTurn;
    // Half a turn about the vertical axis negates x and z and keeps the height.
    halfTurn.SetRotationXYZ({0.0f, -kPi, 0.0f});
    SubMesh& water = surface.SubMeshAt(0);
    // Both arrays run parallel to the vertices and are looked up by vertex index while drawing.
    rest.resize(water.vertices.size());
    border.assign(water.vertices.size(), 0);
    std::vector<u32> uses(water.vertices.size(), 0);
    for (const u16 index : water.indices) {
        if (index < uses.size()) {
            ++uses[index];
        }
    }
    for (std::size_t i = 0; i < water.vertices.size(); ++i) {
        const Vec4 turned = halfTurn.Transform(water.vertices[i].Position());
        rest[i] = {turned.x, turned.y, turned.z};
        // Counts how many triangle corners use the vertex. In a regular grid an inner vertex is
        // used six times and one on the edge three times or fewer, so fewer than four marks the
        // border.
        border[i] = uses[i] < 4 ? 1 : 0;
        box.Extend(rest[i]);
    }
    restMinZ = water.box.min.z;
    restDepth = water.box.max.z - water.box.min.z;
    for (std::size_t i = 0; i < water.vertices.size(); ++i) {
        // The turned positions go into the mesh itself, because it is drawn with an identity world
        // matrix.
        water.vertices[i].SetPosition(rest[i]);
    }
}

void OceanEffect::LoadShoreline(const char* const path)
{
    shoreline.clear();
    FileHandle stream;
    TiXmlDocument document;
    if (path == nullptr || !stream.Open(path) || !LoadXml(stream, document) || document.RootElement() == nullptr) {
        return;
    }
    // File order matters: neighbouring points form the segments that the surf follows.
    for (const TiXmlElement* child = document.RootElement()->FirstChildElement("vector"); child != nullptr;
         child = child->NextSiblingElement("vector")) {
        Vec3 point;
        XmlElementRef(child).Float3Attribute("xyz", point.x, point.y, point.z);
        shoreline.push_back(point);
    }
}

void OceanEffect::PlaceWaves()
{
    waves.clear();
    f32 total = 0.0f;
    for (std::size_t i = 1; i < shoreline.size(); ++i) {
        total += PointDistance(shoreline[i - 1], shoreline[i]);
    }
    const f32 wanted = total * (1.0f / kWaveSpacing);
    // The negated test also catches a value that is not a number, and the limit is applied before
    // the cast because a float too large for the integer type has no defined result.
    const i32 count = !(wanted >= 0.0f) ? 0 : wanted > kMaxWaves ? kMaxWaves : static_cast<i32>(wanted);
    std::size_t segment = 1;
    f32 before = 0.0f;
    // Starting at 1 leaves the first shoreline point without surf: a wanted value of 5.7 gives a
    // count of 5 and places at one to four spacings.
    for (i32 i = 1; i < count; ++i) {
        const f32 along = kWaveSpacing * static_cast<f32>(i);
        // The segment and the length before it carry over between waves, since the places only
        // move forward. With segments of 30 and 50 and a place at 40, the first is passed, and the
        // point lies (40 - 30) / 50 = 0.2 along the second.
        while (segment < shoreline.size() && before + PointDistance(shoreline[segment - 1], shoreline[segment]) < along) {
            before += PointDistance(shoreline[segment - 1], shoreline[segment]);
            ++segment;
        }
        if (segment >= shoreline.size()) {
            break;
        }
        const Vec3& a = shoreline[segment - 1];
        const Vec3& b = shoreline[segment];
        // Length in the ground plane only, for the direction; the full length with height is used
        // for the place on the segment.
        const f32 flat = std::sqrt((a.x - b.x) * (a.x - b.x) + (b.z - a.z) * (b.z - a.z));
        const f32 length = PointDistance(a, b);
        // A segment without length in the ground plane has no direction for the surf.
        if (!(flat > 0.0f) || !(length > 0.0f)) {
            continue;
        }
        const Vec3 place = a + (b - a) * ((along - before) / length);
        box.Extend(place);
        SurfWave wave;
        // Rounding can push the ratio just past 1, where the arcsine has no value, hence the
        // clamp. A segment along x gives 0, one towards positive z a quarter turn.
        wave.angle = std::asin(std::clamp((b.z - a.z) / flat, -1.0f, 1.0f));
        // The quad's centre is moved off the shoreline by one spacing, along the wave's own turned
        // z axis.
        const Vec3 position = place - TurnAboutY(wave.angle).TransformNormal({0.0f, 0.0f, kWaveSpacing});
        wave.x = position.x;
        wave.y = position.y + kSurfLift;
        wave.z = position.z;
        // A random start of 0 to 5 seconds, up to half of the ten-second cycle in Animate, keeps
        // neighbours out of step.
        wave.phase = static_cast<f32>(CrtRand()) / static_cast<f32>(kCrtRandMax) * 5.0f;
        // Scales a 15-bit random number to 0, 1 or 2: 20000 gives 60000 >> 15 = 1, and the
        // largest, 32767, gives 2.
        wave.surfIndex = (CrtRand() * 3) >> 15;
        waves.push_back(wave);
    }
}

void OceanEffect::Animate()
{
    const auto t = static_cast<f32>(clock.Elapsed());
    for (SurfWave& wave : waves) {
        // Swings between 0 and 1 once in ten seconds: 0.5 at time 0, 1 at 2.5 seconds, 0 at 7.5.
        // DrawSurf uses it for both opacity and place.
        wave.intensity = std::sin((t + wave.phase) * 0.2f * kPi) * 0.5f + 0.5f;
    }
}

void OceanEffect::SetCamera(Camera* const newCamera)
{
    camera = newCamera;
    if (camera == nullptr || g_renderDevice == nullptr) {
        return;
    }
    const Matrix4 identity;
    const Matrix4 view = camera->View();
    g_renderDevice->SetTransform(TransformKind::Projection, &camera->Projection());
    g_renderDevice->SetTransform(TransformKind::World, &identity);
    g_renderDevice->SetTransform(TransformKind::View, &view);
}

bool OceanEffect::PanoramaPass(Camera* const passCamera, Panorama* const panorama)
{
    // False means that no capture was made.
    if (!target || passCamera == nullptr || g_renderDevice == nullptr) {
        return false;
    }
    RenderDevice& device = *g_renderDevice;
    f32 saved[4];
    device.GetViewport(saved);
    // The viewport must cover the same corner and size as the copy below. The panorama goes
    // through the back buffer, so this pass belongs before the visible drawing.
    device.SetViewport(kCaptureViewport);
    device.SetState(RenderState::CullMode, static_cast<u32>(CullMode::None));
    device.SetState(RenderState::ZWriteEnable, 0);
    device.SetState(RenderState::ZEnable, 0);
    device.SetState(RenderState::Lighting, 0);
    const Matrix4 identity;
    const Matrix4 view = passCamera->View();
    device.SetTransform(TransformKind::Projection, &passCamera->Projection());
    device.SetTransform(TransformKind::World, &identity);
    device.SetTransform(TransformKind::View, &view);
    if (panorama != nullptr) {
        panorama->RenderWithCamera(*passCamera);
    }
    device.CopyBackBuffer(0, 0, kCaptureSize, kCaptureSize, target.Get());
    device.SetViewport(saved);
    return true;
}

Vec3 OceanEffect::LookupPosition(const std::size_t vertex, const f32 t) const
{
    Vec3 lookup = rest[vertex];
    // Border points stay at rest, so the picture does not waver along the edge of the water.
    if (border[vertex] == 0) {
        const f32 across = restDepth > 0.0f ? (lookup.z - restMinZ) / restDepth : 0.0f;
        // One ripple passes in four seconds and moves the point by at most 0.5: at 1 second with
        // across at 0 the sine is 1 and the point rises by the full height. A mesh without depth
        // uses 0 for across, which avoids dividing by zero.
        lookup.y += kRippleHeight * std::sin(t * 0.5f * kPi - across * kRippleWaves);
    }
    return lookup;
}

void OceanEffect::Draw()
{
    if (camera == nullptr || g_renderDevice == nullptr) {
        return;
    }
    const Matrix4 view = camera->View();
    if (target && HasWater()) {
        DrawWater(view);
    }
    DrawSurf(view);
}

void OceanEffect::DrawWater(const Matrix4& view)
{
    RenderDevice& device = *g_renderDevice;
    device.SetState(RenderState::CullMode, static_cast<u32>(CullMode::None));
    device.SetState(RenderState::ZWriteEnable, 0);
    device.SetState(RenderState::ZEnable, 1);
    device.SetState(RenderState::Lighting, 0);
    device.SetState(RenderState::AlphaBlendEnable, 0);
    device.SetTextureMode(TextureModeKind::Address, static_cast<u32>(TextureAddress::Clamp));
    // The captured panorama serves as the water's texture; it lines up with the background when
    // the capture and this draw use the same view.
    device.SetTexture(target.Get());
    const Matrix4 identity;
    device.SetTransform(TransformKind::Projection, &camera->Projection());
    device.SetTransform(TransformKind::World, &identity);
    device.SetTransform(TransformKind::View, &view);
    const Matrix4 toTexture = view * camera->Projection() * ClipToTexture();
    const auto t = static_cast<f32>(clock.Elapsed());
    SubMesh& water = surface.SubMeshAt(0);
    for (std::size_t i = 0; i < water.vertices.size(); ++i) {
        // Only texture coordinates come from the rippled point; the vertex position is left alone.
        const Vec4 projected = toTexture.Transform(LookupPosition(i, t));
        MeshVertex& vertex = water.vertices[i];
        if (projected.z != 0.0f) {
            vertex.u = projected.x / projected.z;
            vertex.v = projected.y / projected.z;
        }
    }
    surface.RenderPlain();
}

void OceanEffect::DrawSurf(const Matrix4& view) const
{
    RenderDevice& device = *g_renderDevice;
    device.SetState(RenderState::CullMode, static_cast<u32>(CullMode::None));
    device.SetState(RenderState::ZWriteEnable, 0);
    device.SetState(RenderState::ZEnable, 1);
    device.SetState(RenderState::Lighting, 0);
    device.SetState(RenderState::AlphaBlendEnable, 1);
    device.SetBlend(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
    device.SetTextureMode(TextureModeKind::Address, static_cast<u32>(TextureAddress::Clamp));
    device.SetTransform(TransformKind::Projection, &camera->Projection());
    device.SetTransform(TransformKind::View, &view);
    device.SetVertexFormat(kSpriteVertexFormat);
    for (const SurfWave& wave : waves) {
        const Matrix4 turn = TurnAboutY(wave.angle);
        // Slides the quad from -10 at strength 0 through 0 at one half to +10 at full strength, so
        // it moves one way while appearing and back while fading.
        const Vec3 offset = turn.TransformNormal({0.0f, 0.0f, wave.intensity * kSurfSlide - kSurfSlide * 0.5f});
        // The wave's strength becomes the alpha of all four corners; the effect's colour gives the
        // rest.
        const u32 packed = device.MakeColor(UnitToByte(colour.r), UnitToByte(colour.g), UnitToByte(colour.b),
                                            UnitToByte(wave.intensity));
        // The corners go in rows, as a triangle strip needs, and lie flat, 80 units on each side.
        const SpriteVertex quad[4] = {{-kSurfHalfSize, 0.0f, -kSurfHalfSize, packed, 0.0f, 0.0f},
                                      {kSurfHalfSize, 0.0f, -kSurfHalfSize, packed, 1.0f, 0.0f},
                                      {-kSurfHalfSize, 0.0f, kSurfHalfSize, packed, 0.0f, 1.0f},
                                      {kSurfHalfSize, 0.0f, kSurfHalfSize, packed, 1.0f, 1.0f}};
        Matrix4 world = turn;
        // The translation is set after the turn, so the quad turns about its own centre.
        world.SetTranslation(Vec3(wave.x, wave.y, wave.z) + offset);
        device.SetTransform(TransformKind::World, &world);
        device.SetTexture(surf[static_cast<std::size_t>(wave.surfIndex)].Get());
        device.DrawUP(static_cast<u32>(PrimitiveType::TriangleStrip), quad, 4);
    }
}
