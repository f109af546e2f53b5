#pragma once

#include "graphics/BoundingBox.h"
#include "graphics/Object3D.h"
#include "platform/Types.h"

#include <memory>

class Camera;
class Panorama;

// Everything a scene draws over its nodes besides objects: particles, mirrors, water, rain,
// cloth, movie faces. box encloses what the effect draws, in the space of world.
class SceneEffect : public Object3D {
public:
    SceneEffect() = default;
    SceneEffect(const SceneEffect&) = delete;
    SceneEffect& operator=(const SceneEffect&) = delete;
    ~SceneEffect() override = default;

    // Drawn with world and view identity and the projection of the camera last given.
    virtual void Draw() = 0;
    virtual void SetCamera(Camera* camera) = 0;
    // Advances the effect's own time; called once a frame, in view or not.
    virtual void Animate() = 0;
    // For panorama nodes, after PrepareRender; true when the device's transforms were changed.
    virtual bool PanoramaPass(Camera* camera, Panorama* panorama);
    // Before the node is drawn: the place for passes into a capture texture.
    virtual void PrepareRender(Camera* camera);

    const BoundingBox& Box() const { return box; }

protected:
    BoundingBox box;
};

// One effect of a scene with its name and visibility.
struct SceneEffectEntry {
    char name[kNameFieldSize] = {};
    u8 defaultVisible = 1;
    u8 visible = 1;
    // The visibility before the last node change, drawn for the old node of a walk.
    u8 previousVisible = 1;
    u8 outOfView = 0;
    u8 cover = 1;
    std::unique_ptr<SceneEffect> effect;
};
