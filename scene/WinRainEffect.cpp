/*
 * Fills a rectangle with falling streaks, each kept as a point in the rectangle's own frame, where
 * x runs from 0 to extentB and y from 0 down to -extentA. Load derives the number of drops, the
 * frame and both extents; until it has run there are no drops and Draw returns early. Animate
 * moves the points by the timer's delta, and Draw turns each into a two-vertex line under
 * rainFrame.
 */
#include "scene/WinRainEffect.h"

#include "compat/win32/CrtRand.h"
#include "compat/win32/Win32Time.h"
#include "graphics/Camera.h"
#include "graphics/RenderDevice.h"
#include "scene/EffectMath.h"

#include <cmath>

namespace {

constexpr u32 kStreakFormat = 0x05;
constexpr f32 kEdgeMargin = 0.1f;


f32 UnitRandom()
{
    return static_cast<f32>(CrtRand()) / static_cast<f32>(kCrtRandMax);
}

// Position and colour of one streak end.
struct StreakVertex {
    f32 x;
    f32 y;
    f32 z;
    u32 colour;
};

}  // namespace

WinRainEffect::WinRainEffect()
{
    CrtSrand(timeGetTime());
    timer.Start();
}

void WinRainEffect::Load(const Vec3 (&newCorners)[4], const f32 newSize, const f32 newDensity, const f32 newSpeed,
                         const Vec3& newDir)
{
    size = newSize;
    density = newDensity;
    speed = newSpeed;
    dir = newDir;
    box.Reset();
    for (i32 i = 0; i < 4; ++i) {
        corners[i] = newCorners[i];
        box.Extend(corners[i]);
    }
    const f32 a = PointDistance(corners[0], corners[1]);
    const f32 b = PointDistance(corners[0], corners[3]);
    const f64 wanted = std::round(static_cast<f64>(a) * b * density);
    // The range is tested before the cast, because converting an f64 that does not fit an i32 is
    // undefined. The negated test also sends NaN to 1. A 2 by 3 window with density 10 gets 60
    // drops, and one with density 0 still gets 1.
    const i32 count = !(wanted >= 1.0) ? 1 : wanted > kMaxDrops ? kMaxDrops : static_cast<i32>(wanted);
    drops.assign(static_cast<std::size_t>(count), Vec3());
    colour = g_renderDevice != nullptr ? g_renderDevice->MakeColor(128, 128, 128, 48) : PackArgb(128, 128, 128, 48);
    const Vec3 normal = (corners[1] - corners[0]).Cross(corners[2] - corners[0]).Normalized();
    rainFrame.SetLookAt(corners[0], corners[0] + normal);
    const Vec3 d = dir.Normalized();
    // The room a streak takes up is cut off the range of starts. With b = 4, a = 3, size = 1 and d
    // = (0.6, -0.8, 0), extentB is 4 - 0.7 = 3.3 and extentA is 3 - 0.9 = 2.1. Falling means a
    // negative d.y, hence its minus sign.
    extentB = b - (d.x * size + kEdgeMargin);
    extentA = a - (-d.y * size + kEdgeMargin);
    for (Vec3& drop : drops) {
        drop = RandomStart();
    }
}

Vec3 WinRainEffect::RandomStart() const
{
    const f32 r1 = UnitRandom();
    const f32 r2 = UnitRandom();
    return {r1 * extentB, -r2 * extentA, 0.0f};
}

void WinRainEffect::Animate()
{
    timer.Tick();
    // dir is used at its given length here, so a longer vector also moves the drops faster.
    const Vec3 move = dir * (speed * timer.Delta());
    for (Vec3& drop : drops) {
        drop += move;
        // A slant in z lowers the restart line: with extentA = 2.1 and dir.z = 0.5 a drop restarts
        // once y is below -2.6.
        if (drop.x > extentB || drop.y + std::fabs(dir.z) < -extentA) {
            drop = RandomStart();
        }
    }
}

void WinRainEffect::Draw()
{
    // Rain without a direction has no streaks to draw.
    if (camera == nullptr || g_renderDevice == nullptr || drops.empty() || dir == Vec3()) {
        return;
    }
    RenderDevice& device = *g_renderDevice;
    const Matrix4 view = camera->View();
    device.SetTransform(TransformKind::Projection, &camera->Projection());
    device.SetTransform(TransformKind::View, &view);
    device.SetState(RenderState::CullMode, static_cast<u32>(CullMode::None));
    device.SetState(RenderState::ZWriteEnable, 0);
    device.SetState(RenderState::ZEnable, 1);
    device.SetState(RenderState::Lighting, 0);
    device.SetState(RenderState::AlphaBlendEnable, 1);
    device.SetBlend(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
    device.SetTexture(nullptr);
    device.SetVertexFormat(kStreakFormat);
    device.SetTransform(TransformKind::World, &rainFrame);
    const Vec3 streak = dir * size;
    for (const Vec3& drop : drops) {
        const Vec3 end = drop + streak;
        const StreakVertex line[2] = {{drop.x, drop.y, drop.z, colour}, {end.x, end.y, end.z, colour}};
        device.DrawUP(static_cast<u32>(PrimitiveType::LineList), line, 2);
    }
    const Matrix4 identity;
    // World and view go back to identity for code that draws with vertices already in camera
    // space.
    device.SetTransform(TransformKind::World, &identity);
    device.SetTransform(TransformKind::View, &identity);
}
