#pragma once

#include "graphics/Panorama.h"
#include "graphics/ViewCameras.h"
#include "platform/PerfCounter.h"
#include "platform/Types.h"
#include "scene/CommandList.h"
#include "scene/NarrationSchedule.h"
#include "scene/PanoHotspot.h"
#include "scene/SceneNode.h"
#include "scene/SfxList.h"

#include <vector>

struct PointerFrame;
struct Item;

// A node's action list for the hotspots of one id.
struct NodeAction {
    i32 id = 0;
    CommandList list;
};

// The viewer at the centre of a cube panorama: dragging with the left button turns the view, a
// click on a hotspot runs the action of its id.
struct SceneObjectRecord;
class PanoNode final : public SceneNode {
public:
    // Field of view of both cameras, 62 degrees.
    static constexpr f32 kFieldOfView = 1.0821042f;
    static constexpr f32 kMaxPitch = 0.6981317f;
    static constexpr f32 kMinPitch = -0.7853982f;
    // A release closer than this to the press, both ways, is a click; both are taken where the
    // button changed.
    static constexpr i32 kClickDistance = 5;

    PanoNode();
    ~PanoNode() override;

    void ExecuteAction(const ScriptAction& action) override;
    void SetStepSound(const i32 id) override { stepId = id; }
    bool Load(const TiXmlElement* root) override;
    bool Enter() override;
    void Unload() override;
    void Update() override;
    void Render() override;
    // The current view, into whatever viewport is set (the warp's capture).
    void RenderForTransition() override { Render(); }
    void Leave() override;
    void PlaySfx(const i32 id) override { sfx.Play(id); }
    void StopSfx(const i32 id) override { sfx.Stop(id); }
    void SaveState(Stream*) override {}
    void LoadState(Stream*) override {}
    Camera* GetCamera() override { return &cameras.scene; }
    i32 GetStepSound() const override { return stepId; }
    i32 GetAmbient() const override { return ambientId; }
    const f32* GetRotation() const override { return rotation; }
    void SetRotation(const f32* value) override;
    void SetZoom(f32 radians) override;
    void SetLayerActive(const char* name, bool on) override;
    void PlayLayer(const char* name, bool loop) override;
    void StopLayer(const char* name) override;
    void SetLayerFrame(const char*, i32) override {}
    bool IsLayerPlaying(i32 layer) const override;
    void SetHotspotCursor(i32 id, i32 cursor) override;
    void DisableHotspots(i32 from, i32 to) override;
    void EnableHotspots(i32 from, i32 to) override;
    bool IsOverHotspot() const override { return picked == nullptr && hovered >= 0; }
    void GetHoveredHotspotCenter(Vec3* out) const override;
    void ClickHotspot(i32 id) override;
    Camera* GetObjectCamera() override { return &cameras.panorama; }
    Panorama* GetPanorama() override { return &panorama; }

    // Turns the view by the drag speeds over that many seconds, with the pitch clamped.
    void Advance(f32 seconds);
    // The scene object under the screen pixel, with the carried item's image over it; false for none.
    bool PickObject(i32 x, i32 y);
    // The first enabled hotspot, in file order, under the screen pixel; false when none.
    bool PickHotspot(i32 x, i32 y);
    bool HitTestHotspots(const Vec3& direction);

    const std::vector<PanoHotspot>& Hotspots() const { return hotspots; }
    // The hovered hotspot's index, -1 for none.
    i32 Hovered() const { return hovered; }
    const ViewCameras& Cameras() const { return cameras; }
    const char* PanoramaFile() const { return panoramaFile; }
    f32 YawSpeed() const { return yawSpeed; }
    f32 PitchSpeed() const { return pitchSpeed; }
    bool IsDragging() const { return dragging; }

private:
    void LoadElement(const TiXmlElement& element);
    void LoadHotspots(const TiXmlElement& element);
    void LoadPanorama(const TiXmlElement& element);
    void LoadCamera(const TiXmlElement& element);
    void LoadActions(const TiXmlElement& element);

    void UpdateCursor(const Item* held) const;
    void UpdateDrag(const PointerFrame& pointer);
    void OnClick();
    const NodeAction* FindAction(i32 id) const;
    // The layer's index after starting its animated faces; -1 when there is no such layer.
    i32 StartLayer(const char* name, bool loop);
    void RebuildCameras();
    void ApplyPanoramaView();
    void SetHotspotsEnabled(i32 from, i32 to, bool on);

    char panoramaFile[kNameFieldSize] = {};
    std::vector<PanoHotspot> hotspots;
    i32 hovered = -1;
    // The scene object under the mouse this frame, picked before the hotspots.
    SceneObjectRecord* picked = nullptr;
    Panorama panorama;
    ViewCameras cameras;
    std::vector<NodeAction> actions;
    CommandList entry;
    CommandList leave;
    CommandList idle;
    i32 stepId = 0;
    i32 ambientId = 0;
    f32 rotateY = 0.0f;
    bool hProt = true;
    bool dragging = false;
    i32 pressX = 0;
    i32 pressY = 0;
    f32 pitchSpeed = 0.0f;
    f32 yawSpeed = 0.0f;
    f32 maxPitch = kMaxPitch;
    f32 minPitch = kMinPitch;
    f32 shiftAxis = 0.0f;
    f32 rotation[3] = {0.0f, 0.0f, 0.0f};
    SfxList sfx;
    NarrationSchedule narrations;
    FrameTimer frameTimer;
};
