#pragma once

#include "graphics/Sprite.h"
#include "platform/Types.h"
#include "scene/SceneEffect.h"

#include <array>
#include <vector>

class Texture;

// One flame of a campfire: an 11-row strip of two columns (column 0 at vertices 0 to 10,
// column 1 at 11 to 21) that sways and scrolls its texture over a one-second cycle.
struct FlameRibbon {
    static constexpr u32 kRows = 11;
    static constexpr u32 kVertices = 2 * kRows;
    static constexpr u32 kIndices = 60;

    f32 phase = 0.0f;
    Vec3 position;
    std::array<SpriteVertex, kVertices> vertices{};
    std::array<u16, kIndices> indices{};
    std::array<f32, kRows> halfWidths{};
};

// A ring of flame ribbons turned towards the camera about the vertical axis.
class CampfireEmitter final : public SceneEffect {
public:
    // More flames than this are not made.
    static constexpr i32 kMaxFlames = 1000;

    CampfireEmitter();
    ~CampfireEmitter() override;

    // Loads the texture and builds count flames at random places of the ring between the radii
    // around the position.
    void Init(const char* texturePath, f32 width, f32 height, f32 minRadius, f32 maxRadius, i32 count);
    // Takes over a texture reference, releasing the one held before.
    void SetTexture(Texture* newTexture);

    void Draw() override;
    // Remembers the camera and moves the flames to the time of the cycle.
    void SetCamera(Camera* camera) override;
    void Animate() override {}

    void PlaceAt(const Vec3& origin);
    std::size_t FlameCount() const { return flames.size(); }
    const FlameRibbon& FlameAt(const std::size_t index) const { return flames[index]; }
    // The seconds into the current one-second cycle at the last SetCamera.
    f32 CycleTime() const { return cycleTime; }

private:
    void BuildRibbon(FlameRibbon& flame, f32 width, f32 height) const;
    // Seconds since the cycle began, whole seconds taken off (the start moves on by them).
    f32 AdvanceCycle();

    Texture* texture = nullptr;
    Camera* camera = nullptr;
    std::vector<FlameRibbon> flames;
    i64 startTicks = 0;
    f32 cycleTime = 0.0f;
};
