#pragma once

#include "graphics/ClothGrid.h"
#include "graphics/Mesh.h"
#include "graphics/OwnedTexture.h"
#include "platform/PerfCounter.h"
#include "scene/SceneEffect.h"

#include <array>

class Camera;

// A hanging cloth in the wind: a 24 x 21 grid of vertices below a polyline, its top row pinned,
// stepped by the cloth solver after each frame it was drawn, on real time.
class ClothEffect final : public SceneEffect {
public:
    static constexpr u32 kColumns = 24;
    static constexpr u32 kRows = 21;
    static constexpr u32 kVertexCount = kColumns * kRows;
    static constexpr f32 kMaxStep = 0.01f;

    ClothEffect();

    // The grid below the line through the points; false, with nothing made, for fewer than two
    // points or a line of no length.
    bool Load(const Vec3* points, i32 count, i32 tile, f32 sizey, f32 force, bool random, const Vec3& wind,
              const char* texturePath);

    void Draw() override;
    void SetCamera(Camera* camera) override;
    // One step of at most kMaxStep seconds, only after the cloth was drawn.
    void Animate() override;

    void Step(f32 dt);
    const MeshVertex& VertexAt(const u32 column, const u32 row) const { return vertices[row * kColumns + column]; }
    const ClothGrid& Grid() const { return grid; }
    bool WasDrawn() const { return drawn != 0; }

private:
    static void AddTurbulence(ClothPoint& point, void* context);
    static void AddSwing(ClothPoint& point, void* context);
    void PlaceTopRow(const Vec3* points, i32 count, f32 length, i32 tile);
    void RebuildBox();

    ClothGrid grid;
    Vec3 windNow;
    Vec3 drift;
    Vec3 windBase;
    f32 force = 0.0f;
    // Force strength of the step running now, read by the force callbacks.
    f32 stepStrength = 0.0f;
    std::array<MeshVertex, kVertexCount> vertices{};
    std::array<u16, 2 * kColumns> strip{};
    FrameTimer timer;
    PerfCounter clock;
    OwnedTexture texture;
    u8 lighting = 1;
    u8 drawn = 0;
    u8 random = 1;
    bool loaded = false;
};
