#pragma once

#include "graphics/Light.h"
#include "graphics/Model.h"
#include "graphics/SceneGeometry.h"
#include "graphics/ShadowProjector.h"
#include "puzzles/AnimBillboard.h"
#include "puzzles/Puzzle.h"

#include <memory>

// The candle tower on the map table (key "minaret"): the view orbits the table when dragged (zoom
// with the left Ctrl key), the candle is dragged around the tower onto one of fourteen places on
// a circle, and with the candle in the solution place a click on the map's solution spot plays
// the solution sound and runs "puzzle_ready". The flame is an animated billboard.
class MinaretPuzzle final : public Puzzle {
public:
    static constexpr i32 kSlotCount = 14;
    static constexpr f32 kSlotStepDegrees = 25.714285f;
    static constexpr f32 kFirstSlotDegrees = -60.0f;
    static constexpr f32 kSlotRadius = 1.3f;
    static constexpr f32 kMinPitch = 0.3490659f;
    static constexpr f32 kMaxPitch = 1.3089969f;

    MinaretPuzzle();
    ~MinaretPuzzle() override;

    bool Enter() override;
    void Unload() override;
    void Update() override;
    void Render() override;

    // The slot nearest to the angle (degrees), measured without wrapping past a full turn.
    static i32 NearestSlot(f32 angleDegrees);
    static f32 SlotAngle(i32 slot);
    // Moves the candle, its flame and its light to the angle on the slot circle.
    void PlaceCandle(f32 angleDegrees);
    void PutCandleInSlot(i32 slot);
    // The view's camera for the current yaw, pitch and distance.
    void UpdateCamera();

    bool IsCandleUnder(i32 x, i32 y);
    // The angle (degrees) of the point of the table plane under the mouse; false when the ray
    // does not meet it.
    bool AngleUnder(i32 x, i32 y, f32* angleDegrees);
    bool IsTargetUnder(i32 x, i32 y);

    i32 CandleSlot() const { return candleSlot; }
    f32 CandleAngle() const { return candleAngle; }
    f32 Yaw() const { return yaw; }
    f32 Pitch() const { return pitch; }
    f32 Distance() const { return distance; }
    f32 MinDistance() const { return minDistance; }
    f32 MaxDistance() const { return maxDistance; }
    bool IsHeld() const { return held; }
    const Vec3& TowerPosition() const { return towerPosition; }
    const Model* Candle() const { return candle.get(); }
    const AnimBillboard* Flame() const { return flame.get(); }

private:
    bool LoadModel(std::unique_ptr<Model>& model, const char* file) const;
    void SetUpLights();
    void Press(i32 x, i32 y, bool onCandle);
    void Drag(i32 x, i32 y);
    // The held candle to the angle under the mouse; it stays where the ray misses the table plane.
    void FollowMouse(i32 x, i32 y);
    void ReleaseButton(i32 x, i32 y);
    void DrawModels();
    void DrawGhosts();
    void RenderShadows();
    void ReleaseAll();
    // "minaretp\<solution sound>" of the level content, empty without one.
    const char* SolutionSoundName();

    std::unique_ptr<Model> tower;
    std::unique_ptr<Model> table;
    std::unique_ptr<Model> candle;
    std::unique_ptr<AnimBillboard> flame;
    std::unique_ptr<LightSet> lights;
    SceneGeometry tableGeometry;
    // Casts the tower and the candle onto the table from the candle light.
    std::unique_ptr<ShadowProjector> shadows;
    Vec3 towerPosition;
    f32 yaw = 0.0f;
    f32 pitch = 0.0f;
    f32 distance = 1.0f;
    f32 minDistance = 1.0f;
    f32 maxDistance = 1.0f;
    i32 lastX = 0;
    i32 lastY = 0;
    bool pressed = false;
    bool held = false;
    bool buttonWasDown = false;
    i32 candleSlot = 0;
    f32 candleAngle = 0.0f;
    char solutionSound[kPathFieldSize] = {};
};
