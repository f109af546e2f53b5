/*
 * Renders a figure from a second camera into a texture and adds that picture to the screen over a
 * quadrilateral. Load fixes the geometry and makes the texture. In each frame PrepareRender has to
 * come before Draw: it places the figure at the viewer, lets the virtual ComputeCaptureCamera
 * choose the eye point, and captures. Draw then reuses the same capture view and projection to
 * find where each corner lies in the picture, so the two must not change in between.
 */
#include "scene/MirrorEffect.h"

#include "graphics/Camera.h"
#include "graphics/Frustum.h"
#include "graphics/Model.h"
#include "graphics/RenderDevice.h"
#include "scene/EffectMath.h"

#include <cmath>

namespace {

constexpr u32 kCornerFormat = 0x11;
constexpr f32 kNearDistance = 19.0f;
constexpr f32 kFarDistance = 30.0f;
const f32 kCaptureViewport[4] = {0.0f, 0.0f, static_cast<f32>(MirrorEffect::kCaptureSize),
                                 static_cast<f32>(MirrorEffect::kCaptureSize)};
// Both triangles share the edge from corner 0 to corner 2, so the corners must go round the
// outline in order.
const u16 kTriangles[6] = {0, 1, 2, 0, 2, 3};



}  // namespace

void MirrorEffect::Load(const Vec3 (&newCorners)[4], Model* const newFigure, const f32 newEye)
{
    box.Reset();
    centre = Vec3();
    for (i32 i = 0; i < 4; ++i) {
        corners[i].position = newCorners[i];
        box.Extend(newCorners[i]);
        centre += newCorners[i];
    }
    centre *= 0.25f;
    // Despite its name this is the whole diagonal; AimCapture halves it.
    radius = PointDistance(newCorners[0], newCorners[2]);
    // Three corners define the plane; the fourth is taken to lie in it.
    plane = PlaneFromPoints(newCorners[0], newCorners[1], newCorners[2]);
    figure = newFigure;
    eye = newEye;
    Texture* capture = nullptr;
    if (g_renderDevice != nullptr &&
        g_renderDevice->CreateTexture(&capture, kCaptureSize, kCaptureSize, TextureFlags::RenderTarget) < 0) {
        // Without a texture the target stays empty, and PrepareRender and Draw both return early.
        capture = nullptr;
    }
    target.Reset(capture);
}

Vec3 MirrorEffect::CaptureEye() const
{
    // The capture view maps world to camera, so its inverse is the camera's placement, with the
    // eye point in the translation elements.
    const Matrix4 placement = captureView.Inverse();
    return {placement.m[12], placement.m[13], placement.m[14]};
}

void MirrorEffect::PrepareRender(Camera* const newCamera)
{
    camera = newCamera;
    if (!target || camera == nullptr || figure == nullptr) {
        return;
    }
    Vec3 figurePlace;
    PlaceFigure(*camera, figurePlace);
    ComputeCaptureCamera(*camera, figurePlace);
    Capture();
}

void MirrorEffect::PlaceFigure(const Camera& viewer, Vec3& figurePlace) const
{
    figurePlace = viewer.Position();
    figurePlace.y -= eye;
    const Matrix4& placement = viewer.World();
    // Only the turn about the vertical axis is taken over, so the figure stays upright when the
    // viewer looks up or down.
    const f32 yaw = -std::atan2(placement.m[2], placement.m[10]);
    Matrix4 world;
    world.SetRotationXYZ({0.0f, yaw, 0.0f});
    world.SetTranslation(figurePlace);
    figure->GetMesh().SetWorld(world);
    figure->GetMesh().SetPosition(figurePlace);
}

void MirrorEffect::ComputeCaptureCamera(const Camera& viewer, const Vec3&)
{
    const Vec3 from = viewer.Position();
    const f32 distance = PointDistance(from, centre);
    // The factor goes up in steps: a distance of 18 gives 0.5, 25 gives 1, and exactly 30 already
    // gives 2.
    const f32 k = distance < kNearDistance ? 0.5f : distance < kFarDistance ? 1.0f : 2.0f;
    AimCapture(from - plane.Normal() * (k * plane.d));
}

void MirrorEffect::AimCapture(const Vec3& eyePoint)
{
    Matrix4 placement;
    placement.SetLookAt(eyePoint, centre);
    captureView = placement.Inverse();
    const f32 r = radius * 0.5f;
    const f32 along = PointDistance(eyePoint, centre);
    // Half the diagonal and the distance to the centre are the legs of a right triangle. With legs
    // 3 and 4 the sine is 0.6 and the angle 0.6435; times 2.4 this gives 1.544 radians, where
    // doubling would give 1.287, so a margin stays around the mirror.
    const f32 hypotenuse = std::sqrt(r * r + along * along);
    // An eye on the centre of a mirror of no size sees a right angle.
    fieldOfView = hypotenuse > 0.0f ? 2.4f * std::asin(r / hypotenuse) : 1.5707964f;
    MatrixPerspective(captureProjection, fieldOfView, 1.0f, 0.5f, 10000.0f);
}

void MirrorEffect::Capture()
{
    Frustum frustum;
    frustum.FromMatrices(captureView, captureProjection);
    // The figure is updated before its box is read, so the visibility test sees the current pose.
    figure->Update();
    const Mesh& mesh = figure->GetMesh();
    if (!frustum.ContainsBox(mesh.Box().Transform(mesh.World()))) {
        // Draw checks this flag, so an old capture is not shown while the figure is out of view.
        visible = 0;
        return;
    }
    visible = 1;
    RenderDevice& device = *g_renderDevice;
    f32 saved[4];
    device.GetViewport(saved);
    device.SetViewport(kCaptureViewport);
    const Matrix4 identity;
    device.SetTransform(TransformKind::View, &captureView);
    device.SetTransform(TransformKind::Projection, &captureProjection);
    device.SetTransform(TransformKind::World, &identity);
    device.SetState(RenderState::CullMode, static_cast<u32>(CullMode::CounterClockwise));
    device.SetState(RenderState::ZWriteEnable, 0);
    device.SetState(RenderState::ZEnable, 0);
    device.SetState(RenderState::AlphaBlendEnable, 0);
    // The figure is drawn into the back buffer and copied from there, so the capture has to be
    // made before the visible scene. Black is needed because Draw adds the picture to the screen.
    device.Clear(0.0f, 0.0f, 0.0f);
    device.ClearDepth(1.0f);
    device.SetState(RenderState::Lighting, 1);
    figure->Render();
    device.CopyBackBuffer(0, 0, kCaptureSize, kCaptureSize, target.Get());
    device.SetViewport(saved);
    // The capture's depth must not hide anything drawn after it; the viewer's transforms are put
    // back below for the same reason.
    device.ClearDepth(1.0f);
    const Matrix4 view = camera->View();
    device.SetTransform(TransformKind::Projection, &camera->Projection());
    device.SetTransform(TransformKind::World, &identity);
    device.SetTransform(TransformKind::View, &view);
}

void MirrorEffect::Draw()
{
    if (!target || visible == 0 || camera == nullptr || g_renderDevice == nullptr) {
        return;
    }
    RenderDevice& device = *g_renderDevice;
    const Matrix4 identity;
    const Matrix4 view = camera->View();
    device.SetTransform(TransformKind::Projection, &camera->Projection());
    device.SetTransform(TransformKind::World, &identity);
    device.SetTransform(TransformKind::View, &view);
    device.SetState(RenderState::CullMode, static_cast<u32>(CullMode::None));
    device.SetState(RenderState::ZWriteEnable, 0);
    device.SetState(RenderState::ZEnable, 1);
    device.SetState(RenderState::Lighting, 0);
    device.SetState(RenderState::AlphaBlendEnable, 1);
    // Each colour is multiplied by itself and added: black leaves the screen as it is, and 0.5
    // adds 0.25.
    device.SetBlend(BlendFactor::SrcColor, BlendFactor::One);
    device.SetTexture(target.Get());
    device.SetVertexFormat(kCornerFormat);
    const Matrix4 toTexture = captureView * captureProjection * ClipToTexture();
    for (Corner& corner : corners) {
        const Vec4 projected = toTexture.Transform(corner.position);
        // A corner with w of zero cannot be divided and keeps its last texture coordinates.
        if (projected.w != 0.0f) {
            corner.u = projected.x / projected.w;
            corner.v = projected.y / projected.w;
        }
    }
    device.DrawIndexedUP(static_cast<u32>(PrimitiveType::TriangleList), corners, 4, kTriangles, 6);
    device.SetTransform(TransformKind::World, &identity);
    device.SetTransform(TransformKind::View, &identity);
}

void Mirror2Effect::ComputeCaptureCamera(const Camera& viewer, const Vec3& figurePlace)
{
    // The figure's place is the viewer's position lowered by a fixed height, so it changes when
    // the viewer moves but not when the viewer only turns.
    if (computed && figurePlace == lastViewer) {
        return;
    }
    computed = true;
    lastViewer = figurePlace;
    const f32 distance = PointDistance(viewer.Position(), Centre());
    // The camera stands as far from the centre as the viewer does, but on the plane's normal.
    AimCapture(Centre() - MirrorPlane().Normal() * distance);
}
