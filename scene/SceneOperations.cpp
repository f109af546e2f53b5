/*
 * Moves the scene between nodes, sub-views and dialogues, and runs its timed effects: view turns,
 * music, sound fades and screen fades. The calls that start an effect record its mode and start
 * time; the matching Update calls derive the current value from the time elapsed since. Sound
 * fades and music pauses share soundFadeStart, while a view turn and a scripted fade share
 * startTime. RenderFade drives both screen fades, draws the black quad and notifies a finished
 * fade's callback last.
 */
#include "scene/Scene.h"

#include "audio/Sound.h"
#include "audio/SoundManager.h"
#include "compat/win32/Win32Stderr.h"
#include "game/IGame.h"
#include "graphics/RenderDevice.h"
#include "gui/CursorManager.h"
#include "platform/Text.h"
#include "scene/Callback.h"
#include "scene/DialogueNode.h"
#include "scene/NodeFactory.h"
#include "scene/SceneClock.h"
#include "scene/SceneLoader.h"
#include "scene/SceneNode.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

enum SoundFadeMode : i32 { kNoFade = 0, kFadingOut = 1, kFadingIn = 2 };
constexpr f64 kSoundFadeSeconds = 1.5;

// The volume factor of a sound fade that far in: a fade-out falls from 1 to 0 over 1.5 s, a
// fade-in rises from 0 to 1.
f32 SoundFadeFactor(const i32 mode, const f64 elapsed)
{
    if (elapsed > kSoundFadeSeconds) {
        return mode == kFadingOut ? 0.0f : 1.0f;
    }
    // 0.6666667 is 1 / 1.5: at 0.3 s rising is 0.2, so a fade-in gives 0.2 and a fade-out 0.8.
    const f32 rising = static_cast<f32>(elapsed) * 0.6666667f;
    return mode == kFadingOut ? 1.0f - rising : rising;
}

struct FadeVertex {
    f32 x;
    f32 y;
    f32 z;
    u32 colour;
};

void SetCursorInput(const bool on)
{
    if (g_cursorManager != nullptr) {
        g_cursorManager->SetInputEnabled(on);
    }
}

// The black of a fade that has run for elapsed of its duration seconds, from 0 to 1.
f32 FadeLevel(const f64 elapsed, const f64 duration, const bool in)
{
    // A duration of 0 never reaches the division, since the comparison fails and share is 1. At
    // 0.5 s of 2 s, share is 0.25: a fade-out gives 0.25, a fade-in 0.75.
    const f32 share = elapsed < duration ? static_cast<f32>(elapsed / duration) : 1.0f;
    return in ? 1.0f - share : share;
}

// Game-clock ticks of that many seconds; 0 without a clock.
i64 EngineTicksOf(const f64 seconds)
{
    return g_engineClock != nullptr ? static_cast<i64>(seconds * static_cast<f64>(g_engineClock->Frequency())) : 0;
}

}  // namespace

void Scene::StepBack()
{
    JumpToNode(backNodeName, false);
}

void Scene::GoBack()
{
    GoToNode(backNodeName);
}

// Current is set before Enter, so what Enter runs already finds the new node there, and it is put
// back when Enter fails. The old node is unloaded last, because its rotation may be copied and a
// failed jump returns to it.
void Scene::JumpToNode(const char* const name, const bool keepRotation)
{
    SceneNode* const node = FindNode(name);
    if (node == nullptr) {
        SayOnStderr("caldrevin: scene: no node \"%s\" to jump to in %s\n", name != nullptr ? name : "", sceneDir);
        return;
    }
    if (node == current) {
        return;
    }
    SettleWalk();
    RefreshObjectVisibility(false);
    RefreshEffectVisibility(false);
    const SceneClockHold hold;
    SceneNode* const old = current;
    current = node;
    if (!node->Enter()) {
        SayOnStderr("caldrevin: scene: node \"%s\" does not enter; the jump is abandoned\n", node->Name());
        current = old;
        return;
    }
    if (keepRotation && old != nullptr) {
        node->SetRotation(old->GetRotation());
    }
    if (game != nullptr) {
        game->OnSpecialNodeLeft();
    }
    SwitchAmbient(node->GetAmbient());
    if (old != nullptr) {
        old->Unload();
    }
}

bool Scene::OpenSubView(const char* const name)
{
    if (name == nullptr || (subView != nullptr && current == subView.get())) {
        return false;
    }
    const char* const firstSlash = std::strchr(sceneDir, '\\');
    const int levelLength = firstSlash != nullptr ? static_cast<int>(firstSlash - sceneDir) + 1 : 0;
    char file[kPathFieldSize];
    char path[kPathFieldSize];
    const int fileLength = std::snprintf(file, sizeof file, "Scene_xx\\%s.xml", name);
    if (fileLength < 0 || fileLength >= static_cast<int>(sizeof file) || !IsContainedDataPath(file)) {
        SayOnStderr("caldrevin: scene: sub-view name \"%s\" refused\n", name);
        return false;
    }
    // Only the first folder of sceneDir is kept: "Data\L1\S2" and the name "safe" give
    // "Data\Scene_xx\safe.xml".
    const int pathLength = std::snprintf(path, sizeof path, "%.*s%s", levelLength, sceneDir, file);
    if (pathLength < 0 || pathLength >= static_cast<int>(sizeof path)) {
        return false;
    }
    // Loaded before the old sub-view is given up, so a file that gives no node leaves that one in
    // place.
    std::unique_ptr<SceneNode> node(LoadSceneNode(name, path));
    if (node == nullptr) {
        SayOnStderr("caldrevin: scene: sub-view \"%s\" gives no node\n", path);
        return false;
    }
    // A node may still be running a list when it is replaced, so it goes to DeleteLater instead of
    // being freed here.
    if (subView != nullptr) {
        SceneNode::DeleteLater(subView.release());
    }
    dialogueId[0] = '\0';
    HideObjects();
    HideEffects();
    subView = std::move(node);
    constexpr f32 kNoRotation[3] = {0.0f, 0.0f, 0.0f};
    subView->SetScene(this);
    subView->SetRotation(kNoRotation);
    if (scriptFactory != nullptr) {
        SceneScript* viewScript = nullptr;
        scriptFactory("scene_xx", subView->Name(), &viewScript, true);
        subView->AdoptScript(viewScript);
    }
    SettleWalk();
    const SceneClockHold hold;
    // The name to go back to is changed before Enter and restored if Enter fails.
    char previousBack[kNameFieldSize];
    CopyBounded(previousBack, backNodeName);
    if (current != nullptr) {
        CopyBounded(backNodeName, current->Name());
    }
    if (!subView->Enter()) {
        SayOnStderr("caldrevin: scene: sub-view \"%s\" does not enter\n", path);
        CopyBounded(backNodeName, previousBack);
        return false;
    }
    if (game != nullptr) {
        game->CloseInventory();
        game->OnSpecialNodeLeft();
    }
    current = subView.get();
    return true;
}

bool Scene::OpenDialogue(const char* const path, const char* /*introFunction*/, const bool step)
{
    SettleWalk();
    // Read now, because the release below empties subView and the answer would be lost.
    const bool replacesCurrent = subView != nullptr && current == subView.get();
    std::unique_ptr<DialogueNode> node(LoadDialogueFile(path));
    if (node == nullptr) {
        SayOnStderr("caldrevin: scene: the dialogue \"%s\" cannot be read\n", path != nullptr ? path : "");
        return false;
    }
    // A talk with no topic left to offer is over: the caller's answer to that is no fault.
    if (node->CountAvailableTopics() == 0) {
        return false;
    }
    if (subView != nullptr) {
        SceneNode::DeleteLater(subView.release());
    }
    dialogueId[0] = '\0';
    subView = std::move(node);
    autoTurn = false;
    constexpr f32 kNoRotation[3] = {0.0f, 0.0f, 0.0f};
    subView->SetScene(this);
    subView->SetRotation(kNoRotation);
    subView->SetSceneFunctions(&functions);
    const SceneClockHold hold;
    // A dialogue that replaces a shown sub-view leaves backNodeName alone: if the first one opened
    // over "P3", going back from the second still leads to "P3".
    if (current != nullptr && !replacesCurrent) {
        CopyBounded(backNodeName, current->Name());
        subView->SetRotation(current->GetRotation());
    }
    if (game != nullptr) {
        game->CloseInventory();
        game->OnSpecialNodeLeft();
    }
    // A walk cannot start from the replaced sub-view, which is gone: the dialogue opens at once.
    if (step && !replacesCurrent && current != nullptr) {
        target = subView.get();
        // The walk begins by deciding its turn, which is off now.
        transitionState = 0;
        turning = false;
        return true;
    }
    subView->Enter();
    target = nullptr;
    current = subView.get();
    return true;
}

void Scene::SetDialogueId(const char* const id)
{
    CopyBounded(dialogueId, id != nullptr ? id : "");
}

// Switches the old set off before the new one on. An index out of range, or the set already
// active, changes nothing.
void Scene::SetLightSet(const i32 index)
{
    if (index < 0 || index >= kLightSetCount) {
        return;
    }
    LightSet* const next = &lightSets[static_cast<std::size_t>(index)];
    if (next == activeLightSet) {
        return;
    }
    if (activeLightSet != nullptr) {
        activeLightSet->Apply(false);
    }
    activeLightSet = next;
    activeLightSet->Apply(true);
}

LightSet* Scene::GetLightSet()
{
    return activeLightSet;
}

const LightSet* Scene::LightSetAt(const i32 index) const
{
    if (index < 0 || index >= kLightSetCount) {
        return nullptr;
    }
    return &lightSets[static_cast<std::size_t>(index)];
}

void Scene::SetBackNode(const char* const name)
{
    CopyBounded(backNodeName, name != nullptr ? name : "");
}

// Starts the turn and returns its length in seconds, or 0 without a current node. Only the pitch
// is clamped; UpdateTurn then moves the view.
f32 Scene::TurnTo(const f32 pitch, const f32 yaw)
{
    if (current == nullptr) {
        return 0.0f;
    }
    const f32* const rotation = current->GetRotation();
    turn.Begin(rotation[0], rotation[1], std::clamp(pitch, -ViewTurn::kMaxPitch, ViewTurn::kMaxPitch), yaw);
    startTime = EngineClockNow();
    turning = true;
    return turn.seconds;
}

void Scene::UpdateTurn()
{
    if (current == nullptr) {
        turning = false;
        return;
    }
    // The rotation is computed from the turn's start, not added up frame by frame, so the frame
    // rate does not change its path. The last rotation is set before turning is cleared.
    const f64 elapsed = EngineSecondsSince(startTime);
    f32 rotation[3];
    turn.RotationAt(elapsed, rotation);
    current->SetRotation(rotation);
    if (turn.IsOverAt(elapsed)) {
        turning = false;
    }
}

void Scene::PlayMusic()
{
    if (music == nullptr || music->sound->IsPlaying()) {
        return;
    }
    music->sound->Play(false);
    musicAwaitsEnd = false;
    musicStart = EngineClockNow();
    // Covers the piece itself plus the delay after it, cut to a whole number: a duration of 62.7
    // and a delay of 10 give 72.
    musicNext = static_cast<i32>(music->sound->GetDuration() + static_cast<f32>(musicDelay));
}

void Scene::StopMusic()
{
    if (music == nullptr) {
        return;
    }
    music->sound->Resume();
    music->sound->Stop();
    musicAwaitsEnd = false;
    musicStart = EngineClockNow();
    musicNext = musicDelay;
}

// Unlike PauseMusic, this fade takes the ambient along; UpdateSoundFade carries it out.
void Scene::FadeOutSounds()
{
    musicPaused = true;
    soundFadeMode = kFadingOut;
    soundFadeStart = EngineClockNow();
}

void Scene::FadeInSounds()
{
    musicPaused = false;
    soundFadeMode = kFadingIn;
    soundFadeStart = EngineClockNow();
}

// Acts on the music alone. Repeated calls are ignored, as restarting soundFadeStart would make the
// volume jump back to full.
void Scene::PauseMusic()
{
    if (musicPaused || musicPauseMode == kFadingOut) {
        return;
    }
    musicPaused = true;
    musicPauseMode = kFadingOut;
    soundFadeStart = EngineClockNow();
}

void Scene::ResumeMusic()
{
    if (!musicPaused || musicPauseMode == kFadingIn) {
        return;
    }
    musicPaused = false;
    musicPauseMode = kFadingIn;
    soundFadeStart = EngineClockNow();
}

void Scene::UpdateSoundFade()
{
    SetSceneSoundFactors(SoundFadeFactor(soundFadeMode, EngineSecondsSince(soundFadeStart)), true);
    if (EngineSecondsSince(soundFadeStart) > kSoundFadeSeconds) {
        soundFadeMode = kNoFade;
    }
}

void Scene::UpdateMusicPause()
{
    SetSceneSoundFactors(SoundFadeFactor(musicPauseMode, EngineSecondsSince(soundFadeStart)), false);
    if (EngineSecondsSince(soundFadeStart) > kSoundFadeSeconds) {
        musicPauseMode = kNoFade;
    }
}

// A factor of 0.4 sets the music to 0.4 and the ambient to 0.7; factor 0 still leaves the ambient
// at 0.5.
void Scene::SetSceneSoundFactors(const f32 factor, const bool withAmbient) const
{
    if (g_soundManager == nullptr) {
        return;
    }
    g_soundManager->SetSlotVolume(factor, music, kSoundMusic);
    if (withAmbient) {
        // The ambient fades to half only.
        g_soundManager->SetSlotVolume(factor * 0.5f + 0.5f, ambient, kSoundNoise);
    }
}

void Scene::SelectMenuItem(const char* const menu, const i32 index)
{
    if (current != nullptr) {
        current->OnMenuSelect(menu, index);
    }
}

bool Scene::CallFunction(const char* const name)
{
    return current != nullptr && current->CallFunction(name);
}

void Scene::StartSceneFade(const bool in)
{
    const i64 now = EngineClockNow();
    // A fade-out over a fade-in still lifting goes on from the darkness reached.
    const f64 darkness = sceneFade && sceneFadeIn && !in ? SceneFadeLevel() : 0.0;
    // Set only after darkness was read, because SceneFadeLevel depends on sceneFadeIn and
    // sceneFadeStart.
    sceneFade = true;
    fadeKeepsInput = false;
    sceneFadeIn = in;
    if (in) {
        scriptedBlackHeld = false;
    }
    // Dating the start back avoids a jump in brightness: with darkness 0.3, 0.3 of
    // kSceneFadeSeconds counts as passed, so the fade-out begins at level 0.3. In the other cases
    // darkness is 0 and the fade starts now.
    sceneFadeStart = now - EngineTicksOf(darkness * kSceneFadeSeconds);
}

f64 Scene::SceneFadeLevel() const
{
    const f64 share = std::clamp(EngineSecondsSince(sceneFadeStart) / kSceneFadeSeconds, 0.0, 1.0);
    return sceneFadeIn ? 1.0 - share : share;
}

void Scene::StartResumeFade()
{
    StartSceneFade(true);
    // Set after the call, which clears it.
    fadeKeepsInput = true;
}

// Locks the input until the scripted fade ends. A callback still waiting from an earlier fade gets
// Cancel here; one whose fade runs to its end gets Notify from RenderFade.
void Scene::StartFade(const bool in, ICallback* const callback, void* const arg, const bool sound, const f32 seconds)
{
    CancelFadeCallback();
    scriptedFadeIn = in;
    if (in) {
        scriptedBlackHeld = false;
    }
    fadeCallback = callback;
    fadeArg = arg;
    fadeSound = sound;
    fadeSeconds = seconds;
    scriptedFade = true;
    inputLocked = true;
    startTime = EngineClockNow();
}

void Scene::CancelFadeCallback()
{
    ICallback* const callback = fadeCallback;
    void* const arg = fadeArg;
    fadeCallback = nullptr;
    fadeArg = nullptr;
    if (callback != nullptr) {
        callback->Cancel(arg);
    }
}

// Returns the level and, once the time is up, closes the fade. A finished fade-out also switches
// the cursor input off and raises fadeOutDone; a finished fade-in drops the held black.
f32 Scene::UpdateSceneFade()
{
    const f64 elapsed = EngineSecondsSince(sceneFadeStart);
    const f32 level = FadeLevel(elapsed, kSceneFadeSeconds, sceneFadeIn);
    if (elapsed >= kSceneFadeSeconds) {
        sceneFade = false;
        // A scripted fade that runs on keeps its own lock.
        if (!scriptedFade) {
            inputLocked = false;
        }
        if (sceneFadeIn) {
            scriptedBlackHeld = false;
        } else {
            SetCursorInput(false);
            fadeOutDone = true;
        }
    }
    return level;
}

// Hands the finished fade's callback to the caller instead of calling it. The fields are emptied
// here, so a callback that starts another fade does not get its own Cancel from StartFade.
f32 Scene::UpdateScriptedFade(ICallback*& notify, void*& notifyArg)
{
    const f64 duration = static_cast<f64>(fadeSeconds);
    const f64 elapsed = EngineSecondsSince(startTime);
    const f32 level = FadeLevel(elapsed, duration, scriptedFadeIn);
    if (elapsed >= duration) {
        scriptedFade = false;
        scriptedBlackHeld = !scriptedFadeIn;
        inputLocked = false;
        notify = fadeCallback;
        notifyArg = fadeArg;
        fadeCallback = nullptr;
        fadeArg = nullptr;
    }
    return level;
}

// With a scene fade at 0.3 and a scripted one at 0.6, the screen gets 0.6; the volumes are scaled
// by 0.4 with fadeSound and by 0.7 without. When no fade supplies a sound level, as while black is
// merely held, the volumes are left alone.
void Scene::RenderFade()
{
    // The two fades run and end apart; the screen shows the darker of them, and stays black after
    // a scripted fade-out.
    f32 level = scriptedBlackHeld ? 1.0f : 0.0f;
    std::optional<f32> soundLevel;
    if (sceneFade) {
        // A fade-in lifts the held black; a fade-out darkens on from it.
        const bool lifting = sceneFadeIn;
        const f32 sceneLevel = UpdateSceneFade();
        level = lifting ? sceneLevel : std::max(level, sceneLevel);
        soundLevel = sceneLevel;
    }
    ICallback* notify = nullptr;
    void* notifyArg = nullptr;
    if (scriptedFade) {
        const f32 scripted = UpdateScriptedFade(notify, notifyArg);
        level = std::max(level, scripted);
        if (fadeSound) {
            soundLevel = std::max(soundLevel.value_or(0.0f), scripted);
        }
    }
    if (soundLevel.has_value() && g_soundManager != nullptr) {
        g_soundManager->ScaleVolumes(1.0f - *soundLevel);
    }
    DrawFadeQuad(static_cast<u8>(std::clamp(level, 0.0f, 1.0f) * 255.0f));
    // Comes last, because the callback may start a new fade, which must not disturb the level
    // drawn in this call.
    if (notify != nullptr) {
        notify->Notify(notifyArg);
    }
}

void Scene::DrawFadeQuad(const u8 alpha) const
{
    if (g_renderDevice == nullptr) {
        return;
    }
    RenderDevice& device = *g_renderDevice;
    const u32 colour = device.MakeColor(0, 0, 0, alpha);
    // Corners run across, then down, as a strip needs: vertices 0-1-2 and 1-2-3 form the two
    // triangles that fill the 800 by 600 area. Swapping the last two would leave part of it
    // uncovered.
    const FadeVertex quad[4] = {
        {0.0f, 0.0f, 0.0f, colour},
        {800.0f, 0.0f, 0.0f, colour},
        {0.0f, 600.0f, 0.0f, colour},
        {800.0f, 600.0f, 0.0f, colour},
    };
    const Matrix4 identity;
    device.SetState(RenderState::Lighting, 0);
    device.SetState(RenderState::AlphaBlendEnable, 1);
    device.SetBlend(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
    // World and view are identity, so fadeProjection alone maps the 800 by 600 coordinates.
    device.SetTransform(TransformKind::World, &identity);
    device.SetTransform(TransformKind::View, &identity);
    device.SetTransform(TransformKind::Projection, &fadeProjection);
    device.SetVertexFormat(VertexFormat::Position | VertexFormat::Diffuse);
    device.SetTexture(nullptr);
    device.DrawUP(static_cast<u32>(PrimitiveType::TriangleStrip), quad, 4);
}
