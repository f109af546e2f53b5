/*
 * Renders a mesh in one colour from a light into a texture and multiplies that texture onto the
 * scene triangles in view. Init has to run first; Update then places the light camera, collects
 * and clips the receivers and renders the silhouette, and Draw uses the polygons and light
 * matrices left behind. Update zeroes polygonCount before any step can fail, so Draw does nothing
 * after a false Update. Update must be called inside an open scene, because it closes and reopens
 * that scene around the change of target.
 */
#include "graphics/ShadowProjector.h"

#include "graphics/Camera.h"
#include "graphics/Light.h"
#include "graphics/Mesh.h"
#include "graphics/RenderDevice.h"
#include "graphics/RenderTarget.h"
#include "graphics/SceneGeometry.h"
#include "graphics/Texture.h"
#include "platform/Bitmap.h"
#include "platform/Numeric.h"

#include <algorithm>
#include <cmath>

namespace {

// A little below zero, so receivers lying edge-on to the light or the eye are not lost to
// rounding.
constexpr f32 kFacingTolerance = -0.001f;
constexpr f32 kLiftOffSurface = 0.005f;
constexpr f32 kFieldOfViewScale = 2.4f;
constexpr f32 kLightNear = 0.5f;
constexpr f32 kLightFar = 20000.0f;
constexpr f32 kDirectionalDistance = 1000.0f;
constexpr i32 kColourTextureSide = 4;
// Nearer to vertical than this, the light camera takes z as its up reference.
constexpr f32 kVerticalLimit = 0.999f;

f32 PlaneValue(const Plane3D& plane, const Vec3& point)
{
    return plane.a * point.x + plane.b * point.y + plane.c * point.z + plane.d;
}

f32 Distance(const Vec3& a, const Vec3& b)
{
    const Vec3 difference = a - b;
    return std::sqrt(difference.Dot(difference));
}

// Clamped first, so a component outside 0..1 saturates and cannot wrap round in the byte.
u8 ColourByte(const f32 value)
{
    return ChannelFromFloat(std::clamp(value, 0.0f, 1.0f) * 255.0f);
}

// Placement at eye looking at target, rows right, up, forward; a vertical view takes z as up.
Matrix4 LookAt(const Vec3& eye, const Vec3& target)
{
    // The eye and target must differ, or there is no direction to normalize; PlaceLightCamera
    // refuses a distance of zero for that reason.
    const Vec3 forward = (target - eye).Normalized();
    const Vec3 reference = std::fabs(forward.y) > kVerticalLimit ? Vec3(0.0f, 0.0f, 1.0f) : Vec3(0.0f, 1.0f, 0.0f);
    // Takes away the part of the reference that runs along forward, leaving a vector at right
    // angles to it. For forward (0, -0.6, 0.8) and reference (0, 1, 0) the rest is (0, 0.64,
    // 0.48), which normalizes to (0, 0.8, 0.6).
    const Vec3 up = (reference - forward * forward.Dot(reference)).Normalized();
    const Vec3 right = up.Cross(forward);
    Matrix4 placement;
    const f32 rows[3][3] = {{right.x, right.y, right.z}, {up.x, up.y, up.z}, {forward.x, forward.y, forward.z}};
    for (i32 row = 0; row < 3; ++row) {
        for (i32 column = 0; column < 3; ++column) {
            placement.m[row * 4 + column] = rows[row][column];
        }
    }
    placement.SetTranslation(eye);
    return placement;
}

// Light-space texture coordinates: x and y from -1..1 to 0..1, y downwards.
Matrix4 TextureBias()
{
    Matrix4 bias;
    bias.m[0] = 0.5f;
    bias.m[5] = -0.5f;
    bias.m[10] = 0.0f;
    // The halves in this row are multiplied by the point's w, so they become plain 0.5 offsets
    // after the division by w in DrawShadowPass. There x / w of -1 gives u = 0, and y / w of 1
    // gives v = 0.
    bias.m[12] = 0.5f;
    bias.m[13] = 0.5f;
    bias.m[14] = 1.0f;
    bias.m[15] = 1.0f;
    return bias;
}

// Handed to the device as raw memory, so the member order must match the Position and TexCoord1
// vertex format set in DrawShadowPass.
struct ProjectedVertex {
    Vec3 position;
    f32 u = 0.0f;
    f32 v = 0.0f;
};

}  // namespace

ShadowProjector::~ShadowProjector()
{
    Release();
}

// The render target goes before the texture it was made on. Clearing the pointers lets Init and
// the destructor both call this without a second release.
void ShadowProjector::Release()
{
    for (RefObject* const object : {static_cast<RefObject*>(renderTarget), static_cast<RefObject*>(shadowTexture),
                                    static_cast<RefObject*>(colourTexture)}) {
        if (object != nullptr) {
            object->Release();
        }
    }
    renderTarget = nullptr;
    shadowTexture = nullptr;
    colourTexture = nullptr;
    polygons.clear();
    polygonCount = 0;
}

void ShadowProjector::Init(SceneGeometry* const geometry, const i32 textureSize, const bool useRenderTarget,
                           const f32 rgb[3], const bool writeDepth)
{
    Release();
    receivers = geometry;
    size = std::clamp(textureSize, kSmallestSize, kLargestSize);
    depthWrite = writeDepth;
    std::size_t triangles = 0;
    if (receivers != nullptr) {
        for (i32 part = 0; part < receivers->PartCount(); ++part) {
            triangles += receivers->PartAt(part).polygons.size();
        }
    }
    // One slot for each triangle of the geometry, so collecting receivers needs no allocation per
    // frame. Geometry that gains triangles later needs another Init to have them all considered.
    polygons.resize(triangles);
    // Without a device there are no textures, and Update then answers false.
    if (g_renderDevice == nullptr) {
        return;
    }
    CreateShadowTexture(useRenderTarget);
    CreateColourTexture(rgb);
}

void ShadowProjector::CreateShadowTexture(const bool useRenderTarget)
{
    RenderDevice& device = *g_renderDevice;
    if (useRenderTarget && device.CreateTexture(&shadowTexture, size, size, TextureFlags::RenderTarget) >= 0 &&
        shadowTexture != nullptr) {
        device.CreateRenderTarget(&renderTarget, shadowTexture);
        if (renderTarget != nullptr) {
            return;
        }
    }
    // A texture whose render target could not be made is kept and filled below; a plain one is
    // made only when there is none.
    if (shadowTexture == nullptr && device.CreateTexture(&shadowTexture, size, size, 0) < 0) {
        shadowTexture = nullptr;
        return;
    }
    // Never drawn: without a render target Update always answers false.
    Bitmap ramp;
    if (shadowTexture == nullptr || !ramp.Create24(size, size)) {
        return;
    }
    for (i32 y = 0; y < size; ++y) {
        u8* pixel = ramp.Pixels() + static_cast<std::size_t>(y) * static_cast<std::size_t>(ramp.Pitch());
        for (i32 x = 0; x < size; ++x, pixel += 3) {
            // A diagonal ramp that brightens towards the last pixel: at size 64, x = y = 63 gives
            // 255 * 126 / 128 = 251.
            const u8 grey = static_cast<u8>(255 * (x + y) / (2 * size));
            pixel[0] = pixel[1] = pixel[2] = grey;
        }
    }
    shadowTexture->Upload(ramp);
}

// RenderSilhouette binds this texture with lighting off. As the result is multiplied onto the
// scene, a darker colour here makes a darker shadow, and white would leave none.
void ShadowProjector::CreateColourTexture(const f32 rgb[3])
{
    Bitmap colour;
    if (g_renderDevice->CreateTexture(&colourTexture, kColourTextureSide, kColourTextureSide, 0) < 0 ||
        colourTexture == nullptr || !colour.Create24(kColourTextureSide, kColourTextureSide)) {
        return;
    }
    for (i32 y = 0; y < kColourTextureSide; ++y) {
        u8* pixel = colour.Pixels() + static_cast<std::size_t>(y) * static_cast<std::size_t>(colour.Pitch());
        for (i32 x = 0; x < kColourTextureSide; ++x, pixel += 3) {
            // The 24-bit pixels hold blue first, so the red, green, blue input is written in
            // reverse.
            pixel[0] = ColourByte(rgb[2]);
            pixel[1] = ColourByte(rgb[1]);
            pixel[2] = ColourByte(rgb[0]);
        }
    }
    colourTexture->Upload(colour);
}

bool ShadowProjector::PlaceLightCamera(const Vec3& light, const Mesh& caster)
{
    const BoundingBox& box = caster.Box();
    const Vec3& origin = caster.Position();
    // Only the height is taken from the box, and it is added to the caster's position: at y = 10
    // with a box from 0 to 4 the target lies at y = 12.
    const Vec3 target(origin.x, origin.y + (box.min.y + box.max.y) * 0.5f, origin.z);
    const f32 radius = Distance(box.max, box.min) * 0.5f;
    const f32 distance = Distance(target, light);
    // A light within the caster would look at it from inside: no silhouette to speak of.
    if (distance <= radius || distance == 0.0f) {
        return false;
    }
    // LookAt gives the camera's placement in the world; its inverse takes world points into light
    // space.
    view = LookAt(light, target).Inverse();
    // With radius 3 and distance 4 this is 2.4 * asin(3 / 5), about 1.54 radians or 88 degrees.
    // The distance is greater than the radius here, so the angle stays below 2.4 * pi / 4, about
    // 1.89 radians. The aspect of 1 below matches the square texture.
    fieldOfView = kFieldOfViewScale * std::asin(radius / std::sqrt(distance * distance + radius * radius));
    MatrixPerspective(projection, fieldOfView, 1.0f, kLightNear, kLightFar);
    frustum.FromMatrices(view, projection);
    return true;
}

// Reads the light frustum, so PlaceLightCamera must have run for the same light. Whole parts are
// rejected by their box before their triangles are looked at.
i32 ShadowProjector::CollectReceivers(const Camera& camera, const Vec3& light)
{
    polygonCount = 0;
    if (receivers == nullptr) {
        return 0;
    }
    const Vec3& eye = camera.Position();
    const Frustum& viewFrustum = camera.GetFrustum();
    GeometryPolygon seen;
    for (i32 partIndex = 0; partIndex < receivers->PartCount(); ++partIndex) {
        const GeometryPart& part = receivers->PartAt(partIndex);
        if (!frustum.ContainsBox(part.box)) {
            continue;
        }
        for (const GeometryPolygon& polygon : part.polygons) {
            // Guards the slots sized by Init against geometry that has grown since.
            if (static_cast<std::size_t>(polygonCount) >= polygons.size()) {
                return polygonCount;
            }
            if (PlaneValue(polygon.plane, light) < kFacingTolerance || PlaneValue(polygon.plane, eye) < kFacingTolerance ||
                !frustum.ContainsBox(polygon.box) || !viewFrustum.ContainsBox(polygon.box)) {
                continue;
            }
            GeometryPolygon& slot = polygons[static_cast<std::size_t>(polygonCount)];
            // The slot receives the polygon cut to the light frustum; the second clip only asks
            // whether any of that is in view, and its result is not drawn. A rejected slot is not
            // counted, so the next polygon writes over it.
            if (!frustum.ClipPolygon(polygon, &slot) || !viewFrustum.ClipPolygon(slot, &seen)) {
                continue;
            }
            slot.plane = polygon.plane;
            // Raises the copy a little off its surface along the normal, so that it does not fight
            // in depth with the triangle it covers.
            const Vec3 lift = polygon.plane.Normal() * kLiftOffSurface;
            for (i32 vertex = 0; vertex < slot.vertexCount; ++vertex) {
                slot.vertices[vertex] = slot.vertices[vertex] + lift;
            }
            ++polygonCount;
        }
    }
    return polygonCount;
}

bool ShadowProjector::Update(const Camera& camera, Light& light, const Mesh& caster)
{
    polygonCount = 0;
    if (shadowTexture == nullptr || renderTarget == nullptr) {
        return false;
    }
    Vec3 lightPosition;
    if (light.type == kLightPoint) {
        lightPosition = light.position;
        if (!PlaceLightCamera(lightPosition, caster)) {
            return false;
        }
        // The near plane through the caster: only receivers beyond it take the shadow.
        if (frustum.PlaneCount() >= 5) {
            // Solving n . p + d = 0 for the caster's position p gives d = -n . p: a normal of (0,
            // 0, 1) and a caster at z = 5 give d = -5. This has to come after PlaceLightCamera,
            // which rebuilds the frustum, and before the receivers are collected. The projection
            // keeps its own near plane, so the caster itself is still rendered.
            Plane3D near = frustum.Plane(4);
            near.d = -near.Normal().Dot(caster.Position());
            frustum.SetFifthPlane(near);
        }
    } else if (light.type == kLightDirectional) {
        // A directional light has no place of its own, so its camera stands 1000 units back
        // against the direction: for direction (0, -1, 0) that is straight above the caster, and
        // well inside the far plane.
        lightPosition = caster.Position() - light.direction * kDirectionalDistance;
        light.position = lightPosition;
        if (!PlaceLightCamera(lightPosition, caster)) {
            return false;
        }
    } else {
        return false;
    }
    // Done before the silhouette, so a shadow that would fall on nothing costs no change of render
    // target.
    if (CollectReceivers(camera, lightPosition) == 0) {
        return false;
    }
    RenderSilhouette(caster);
    return true;
}

// The scene is closed before the target begins and opened again on both ways out, so the caller
// finds it open. The light's view and projection stay set on the device; the viewer's must be
// restored before Draw.
void ShadowProjector::RenderSilhouette(const Mesh& caster) const
{
    RenderDevice& device = *g_renderDevice;
    device.EndScene();
    if (!renderTarget->Begin()) {
        device.BeginScene();
        return;
    }
    const Matrix4 identity;
    device.SetTransform(TransformKind::Projection, &projection);
    device.SetTransform(TransformKind::View, &view);
    device.SetTransform(TransformKind::World, &identity);
    device.SetState(RenderState::CullMode, static_cast<u32>(CullMode::CounterClockwise));
    // The silhouette is one flat colour, so the order of its triangles does not matter and no
    // depth is needed.
    device.SetState(RenderState::ZWriteEnable, 0);
    device.SetState(RenderState::ZEnable, 0);
    device.SetState(RenderState::Lighting, 0);
    device.SetState(RenderState::AlphaBlendEnable, 0);
    // White is neutral when multiplied, so texels outside the silhouette leave the scene
    // unchanged.
    device.Clear(1.0f, 1.0f, 1.0f);
    device.SetTexture(colourTexture);
    caster.RenderPlain();
    renderTarget->End();
    device.BeginScene();
}

void ShadowProjector::Draw() const
{
    if (g_renderDevice == nullptr || polygonCount == 0) {
        return;
    }
    // Must come first: it sets the texture, world transform, clamping, culling and depth states
    // that DrawShadowPass relies on and does not set itself.
    DrawDepthPass();
    DrawShadowPass();
}

void ShadowProjector::DrawDepthPass() const
{
    RenderDevice& device = *g_renderDevice;
    const Matrix4 identity;
    device.SetState(RenderState::CullMode, static_cast<u32>(CullMode::None));
    device.SetState(RenderState::ZWriteEnable, depthWrite ? 1 : 0);
    device.SetState(RenderState::ZEnable, 1);
    device.SetState(RenderState::Lighting, 0);
    device.SetState(RenderState::AlphaBlendEnable, 1);
    // Coordinates outside 0..1 repeat the border texels and do not tile the silhouette across the
    // receiver.
    device.SetTextureMode(TextureModeKind::Address, static_cast<u32>(TextureAddress::Clamp));
    device.SetTexture(shadowTexture);
    device.SetTransform(TransformKind::World, &identity);
    device.SetVertexFormat(VertexFormat::Position);
    // Zero times the source plus one times the target keeps the colours, so this pass can change
    // depth alone, and only when depthWrite is set.
    device.SetBlend(BlendFactor::Zero, BlendFactor::One);
    for (i32 index = 0; index < polygonCount; ++index) {
        const GeometryPolygon& polygon = polygons[static_cast<std::size_t>(index)];
        device.DrawUP(static_cast<u32>(PrimitiveType::TriangleFan), polygon.vertices,
                      static_cast<u32>(polygon.vertexCount));
    }
}

void ShadowProjector::DrawShadowPass() const
{
    RenderDevice& device = *g_renderDevice;
    device.SetVertexFormat(VertexFormat::Position | VertexFormat::TexCoord1);
    // The target colour is multiplied by the texel: 200 under a texel of 0.5 becomes 100, and
    // under white it stays 200.
    device.SetBlend(BlendFactor::Zero, BlendFactor::SrcColor);
    // The receivers are already in world space, so this one product takes them through the light
    // camera straight to texture coordinates.
    const Matrix4 toTexture = view * projection * TextureBias();
    ProjectedVertex fan[GeometryPolygon::kMaxVertices];
    for (i32 index = 0; index < polygonCount; ++index) {
        const GeometryPolygon& polygon = polygons[static_cast<std::size_t>(index)];
        for (i32 vertex = 0; vertex < polygon.vertexCount; ++vertex) {
            const Vec4 projected = toTexture.Transform(polygon.vertices[vertex]);
            fan[vertex].position = polygon.vertices[vertex];
            // The perspective division is done here for each vertex; a w of zero gives coordinate
            // 0 to avoid dividing by it.
            fan[vertex].u = projected.w != 0.0f ? projected.x / projected.w : 0.0f;
            fan[vertex].v = projected.w != 0.0f ? projected.y / projected.w : 0.0f;
        }
        device.DrawUP(static_cast<u32>(PrimitiveType::TriangleFan), fan, static_cast<u32>(polygon.vertexCount));
    }
}
