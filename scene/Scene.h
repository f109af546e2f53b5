#pragma once

#include "graphics/Light.h"
#include "graphics/Matrix4.h"
#include "graphics/RenderDevice.h"
#include "graphics/SceneGeometry.h"
#include "graphics/ShadowProjector.h"
#include "platform/Types.h"
#include "scene/CommandList.h"
#include "scene/SceneEffect.h"
#include "scene/FunctionTable.h"
#include "scene/IScene.h"
#include "scene/SceneObject.h"
#include "scene/SceneSaveState.h"
#include "scene/SceneScript.h"
#include "scene/SceneWarp.h"
#include "scene/WalkTiming.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class Bitmap;
class Camera;
class IGame;
class Model;
class SnowEmitter;
class Stream;
class Texture;
class TiXmlElement;
struct SoundSlot;

// One location of a level: its nodes, sounds, functions and entry list, read from "scene.xml".
// The game makes it current, calls Frame once a frame, and deletes it when it is replaced.
class Scene final : public IScene {
public:
    static constexpr i32 kSoundIdCount = 15;
    static constexpr i32 kLightSetCount = 5;
    static constexpr f32 kDefaultCrossFadeSeconds = 1.5f;
    static constexpr f32 kSceneFadeSeconds = 1.0f;

    explicit Scene(IGame* game);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene() override;

    // The scene's path in the level's scene list, handed to the script factory.
    void SetSceneKey(const char* key);
    void SetScriptFactory(SceneScriptFactory factory) { scriptFactory = factory; }

    // Reads "<sceneDir>\scene.xml", makes the nodes and runs the entry list on the first node:
    // Read, then Start. False when Read fails.
    bool Load(const char* sceneDir);
    // The file and the nodes, objects, effects and sounds it names. False, with nothing started,
    // when the file cannot be read or the start node's file gives no node (the scene could not be
    // entered); UnreadableFile then names the file.
    bool Read(const char* sceneDir);
    const char* UnreadableFile() const { return unreadableFile; }
    // The map button off, the scene script and the entry list, the first light set, the shadows,
    // the capture texture: what follows a Read that succeeded.
    void Start();
    // Makes the named node current and enters it; a null, empty or unknown name enters the start
    // node. False when there is no such node or its enter fails.
    bool Enter(const char* nodeName);
    // The per-frame update and drawing.
    void Frame();
    // One node's view; capture marks the old node of a transition.
    void Render(SceneNode* node, bool capture);
    // The current view as the 150 x 75 save thumbnail.
    void RenderThumbnail(Bitmap* out);
    // The first node of that name, ignoring ASCII case; the sub-view is not searched.
    SceneNode* FindNode(const char* name) const;

    // IScene
    bool GoToNode(const char* name) override;
    void StepBack() override;
    bool Pick(i32 x, i32 y, SceneObjectRecord** out) override;
    void SetObjectCursor(const char* name, i32 cursor) override;
    void PlayMusic() override;
    void StopMusic() override;
    void SetLightSet(i32 index) override;
    void SetBackNode(const char* name) override;
    LightSet* GetLightSet() override;
    void SetAutoTurn(bool on) override { autoTurn = on; }
    f32 TurnTo(f32 pitch, f32 yaw) override;
    void SetObjectLoop(const char* object, const char* animation, bool blend) override;
    void SetLocator(const char* object, const Vec3* position, const f32* quaternion) override;
    void StartFade(bool fadeIn, ICallback* callback, void* arg, bool sound, f32 seconds) override;
    bool IsCurrentNode(const SceneNode* node) const override { return node != nullptr && node == current; }

    void GoBack();
    void JumpToNode(const char* name, bool keepRotation);
    bool OpenSubView(const char* name);
    bool OpenDialogue(const char* path, const char* introFunction, bool step);
    // The id the open dialogue was opened by, kept in saves so that it opens again on loading.
    void SetDialogueId(const char* id);
    void SetVisibleByName(const char* name, bool visible);
    void SelectMenuItem(const char* menu, i32 index);
    void PlayObjectAnimation(const char* object, const char* animation, bool blend);
    void PreloadObjectAnimation(const char* object, const char* animation);
    void SetObjectMeshVisible(const char* object, const char* mesh, bool visible);
    Model* GetObjectModel(const char* object) const;
    // The variable rule: without a condition the given visibility; with one, that visibility only
    // while the level variable agrees with the condition.
    bool ObjectVisible(const SceneObjectRecord& record, bool defaultVisible) const;
    // The first object of that name, ignoring ASCII case; null when none.
    SceneObjectRecord* FindObject(const char* name);
    const SceneObjectRecord* FindObject(const char* name) const;
    i32 ObjectCount() const { return static_cast<i32>(objects.size()); }
    const SceneObjectRecord& ObjectAt(const i32 index) const { return objects[static_cast<std::size_t>(index)]; }
    // The first effect of that name, ignoring ASCII case; null when none.
    SceneEffectEntry* FindEffect(const char* name);
    i32 EffectCount() const { return static_cast<i32>(effects.size()); }
    const SceneEffectEntry& EffectAt(const i32 index) const { return effects[static_cast<std::size_t>(index)]; }
    // The atmosphere: snow drawn over every node that shows it, fog over the objects.
    SnowEmitter* Snow() const { return snow.get(); }
    const FogParams* Fog() const { return fog.has_value() ? &*fog : nullptr; }
    // The first warp of that name, ignoring ASCII case; null when none.
    WarpEntry* FindWarp(const char* name);
    i32 WarpCount() const { return static_cast<i32>(warps.size()); }
    const WarpEntry& WarpAt(const i32 index) const { return warps[static_cast<std::size_t>(index)]; }
    bool CallFunction(const char* name);
    void FadeOutSounds();
    void FadeInSounds();
    void PauseMusic();
    void ResumeMusic();
    // What the save section holds: the current node, and the node a sub-view was opened from.
    SceneSaveState CaptureState() const;
    // Restores a saved state into this loaded scene before it is entered. False when a saved
    // node does not exist or does not enter; the start node is entered instead.
    bool RestoreState(const SceneSaveState& state);
    void SaveState(Stream& stream) const;
    // False when the section cannot be read or does not restore (the start node is entered).
    bool LoadState(Stream& stream);

    // The one-second fade of the game (scene changes, movies, the end, leaving the game menu), on
    // its own clock: a walk or a turn started meanwhile does not restart it. A fade-out started
    // while a fade-in still lifts goes on from the darkness that one has reached.
    void StartSceneFade(bool fadeIn);
    // The fade-in back from the game menu: the view was there before, so the node keeps taking
    // clicks while it lifts (the scene script stays held, as in every scene fade).
    void StartResumeFade();
    bool IsFadingOut() const { return sceneFade && !sceneFadeIn; }
    bool FadeOutDone() const { return fadeOutDone; }
    void ClearFadeOutDone() { fadeOutDone = false; }
    void SetInputLocked(const bool locked) { inputLocked = locked; }
    bool IsInputLocked() const { return inputLocked; }
    bool IsMusicPaused() const { return musicPaused; }
    // The node a walk moves to, null when no walk runs.
    SceneNode* WalkTarget() const { return target; }
    bool IsTurning() const { return turning; }

    i32 NodeCount() const { return static_cast<i32>(nodes.size()); }
    SceneNode* NodeAt(const i32 index) const { return nodes[static_cast<std::size_t>(index)].get(); }
    SceneNode* CurrentNode() const { return current; }
    SceneNode* SubView() const { return subView.get(); }
    const char* SceneDir() const { return sceneDir; }
    const char* SceneKey() const { return sceneKey; }
    const char* StartNodeName() const { return startNodeName; }
    const char* BackNodeName() const { return backNodeName; }
    const FunctionTable& Functions() const { return functions; }
    SceneScript* Script() const { return script.get(); }
    // Null for an id outside 0..14 or one that was not declared.
    const char* AmbientFile(i32 id) const;
    SoundSlot* StepSound(i32 id) const;
    SoundSlot* Music() const { return music; }
    SoundSlot* Ambient() const { return ambient; }
    i32 AmbientId() const { return ambientId; }
    i32 MusicDelay() const { return musicDelay; }
    f32 CrossFadeTime() const { return crossFadeTime; }
    const f32* ShadowColor() const { return shadowColor; }
    // The scene's "model": null when it has none or it did not load.
    const SceneGeometry* Geometry() const { return geometry.get(); }
    const ShadowProjector& Shadows() const { return shadows; }
    // Draws into the depth buffer the scenery around the object's or effect's world box, so
    // that objects drawn later are hidden where scenery stands in front; nothing without geometry.
    void MarkObjectCover(const Camera& camera, const Model& model);
    void MarkEffectCover(const Camera& camera, const SceneEffect& effect);
    // The object's shadow from every switched-on shadow light of the active light set.
    void DrawObjectShadow(const Camera& camera, SceneObjectRecord& record);
    i32 CaptureSize() const { return captureSize; }
    // Light set 0 to 4 of the scene file; null outside.
    const LightSet* LightSetAt(i32 index) const;

private:
    void LoadElement(const TiXmlElement& element);
    void LoadNodes(const TiXmlElement& element);
    void LoadNode(const TiXmlElement& element);
    void LoadSounds(const TiXmlElement& element);
    void LoadLights(const TiXmlElement& element);
    void LoadShadowColor(const TiXmlElement& element);
    void LoadSceneObjects(const TiXmlElement& element);
    void LoadSceneObject(const TiXmlElement& element);
    // Every object's visibility from its default and its variable; keepPrevious keeps the old
    // one for the old node of a walk.
    void RefreshObjectVisibility(bool keepPrevious);
    void RestoreObjectVisibility();
    void HideObjects();
    // Objects whose one-shot animation ended fall back to their idle loop.
    void RestartObjectLoops();
    // Marks each visible object in or out of view and makes the cover marks of those in view.
    void CullObjects(const Camera& camera, bool capture);
    void RenderObjects(const Camera& camera, bool capture);
    void MarkEffectCovers(const Camera& camera, bool capture);
    void LoadGeometry(const TiXmlElement& element);
    void InitShadows();
    void LoadSceneEffects(const TiXmlElement& element);
    static void LoadEffectCommon(const TiXmlElement& element, SceneEffectEntry& entry);
    void AnimateEffects();
    // Culls the visible effects and runs their passes before the node is drawn.
    void PrepareEffects(SceneNode& node, Camera& camera, bool capture);
    void DrawEffects(Camera& camera, bool capture);
    // Visibility of effects (and warps) across node changes, as RefreshObjectVisibility does for
    // objects: keepPrevious keeps the old values for the old node of a walk.
    void RefreshEffectVisibility(bool keepPrevious);
    void RestoreEffectVisibility();
    void HideEffects();
    void LoadAtmosphere(const TiXmlElement& element);
    void LoadSnow(const TiXmlElement& element);
    void LoadFog(const TiXmlElement& element);
    // Fog on or off around the objects; nothing without fog.
    void ApplyFog(bool on) const;
    // Animates the snow and draws it over the frame when the node (or the walk's target) shows it.
    void DrawSnow();
    // The cross-fade share t of a walk between its two nodes; false when no cross-fade runs.
    bool CrossFadeShare(f32& t) const;
    // Drops the effects that draw object models (mirrors), before those models go.
    void DropFigureEffects();
    void LoadCommonFx(const TiXmlElement& element);
    void AddWarp(const TiXmlElement& element);
    // Each visible warp: the node drawn into the capture corner, then the ripple over the screen.
    void RenderWarps(SceneNode& node, Camera& camera, bool capture);
    void SetViewTransforms(const Camera& camera) const;
    void CreateCaptureTexture();
    SoundSlot* OpenSceneSound(const char* file, i32 category, bool streamed) const;
    void SwitchAmbient(i32 id);
    void RepeatMusic();
    // The walk transition: decide the turn, turn, enter the target, cross-fade.
    void UpdateTransition();
    void DecideWalkTurn();
    bool UpdateWalkTurn();
    bool EnterWalkTarget();
    void UpdateCrossFade();
    void DrawCrossFadeFrame(f32 t);
    void DrawCrossFade(u8 alpha) const;
    void PlayStepSound(f64 elapsed);
    // Ends the walk: the old node left and unloaded, the target current.
    void CompleteWalk();
    // Before another node change: a walk whose target has entered ends, any other is dropped.
    void SettleWalk();
    void StartAmbientCrossFade(i32 id);
    void BlendAmbients(f32 t) const;
    void UpdateTurn();
    void UpdateSoundFade();
    void UpdateMusicPause();
    void SetSceneSoundFactors(f32 factor, bool withAmbient) const;
    bool EnterSavedNode(const SceneSaveState& state);
    bool EndSavedTalkWithNoTopicLeft(const SceneSaveState& state);
    void ReopenSavedDialogue(const char* id);
    // Draws the fades that run; each ends on its own clock.
    void RenderFade();
    // The black of each fade this frame, from 0 (clear) to 1 (black); a fade whose time is up ends
    // (a finished scripted fade hands back its callback to notify).
    f32 UpdateSceneFade();
    f32 UpdateScriptedFade(ICallback*& notify, void*& notifyArg);
    // The black of the scene fade now, from 0 (clear) to 1 (black).
    f64 SceneFadeLevel() const;
    void DrawFadeQuad(u8 alpha) const;
    void CancelFadeCallback();
    // Deletes the node now, or once its running list has finished.
    static void DiscardNode(std::unique_ptr<SceneNode> node);

    IGame* game = nullptr;
    // Destroyed after everything below, switching their lights off.
    std::array<LightSet, kLightSetCount> lightSets;
    LightSet* activeLightSet = nullptr;
    std::vector<std::unique_ptr<SceneNode>> nodes;
    SceneNode* current = nullptr;
    std::unique_ptr<SceneNode> subView;
    char backNodeName[kNameFieldSize] = {};
    char dialogueId[kNameFieldSize] = {};
    char startNodeName[kNameFieldSize] = {};
    char sceneDir[kPathFieldSize] = {};
    char unreadableFile[kPathFieldSize] = {};
    // The name and file of every node whose file gave no node.
    std::vector<std::pair<std::string, std::string>> skippedNodes;
    char sceneKey[kNameFieldSize] = {};
    SceneScriptFactory scriptFactory = nullptr;
    std::unique_ptr<SceneScript> script;
    FunctionTable functions;
    CommandList entry;
    // Destroyed before the nodes.
    std::vector<SceneObjectRecord> objects;
    // Destroyed before the objects, whose models mirrors draw.
    std::vector<SceneEffectEntry> effects;
    std::unique_ptr<SnowEmitter> snow;
    std::optional<FogParams> fog;
    std::vector<WarpEntry> warps;

    SceneNode* target = nullptr;
    i32 transitionState = 0;
    i64 startTime = 0;
    ViewTurn turn;
    bool turning = false;

    SoundSlot* music = nullptr;
    SoundSlot* ambient = nullptr;
    SoundSlot* oldAmbient = nullptr;
    std::array<SoundSlot*, kSoundIdCount> stepSounds = {};
    std::array<std::string, kSoundIdCount> ambientFiles;
    i32 ambientId = -1;
    i32 musicDelay = 0;
    i32 musicNext = 0;
    i64 musicStart = 0;
    // Fell due while still playing: musicStart follows the frames until it has ended.
    bool musicAwaitsEnd = false;
    f32 crossFadeTime = kDefaultCrossFadeSeconds;
    bool stepPlayed = false;

    Texture* captureTexture = nullptr;
    i32 captureSize = 0;
    Matrix4 fadeProjection;

    bool sceneFade = false;
    i64 sceneFadeStart = 0;
    bool fadeKeepsInput = false;
    bool sceneFadeIn = false;
    bool fadeOutDone = false;
    bool autoTurn = true;
    bool inputLocked = false;
    bool musicPaused = false;
    bool scriptedFade = false;
    bool scriptedFadeIn = false;
    // A finished scripted fade-out keeps the screen black until a fade-in starts.
    bool scriptedBlackHeld = false;
    bool fadeSound = false;
    ICallback* fadeCallback = nullptr;
    f32 fadeSeconds = 0.0f;
    void* fadeArg = nullptr;
    i32 soundFadeMode = 0;
    i32 musicPauseMode = 0;
    i64 soundFadeStart = 0;

    f32 shadowColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    std::unique_ptr<SceneGeometry> geometry;
    // Keeps a pointer to the geometry: destroyed before it.
    ShadowProjector shadows;
};
