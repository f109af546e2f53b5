#pragma once

#include "graphics/Camera.h"
#include "graphics/Model.h"
#include "gui/GuiControl.h"

#include <memory>

// Control messages of an object viewer. Set model: b = the model path, used as given. Turn:
// a = seconds, b = two floats (pitch, yaw) in degrees reached smoothly over that time. Set angles:
// b = two floats (pitch, yaw) in degrees, taken at once.
inline constexpr i32 kAObjViewSetModel = 0;
inline constexpr i32 kAObjViewTurn = 1;
inline constexpr i32 kAObjViewSetAngles = 2;

inline constexpr f32 kAObjViewRadiansPerDegree = 0.017453292f;
inline constexpr f32 kAObjViewFieldOfView = 0.6981317f;
inline constexpr f32 kAObjViewNear = 0.5f;
inline constexpr f32 kAObjViewFar = 10000.0f;
// The camera stands this many box diagonals away from the model's centre.
inline constexpr f32 kAObjViewDistanceFactor = 1.2f;
// Closest the camera comes, so that a flat or empty model still has the camera outside the near
// plane and a direction to look along.
inline constexpr f32 kAObjViewMinimumDistance = 2.0f * kAObjViewNear;

// One animated model inside the control's rectangle ("aobjview"), looping its "loop" record and
// seen by a camera of its own; dragging turns it half a degree per pixel.
class GuiAObjView : public GuiControl {
public:
    GuiAObjView(i32 x, i32 y, i32 w, i32 h, i32 id, IGuiHandler* owner);
    ~GuiAObjView() override;

    // The "object" child's "file", found in the "models" folder beside the screen's folder.
    void Load(const TiXmlElement& element, const char* folder) override;
    i32 Message(i32 msg, intptr_t a, intptr_t b) override;
    void Show() override;
    void Hide() override;
    // The camera's viewport follows the rectangle.
    void OnMoved() override;
    void Draw() override;
    void OnMouseDown(i32 x, i32 y) override;
    void OnMouseDrag(i32 x, i32 y) override;

    const char* ModelPath() const { return modelPath; }
    // Null while hidden or when the model did not load.
    const Model* GetModel() const { return model.get(); }
    const Camera& GetCamera() const { return camera; }
    f32 Pitch() const { return pitch; }
    f32 Yaw() const { return yaw; }
    bool IsTurning() const { return turning != 0; }

private:
    void LoadModel();
    void PlaceCamera();
    void UpdateOrientation();
    void AdvanceTurn();

    std::unique_ptr<Model> model;
    Camera camera;
    char modelPath[kPathFieldSize] = {};
    f32 pitch = 0.0f;
    f32 yaw = 0.0f;
    i32 lastMouseX = 0;
    i32 lastMouseY = 0;
    f32 targetPitch = 0.0f;
    f32 targetYaw = 0.0f;
    f32 startPitch = 0.0f;
    f32 startYaw = 0.0f;
    f32 turnDuration = 0.0f;
    u8 turning = 0;
    i64 turnStart = 0;
};
