#pragma once

#include "platform/Types.h"
#include "scene/FunctionTable.h"
#include "scene/ScriptAction.h"

#include <memory>

class Camera;
class CallbackRecord;
class CommandList;
class IScene;
class Panorama;
class SceneScript;
class Stream;
class TiXmlElement;
struct Vec3;

// One viewpoint of a scene and the script runtime that runs action lists on it. The node
// kinds (panorama, stand and dialogue nodes, puzzles) derive from it.
//
// Deleting a node: a running list may replace the node it runs on (a sub-view or a dialogue
// opened over it). Owners therefore give such nodes to SceneNode::DeleteLater, and the game
// calls SceneNode::DeletePending at the end of its frame (and after it deletes a scene), never
// from inside a list. A node that is deleted cancels its pending timers, detaches every other
// callback it registered and drops the deferred call, so no callback reaches a freed node.
class SceneNode {
public:
    SceneNode();
    SceneNode(const SceneNode&) = delete;
    SceneNode& operator=(const SceneNode&) = delete;

    // The record of a statement the runtime does not run itself (play, and stray blocks).
    virtual void ExecuteAction(const ScriptAction& /*action*/) {}
    virtual void SetStepSound(i32 /*id*/) {}
    virtual void SendMessage(const char* /*message*/) {}
    // Runs "SelectDialogue(menu,index)", else the script's menu handler.
    virtual void OnMenuSelect(const char* menu, i32 index);
    virtual ~SceneNode();
    virtual bool Load(const TiXmlElement* root) = 0;
    virtual bool Enter() = 0;
    virtual void Unload() = 0;
    virtual void Update() = 0;
    virtual void Render() = 0;
    virtual void RenderOverlay() {}
    virtual void RenderForTransition() {}
    virtual void Leave() {}
    virtual void PlaySfx(i32 /*id*/) {}
    virtual void StopSfx(i32 /*id*/) {}
    virtual void SaveState(Stream* stream) = 0;
    virtual void LoadState(Stream* stream) = 0;
    virtual Camera* GetCamera() = 0;
    virtual i32 GetStepSound() const { return 0; }
    virtual i32 GetAmbient() const { return 0; }
    // Pitch, yaw and roll in radians.
    virtual const f32* GetRotation() const = 0;
    virtual void SetRotation(const f32* rotation) = 0;
    virtual void SetZoom(f32 /*radians*/) {}
    virtual void SetLayerActive(const char* name, bool on) = 0;
    virtual void PlayLayer(const char* name, bool loop) = 0;
    virtual void StopLayer(const char* name) = 0;
    virtual void SetLayerFrame(const char* name, i32 frame) = 0;
    virtual bool IsLayerPlaying(i32 layer) const = 0;
    virtual void SetHotspotCursor(i32 id, i32 cursor) = 0;
    virtual void DisableHotspots(i32 /*from*/, i32 /*to*/) {}
    virtual void EnableHotspots(i32 /*from*/, i32 /*to*/) {}
    virtual bool IsOverHotspot() const { return false; }
    virtual void GetHoveredHotspotCenter(Vec3* /*out*/) const {}
    virtual void ClickHotspot(i32 /*id*/) {}
    virtual Camera* GetObjectCamera() = 0;
    virtual Panorama* GetPanorama() { return nullptr; }

    // The script runtime.
    void RunCommands(const CommandList* list);
    // Runs the function of that name, from the node's table, else the scene's; false when
    // neither has it or when calls are nested too deep.
    bool CallFunction(const char* name);
    void LoadFunctions(const TiXmlElement* functions);
    // The body of the function of that name, from the node's table, else the scene's.
    const CommandList* FindFunction(const char* name) const;
    bool OnPickObject(const char* object);
    bool HasCombineWithObject(const char* item, const char* object);
    bool OnCombineWithObject(const char* item, const char* object);
    // A click on a scene object: with an item in hand their combination; otherwise the object's
    // "PickObject" function, or the script's object click when the node has none.
    void ClickObject(const char* object, const char* heldItem);
    // The use test of a hotspot's list for the item in hand.
    bool HasUseTest(const char* item, const CommandList* list) const;
    bool RunUseTest(const char* item, const CommandList* list);
    // A callback record for the named function, owned by this node's list of records; null
    // without a name.
    CallbackRecord* MakeCallback(const OwnedText& function);
    // True when the owner scene shows this node.
    bool IsCurrentInScene() const;

    const char* Name() const { return name; }
    const char* Dir() const { return dir; }
    void SetName(const char* nodeName);
    // dir = the path up to and including its last backslash, or ".\".
    void SetDirFromPath(const char* path);
    IScene* Scene() const { return scene; }
    void SetScene(IScene* owner) { scene = owner; }
    void SetSceneFunctions(const FunctionTable* table) { sceneFunctions = table; }
    SceneScript* Script() const { return script.get(); }
    // Takes the script and makes this node its owner.
    void AdoptScript(SceneScript* nodeScript);
    bool IsPanorama() const { return isPanorama; }
    bool HasAtmosphere() const { return atmosphere; }
    const FunctionTable& Functions() const { return functions; }
    bool IsRunning() const { return runDepth > 0; }

    // Deletes the node at the next DeletePending; a null node is ignored.
    static void DeleteLater(SceneNode* node);
    // Deletes the nodes given to DeleteLater, except any that still runs a list.
    static void DeletePending();

    // Deepest nesting of function calls.
    static constexpr i32 kMaxCallDepth = 32;

protected:
    bool isPanorama = false;
    bool atmosphere = false;

private:
    friend class CallbackRecord;

    void RunRecord(const ScriptAction& action);
    void LinkCallback(CallbackRecord& record);
    void UnlinkCallback(CallbackRecord& record);
    void DropCallbacks();

    char name[kNameFieldSize] = {};
    char dir[kPathFieldSize] = {};
    IScene* scene = nullptr;
    std::unique_ptr<SceneScript> script;
    FunctionTable functions;
    const FunctionTable* sceneFunctions = nullptr;
    CallbackRecord* callbacks = nullptr;  // records this node registered that are still alive
    i32 runDepth = 0;
};

// The deferred call of show_docu and show_obj: a newer pair replaces an older one; a null list
// changes nothing. The document viewer runs it when it closes.
void DeferCall(SceneNode* node, const CommandList* list);
void RunDeferredCall();
