#pragma once

#include "graphics/Matrix4.h"
#include "platform/EngineClock.h"
#include "scene/SceneEffect.h"

#include <vector>

class Camera;

// Rain seen through a window: short grey streaks falling across a rectangle of the scene and
// starting again at random places when they leave it, on the engine clock.
class WinRainEffect final : public SceneEffect {
public:
    // Far more drops than any window holds; a larger density is cut to this.
    static constexpr i32 kMaxDrops = 65536;

    WinRainEffect();

    // Corners 0 to 3 of the rectangle: corner 1 and corner 3 are the neighbours of corner 0.
    void Load(const Vec3 (&corners)[4], f32 size, f32 density, f32 speed, const Vec3& dir);

    void Draw() override;
    void SetCamera(Camera* camera) override { this->camera = camera; }
    void Animate() override;

    i32 DropCount() const { return static_cast<i32>(drops.size()); }
    const Vec3& DropAt(const i32 index) const { return drops[static_cast<std::size_t>(index)]; }
    f32 ExtentA() const { return extentA; }
    f32 ExtentB() const { return extentB; }
    const Matrix4& RainFrame() const { return rainFrame; }

private:
    Vec3 RandomStart() const;

    Vec3 corners[4];
    f32 extentA = 0.0f;
    f32 extentB = 0.0f;
    Vec3 dir;
    std::vector<Vec3> drops;
    u32 colour = 0;
    Matrix4 rainFrame;
    f32 size = 0.0f;
    f32 density = 0.0f;
    f32 speed = 0.0f;
    Camera* camera = nullptr;
    ClockFrameTimer timer;
};
