#pragma once

#include "platform/Types.h"

class ICallback;
class LightSet;
class SceneNode;
struct SceneObjectRecord;
struct Vec3;

// The operations of a scene that nodes, scripts and puzzles call, in their fixed order.
class IScene {
public:
    virtual ~IScene() = default;

    // Walks to the node with the transition; false when no node has that name.
    virtual bool GoToNode(const char* name) = 0;
    // Jumps back to the back node at once.
    virtual void StepBack() = 0;
    // The 3D object under the screen point.
    virtual bool Pick(i32 x, i32 y, SceneObjectRecord** out) = 0;
    virtual void SetObjectCursor(const char* name, i32 cursor) = 0;
    virtual void PlayMusic() = 0;
    virtual void StopMusic() = 0;
    virtual void SetLightSet(i32 index) = 0;
    virtual void SetBackNode(const char* name) = 0;
    virtual LightSet* GetLightSet() = 0;
    // Whether the next walk first turns toward the clicked hotspot.
    virtual void SetAutoTurn(bool on) = 0;
    // Starts a timed turn of the current view (radians); answers its duration in seconds.
    virtual f32 TurnTo(f32 pitch, f32 yaw) = 0;
    virtual void SetObjectLoop(const char* object, const char* animation, bool blend) = 0;
    virtual void SetLocator(const char* object, const Vec3* position, const f32* quaternion) = 0;
    // A scripted fade; the callback, when given, is told at its end.
    virtual void StartFade(bool fadeIn, ICallback* callback, void* arg, bool sound, f32 seconds) = 0;
    virtual bool IsCurrentNode(const SceneNode* node) const = 0;
};
