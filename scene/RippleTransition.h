#pragma once

#include "graphics/Object3D.h"
#include "graphics/OwnedTexture.h"
#include "platform/Types.h"

#include <array>

class Camera;

// The warp of a scene: the top-left 512 x 512 of the back buffer, captured each frame, shown full
// screen on a 16 x 16 grid whose inner points sway on sine waves of growing amplitude, under a
// white veil that fades out over the first two seconds.
class RippleTransition : public Object3D {
public:
    static constexpr i32 kGridSide = 16;
    static constexpr i32 kCaptureSize = 512;
    static constexpr f32 kVeilSeconds = 2.0f;

    struct GridVertex {
        Vec3 position;
        f32 u = 0.0f;
        f32 v = 0.0f;
    };

    RippleTransition();

    // The next update makes the capture and starts the clock again.
    void Restart() { pending = 1; }
    // Captures the back buffer and draws the rippled picture; the camera is not used.
    void Update(Camera* camera);

    // The grid as it stands t seconds after the capture.
    void MoveGrid(f32 t);
    // Alpha of the veil t seconds after the capture; 0 from two seconds on.
    static u8 VeilAlpha(f32 t);
    const GridVertex& VertexAt(const i32 row, const i32 column) const { return grid[row * kGridSide + column]; }
    bool HasCapture() const { return static_cast<bool>(texture); }
    bool IsPending() const { return pending != 0; }

private:
    void DrawGrid() const;
    static void DrawVeil(u8 alpha);

    std::array<GridVertex, kGridSide * kGridSide> grid{};
    std::array<u16, 2 * kGridSide> strip{};
    OwnedTexture texture;
    i64 startTicks = 0;
    u8 pending = 0;
};
