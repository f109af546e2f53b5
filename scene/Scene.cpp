/*
 * Runs a location while it is shown: entering nodes, keeping music and ambient sound going, and
 * drawing. Enter makes a node current and switches the ambient sound. Frame then updates sounds
 * and animations, and either updates and draws the current node or, while target is set, advances
 * the walk instead. Render draws one node in layers, for the frame and for the thumbnail alike.
 * The scene owns its nodes; current only points at one of them, so it is cleared before they go.
 */
#include "scene/Scene.h"

#include "audio/Sound.h"
#include "audio/SoundManager.h"
#include "compat/win32/Win32Stderr.h"
#include "game/IGame.h"
#include "graphics/Camera.h"
#include "graphics/RenderDevice.h"
#include "graphics/Texture.h"
#include "platform/Text.h"
#include "scene/SceneClock.h"
#include "scene/SceneNode.h"
#include "scene/TimedCallbackList.h"
#include "scene/fx/SnowEmitter.h"

namespace {

constexpr f32 kFullViewport[4] = {0.0f, 0.0f, 800.0f, 600.0f};
// 150 x 112 keeps the shape of the full view (800 : 600 is 150 : 112.5). Of its 112 rows the
// thumbnail keeps 75 from row 18, that is rows 18 to 92, about the middle.
constexpr f32 kThumbnailViewport[4] = {0.0f, 0.0f, 150.0f, 112.0f};
constexpr i32 kThumbnailTop = 18;
constexpr i32 kThumbnailWidth = 150;
constexpr i32 kThumbnailHeight = 75;

}  // namespace

Scene::Scene(IGame* const owner)
    : game(owner)
{
    startTime = EngineClockNow();
    musicStart = startTime;
    soundFadeStart = startTime;
}

Scene::~Scene()
{
    // The teardown order matters: the current node leaves first, then sound completions and timed
    // callbacks are run while the node still exists and is loaded, and only then is it unloaded.
    CancelFadeCallback();
    if (current != nullptr) {
        current->Leave();
        if (g_soundManager != nullptr) {
            g_soundManager->PollCompletions();
        }
        if (g_timedCallbacks != nullptr) {
            g_timedCallbacks->Update();
        }
        current->Unload();
        current = nullptr;
    }
    if (captureTexture != nullptr) {
        captureTexture->Release();
        captureTexture = nullptr;
    }
    DiscardNode(std::move(subView));
    script.reset();
    objects.clear();
    if (g_soundManager != nullptr) {
        g_soundManager->ReleaseSlot(music);
        g_soundManager->ReleaseSlot(ambient);
        g_soundManager->ReleaseSlot(oldAmbient);
    }
    for (std::unique_ptr<SceneNode>& node : nodes) {
        DiscardNode(std::move(node));
    }
    nodes.clear();
    if (g_soundManager != nullptr) {
        for (SoundSlot* step : stepSounds) {
            g_soundManager->ReleaseSlot(step);
        }
    }
    entry.Destroy();
}

// Takes ownership. An idle node is destroyed when the parameter goes out of scope. A running one
// is handed to DeleteLater and can outlive the scene, so its pointers to the scene and the scene's
// functions are cut first.
void Scene::DiscardNode(std::unique_ptr<SceneNode> node)
{
    if (node == nullptr) {
        return;
    }
    if (node->IsRunning()) {
        node->SetScene(nullptr);
        node->SetSceneFunctions(nullptr);
        SceneNode::DeleteLater(node.release());
    }
}

void Scene::SetSceneKey(const char* const key)
{
    CopyBounded(sceneKey, key != nullptr ? key : "");
}

SceneNode* Scene::FindNode(const char* const name) const
{
    if (name == nullptr) {
        return nullptr;
    }
    for (const std::unique_ptr<SceneNode>& node : nodes) {
        if (EqualsNoCase(node->Name(), name)) {
            return node.get();
        }
    }
    return nullptr;
}

bool Scene::Enter(const char* const nodeName)
{
    SceneNode* node = nodeName != nullptr && nodeName[0] != '\0' ? FindNode(nodeName) : nullptr;
    if (node == nullptr) {
        if (nodeName != nullptr && nodeName[0] != '\0') {
            SayOnStderr("caldrevin: scene: no node \"%s\" in %s; entering the start node\n", nodeName, sceneDir);
        }
        node = FindNode(startNodeName);
    }
    if (node == nullptr) {
        SayOnStderr("caldrevin: scene: %s has no start node \"%s\"\n", sceneDir, startNodeName);
        return false;
    }
    // Drops a walk in progress; otherwise Frame would go on with the transition instead of the
    // node entered here.
    target = nullptr;
    // Set before the node's own Enter runs, and it stays set when that fails; the ambient sound
    // and the music clock are then left as they were.
    current = node;
    if (!current->Enter()) {
        return false;
    }
    SwitchAmbient(current->GetAmbient());
    musicStart = EngineClockNow();
    if (game != nullptr) {
        game->SetVariable("jump_map", 0);
    }
    return true;
}

const char* Scene::AmbientFile(const i32 id) const
{
    if (id < 0 || id >= kSoundIdCount || ambientFiles[static_cast<std::size_t>(id)].empty()) {
        return nullptr;
    }
    return ambientFiles[static_cast<std::size_t>(id)].c_str();
}

SoundSlot* Scene::StepSound(const i32 id) const
{
    return id >= 0 && id < kSoundIdCount ? stepSounds[static_cast<std::size_t>(id)] : nullptr;
}

void Scene::SwitchAmbient(const i32 id)
{
    // An id without a file, such as -1, keeps the present ambient sound playing, as does the id
    // already in use.
    const char* const file = AmbientFile(id);
    if (id == ambientId || file == nullptr || g_soundManager == nullptr) {
        return;
    }
    g_soundManager->ReleaseSlot(ambient);
    ambient = OpenSceneSound(file, kSoundNoise, true);
    if (ambient == nullptr) {
        // With no id recorded, a later switch to the same id tries to open the file again.
        ambientId = -1;
        return;
    }
    ambient->sound->Play(true);
    // Under a movie the new sound is started and then held paused, once it is really playing.
    if (game != nullptr && game->IsMoviePlaying()) {
        WaitUntilPlaying(*ambient->sound);
        ambient->sound->Pause();
    }
    ambientId = id;
}

void Scene::RepeatMusic()
{
    if (music == nullptr || musicPaused) {
        return;
    }
    // The wait runs from the last start: with a sound of 60.7 s and a delay of 10, musicNext is
    // 70.7 cut to 70 seconds.
    const bool due = EngineSecondsSince(musicStart) >= static_cast<f64>(musicNext);
    if ((due || musicAwaitsEnd) && music->sound->IsPlaying()) {
        // Its length was a guess short of its end: the delay counts from the end itself.
        musicAwaitsEnd = true;
        // Moved up on each frame that the sound still plays, which makes due false; musicAwaitsEnd
        // is what leads back here until the sound stops. After that the full musicDelay has to
        // pass.
        musicStart = EngineClockNow();
        musicNext = musicDelay;
        return;
    }
    musicAwaitsEnd = false;
    if (!due) {
        return;
    }
    music->sound->Play(false);
    musicStart = EngineClockNow();
    musicNext = static_cast<i32>(music->sound->GetDuration() + static_cast<f32>(musicDelay));
}

void Scene::Frame()
{
    RepeatMusic();
    if (soundFadeMode != 0) {
        UpdateSoundFade();
    }
    if (musicPauseMode != 0) {
        UpdateMusicPause();
    }
    RestartObjectLoops();
    AnimateEffects();
    if (target == nullptr) {
        if (!sceneFade && script != nullptr) {
            script->OnUpdate();
        }
        // A scene fade holds the script in any case, but the node goes on updating when
        // fadeKeepsInput is set. An input lock stops the node and not the script.
        if ((!sceneFade || fadeKeepsInput) && !inputLocked && current != nullptr) {
            current->Update();
        }
        if (turning) {
            UpdateTurn();
        }
        Render(current, false);
    } else {
        UpdateTransition();
    }
    // Snow comes after the view or the walk, and the fade comes last so that it darkens the snow
    // as well. A held black needs RenderFade on each frame, even with no fade running.
    DrawSnow();
    if (sceneFade || scriptedFade || scriptedBlackHeld) {
        RenderFade();
    }
}

// Without a camera or a render device the node still draws itself and its overlay, but objects,
// effects and warps are skipped. The preparation must come before node->Render, since old cover
// marks are cleared and new ones made there, and effects run their passes.
void Scene::Render(SceneNode* const node, const bool capture)
{
    if (node == nullptr) {
        return;
    }
    Camera* const camera = node->GetCamera();
    const bool placed = camera != nullptr && g_renderDevice != nullptr;
    if (placed) {
        camera->RefreshFrustum();
        SetViewTransforms(*camera);
        if (geometry != nullptr) {
            geometry->ClearMarks();
        }
        PrepareEffects(*node, *camera, capture);
        CullObjects(*camera, capture);
        MarkEffectCovers(*camera, capture);
    }
    node->Render();
    if (placed && !objects.empty()) {
        // Set again because the passes and the node's own drawing came in between and may have
        // left other transforms.
        SetViewTransforms(*camera);
        ApplyFog(true);
        RenderObjects(*camera, capture);
        ApplyFog(false);
    }
    if (placed && !effects.empty()) {
        DrawEffects(*camera, capture);
    }
    if (placed && !warps.empty()) {
        RenderWarps(*node, *camera, capture);
    }
    node->RenderOverlay();
}

// Uses g_renderDevice without a test; Render calls it only after checking the device.
void Scene::SetViewTransforms(const Camera& camera) const
{
    const Matrix4 view = camera.View();
    const Matrix4 identity;
    g_renderDevice->SetTransform(TransformKind::Projection, &camera.Projection());
    g_renderDevice->SetTransform(TransformKind::World, &identity);
    g_renderDevice->SetTransform(TransformKind::View, &view);
}

void Scene::RenderThumbnail(Bitmap* const out)
{
    if (g_renderDevice == nullptr || out == nullptr) {
        return;
    }
    g_renderDevice->SetViewport(kThumbnailViewport);
    // This overwrites the top-left corner of the back buffer, so a frame shown afterwards has to
    // be drawn anew. The full viewport is put back before the pixels are read.
    Render(current, false);
    g_renderDevice->SetViewport(kFullViewport);
    g_renderDevice->ReadBackBuffer(0, kThumbnailTop, kThumbnailWidth, kThumbnailHeight, out);
}
