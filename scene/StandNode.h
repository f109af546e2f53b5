#pragma once

#include "graphics/Camera.h"
#include "gui/GuiHandler.h"
#include "scene/CommandList.h"
#include "scene/LayerList.h"
#include "scene/NarrationSchedule.h"
#include "scene/StandAction.h"
#include "scene/SceneNode.h"
#include "scene/SfxList.h"

#include <memory>
#include <vector>

class GuiScreen;
struct Item;
struct PointerFrame;
struct SceneObjectRecord;

// A rectangle of the screen, bounds inclusive. The enabled flag lasts across visits.
struct StandHotspot {
    bool enabled = true;
    i32 id = 0;
    i32 cursor = 2;
    i32 minX = 0;
    i32 minY = 0;
    i32 maxX = 0;
    i32 maxY = 0;

    bool Contains(const i32 x, const i32 y) const { return minX <= x && x <= maxX && minY <= y && y <= maxY; }
};

// A fixed view of the whole screen: layers behind and in front of the scene's objects, rectangle
// hotspots and optionally a page of controls whose handler is the node. Puzzles derive from it
// and receive hotspot clicks and page events through OnCommand.
class StandNode : public SceneNode, public IGuiHandler {
public:
    // The "fov" a camera element without one gets, in degrees.
    static constexpr f32 kDefaultFov = 45.0f;

    StandNode();
    ~StandNode() override;

    // The vertical field of view in radians for a "fov" in degrees.
    static f32 VerticalFov(f32 degrees);

    bool Load(const TiXmlElement* root) override;
    bool Enter() override;
    void Unload() override;
    void Update() override;
    void Render() override;
    void RenderOverlay() override;
    void RenderForTransition() override;
    void Leave() override;
    void PlaySfx(const i32 id) override { sfx.Play(id); }
    void StopSfx(const i32 id) override { sfx.Stop(id); }
    void SaveState(Stream*) override {}
    void LoadState(Stream*) override {}
    Camera* GetCamera() override { return &camera; }
    i32 GetStepSound() const override { return stepId; }
    i32 GetAmbient() const override { return ambientId; }
    const f32* GetRotation() const override { return rotation; }
    void SetRotation(const f32* value) override;
    void SetLayerActive(const char* name, bool on) override;
    void PlayLayer(const char* name, bool loop) override;
    void StopLayer(const char*) override {}
    void SetLayerFrame(const char* name, i32 frame) override;
    bool IsLayerPlaying(i32) const override { return false; }
    void SetHotspotCursor(i32 id, i32 cursor) override;
    void DisableHotspots(i32 from, i32 to) override;
    void EnableHotspots(i32 from, i32 to) override;
    Camera* GetObjectCamera() override { return &objectCamera; }

    // Hotspot clicks (code 0) and page events.
    virtual void OnCommand(i32 /*id*/, i32 /*code*/) {}
    // An element of the node file the stand node does not read itself.
    virtual void LoadCustomElement(const TiXmlElement* /*element*/) {}

    // IGuiHandler
    bool OnShow() override { return true; }
    i32 IdOf(const char* name) override;
    void OnEvent(i32 controlId, i32 code) override;
    bool IsHostOwned() const override { return true; }
    i32 OnMessage(i32, intptr_t, intptr_t) override { return 0; }

    GuiScreen* Page() const { return page.get(); }
    i32 HotspotCount() const { return static_cast<i32>(hotspots.size()); }
    const StandHotspot& Hotspot(const i32 index) const { return hotspots[static_cast<std::size_t>(index)]; }
    const StandHotspot* Hovered() const { return hovered; }
    const LayerList& BackLayers() const { return backLayers; }
    const LayerList& FrontLayers() const { return frontLayers; }

protected:
    // The first enabled hotspot containing the point becomes hovered; false when none does.
    bool PickHotspot(i32 x, i32 y);
    void OnClick();
    const StandAction* FindAction(i32 id) const { return FindStandAction(actions, id); }

private:
    void LoadElement(const TiXmlElement& element);
    void LoadHotspots(const TiXmlElement& element);
    void LoadCamera(const TiXmlElement& element);
    void LoadLayers(const TiXmlElement& element);
    void LoadLayerList(const TiXmlElement& element, LayerList& list) const;
    void LoadPage(const TiXmlElement& element);
    void SetUpCameras(f32 fovDegrees, const Vec3& position, const Quaternion& orientation);
    void UpdateCursor(i32 x, i32 y);
    void UpdateButton(const PointerFrame& pointer);
    void UpdatePage(i32 x, i32 y);

    Camera objectCamera;
    f32 rotation[3] = {0.0f, 0.0f, 0.0f};
    i32 stepId = 0;
    i32 ambientId = 0;
    SfxList sfx;
    LayerList backLayers;
    LayerList frontLayers;
    std::unique_ptr<GuiScreen> page;
    std::vector<StandHotspot> hotspots;
    const StandHotspot* hovered = nullptr;
    std::vector<StandAction> actions;
    SceneObjectRecord* picked = nullptr;
    CommandList entry;
    CommandList leave;
    CommandList idle;
    NarrationSchedule narrations;
    bool buttonDown = false;
    i32 lastMouseX = 0;
    i32 lastMouseY = 0;
    Camera camera;
};
