#include "scene/Scene.h"

#include "audio/Sound.h"
#include "audio/SoundManager.h"
#include "game/IGame.h"
#include "graphics/RenderDevice.h"
#include "gui/CursorManager.h"
#include "platform/EngineClock.h"
#include "platform/Text.h"
#include "scene/Callback.h"
#include "scene/NodeFactory.h"
#include "scene/SceneLoader.h"
#include "scene/SceneNode.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr f32 kMaxTurnPitch = 0.7853982f;

struct FadeVertex {
    f32 x;
    f32 y;
    f32 z;
    u32 colour;
};

i64 ClockNow()
{
    return g_engineClock != nullptr ? g_engineClock->Now() : 0;
}

f64 SecondsSince(const i64 ticks)
{
    if (g_engineClock == nullptr || g_engineClock->Frequency() <= 0) {
        return 0.0;
    }
    return static_cast<f64>(g_engineClock->Now() - ticks) / static_cast<f64>(g_engineClock->Frequency());
}

// Holds the engine clock while a node enters, and leaves it paused when it was paused before.
class ClockHold {
public:
    ClockHold() : wasPaused(g_engineClock == nullptr || g_engineClock->IsPaused())
    {
        if (g_engineClock != nullptr) {
            g_engineClock->Pause();
        }
    }
    ClockHold(const ClockHold&) = delete;
    ClockHold& operator=(const ClockHold&) = delete;
    ~ClockHold()
    {
        if (!wasPaused) {
            g_engineClock->Resume();
        }
    }

private:
    bool wasPaused;
};

void SetCursorInput(const bool on)
{
    if (g_cursorManager != nullptr) {
        g_cursorManager->SetInputEnabled(on);
    }
}

}  // namespace

bool Scene::GoToNode(const char* const name)
{
    if (current != nullptr) {
        CopyBounded(backNodeName, current->Name());
    }
    SceneNode* const node = FindNode(name);
    if (node == nullptr) {
        return false;
    }
    if (node == current) {
        return true;
    }
    // Stand-in for the walk transition (turn and cross-fade): the target is entered and becomes
    // current at once.
    const ClockHold hold;
    if (!node->Enter()) {
        return true;
    }
    if (current != nullptr) {
        node->SetRotation(current->GetRotation());
        current->Leave();
        current->Unload();
    }
    current = node;
    SwitchAmbient(node->GetAmbient());
    return true;
}

void Scene::StepBack()
{
    JumpToNode(backNodeName, false);
}

void Scene::GoBack()
{
    GoToNode(backNodeName);
}

void Scene::JumpToNode(const char* const name, const bool keepRotation)
{
    SceneNode* const node = FindNode(name);
    if (node == nullptr) {
        return;
    }
    const ClockHold hold;
    SceneNode* const old = current;
    current = node;
    if (!node->Enter()) {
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
    if (old != nullptr && old != node) {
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
        return false;
    }
    const int pathLength = std::snprintf(path, sizeof path, "%.*s%s", levelLength, sceneDir, file);
    if (pathLength < 0 || pathLength >= static_cast<int>(sizeof path)) {
        return false;
    }
    std::unique_ptr<SceneNode> node(LoadSceneNode(name, path));
    if (node == nullptr) {
        std::fprintf(stderr, "scene: sub-view \"%s\" gives no node\n", path);
        return false;
    }
    if (subView != nullptr) {
        SceneNode::DeleteLater(subView.release());
    }
    subView = std::move(node);
    constexpr f32 kNoRotation[3] = {0.0f, 0.0f, 0.0f};
    subView->SetScene(this);
    subView->SetRotation(kNoRotation);
    if (scriptFactory != nullptr) {
        SceneScript* viewScript = nullptr;
        scriptFactory("scene_xx", subView->Name(), &viewScript, true);
        subView->AdoptScript(viewScript);
    }
    const ClockHold hold;
    if (current != nullptr) {
        CopyBounded(backNodeName, current->Name());
    }
    if (subView->Enter()) {
        if (game != nullptr) {
            game->CloseInventory();
            game->OnSpecialNodeLeft();
        }
        current = subView.get();
    }
    return true;
}

bool Scene::OpenDialogue(const char* /*path*/, const char* /*introFunction*/, bool /*step*/)
{
    // Dialogue nodes are not built yet: no dialogue opens.
    return false;
}

bool Scene::Pick(SceneObjectRecord** const out)
{
    // The scene has no objects while scene content is not built.
    if (out != nullptr) {
        *out = nullptr;
    }
    return false;
}

// The object operations find no object while scene content is not built, so they do nothing.
void Scene::SetObjectCursor(const char* /*name*/, i32 /*cursor*/) {}
void Scene::SetObjectLoop(const char* /*object*/, const char* /*animation*/, bool /*blend*/) {}
void Scene::SetLocator(const char* /*object*/, const Vec3* /*position*/, const f32* /*quaternion*/) {}
void Scene::SetVisibleByName(const char* /*name*/, bool /*visible*/) {}
void Scene::PlayObjectAnimation(const char* /*object*/, const char* /*animation*/, bool /*blend*/) {}
void Scene::PreloadObjectAnimation(const char* /*object*/, const char* /*animation*/) {}
void Scene::SetObjectMeshVisible(const char* /*object*/, const char* /*mesh*/, bool /*visible*/) {}

Model* Scene::GetObjectModel(const char* /*object*/) const
{
    return nullptr;
}

// Lights are not built yet: the scene holds no light sets.
void Scene::SetLightSet(i32 /*index*/) {}

LightSet* Scene::GetLightSet()
{
    return nullptr;
}

void Scene::SetBackNode(const char* const name)
{
    CopyBounded(backNodeName, name != nullptr ? name : "");
}

f32 Scene::TurnTo(const f32 pitch, const f32 yaw)
{
    // Stand-in for the timed turn: the view takes the direction at once.
    if (current != nullptr) {
        const f32 rotation[3] = {std::clamp(pitch, -kMaxTurnPitch, kMaxTurnPitch), yaw, 0.0f};
        current->SetRotation(rotation);
    }
    return 0.0f;
}

void Scene::PlayMusic()
{
    if (music == nullptr || music->sound->IsPlaying()) {
        return;
    }
    music->sound->Play(false);
    musicStart = ClockNow();
    musicNext = static_cast<i32>(music->sound->GetDuration() + static_cast<f32>(musicDelay));
}

void Scene::StopMusic()
{
    if (music == nullptr) {
        return;
    }
    music->sound->Resume();
    music->sound->Stop();
    musicStart = ClockNow();
    musicNext = musicDelay;
}

// The music and ambient fades are not built yet: the volumes stay as they are.
void Scene::FadeOutSounds() {}
void Scene::FadeInSounds() {}
void Scene::PauseMusic() {}
void Scene::ResumeMusic() {}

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

// The scene's save section is not built yet: it holds nothing, and a load enters the start node.
void Scene::SaveState(Stream& /*stream*/) const {}

void Scene::LoadState(Stream& /*stream*/)
{
    Enter(nullptr);
}

void Scene::StartSceneFade(const bool in)
{
    sceneFade = true;
    fadeIn = in;
    startTime = ClockNow();
}

void Scene::StartFade(const bool in, ICallback* const callback, void* const arg, const bool sound, const f32 seconds)
{
    CancelFadeCallback();
    fadeIn = in;
    fadeCallback = callback;
    fadeArg = arg;
    fadeSound = sound;
    fadeSeconds = seconds;
    scriptedFade = true;
    inputLocked = true;
    startTime = ClockNow();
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

void Scene::RenderFade()
{
    const bool scripted = scriptedFade;
    const f64 duration = scripted ? static_cast<f64>(fadeSeconds) : static_cast<f64>(kSceneFadeSeconds);
    const f64 elapsed = SecondsSince(startTime);
    f32 level = 0.0f;
    ICallback* notify = nullptr;
    void* notifyArg = nullptr;
    if (elapsed < duration) {
        level = static_cast<f32>(elapsed / duration);
        if (fadeIn) {
            level = 1.0f - level;
        }
    } else {
        inputLocked = false;
        level = fadeIn ? 0.0f : 1.0f;
        if (sceneFade) {
            sceneFade = false;
            if (!fadeIn) {
                SetCursorInput(false);
                fadeOutDone = true;
            }
        }
        if (scripted) {
            scriptedFade = false;
            notify = fadeCallback;
            notifyArg = fadeArg;
            fadeCallback = nullptr;
            fadeArg = nullptr;
        }
    }
    if ((!scripted || fadeSound) && g_soundManager != nullptr) {
        g_soundManager->ScaleVolumes(1.0f - level);
    }
    DrawFadeQuad(static_cast<u8>(std::clamp(level, 0.0f, 1.0f) * 255.0f));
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
    device.SetTransform(TransformKind::World, &identity);
    device.SetTransform(TransformKind::View, &identity);
    device.SetTransform(TransformKind::Projection, &fadeProjection);
    device.SetVertexFormat(VertexFormat::Position | VertexFormat::Diffuse);
    device.SetTexture(nullptr);
    device.DrawUP(static_cast<u32>(PrimitiveType::TriangleStrip), quad, 4);
}
