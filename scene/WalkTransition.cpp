/*
 * Moves the scene from its current node to a target as a small state machine, stepped once a
 * frame. A panorama may first turn toward the hovered hotspot; then the target is entered and the
 * two views are cross-faded, the old one drawn into a texture that is laid over the new one with
 * falling alpha. The nodes are swapped at the end, before the old one is left and unloaded. The
 * turn and the cross-fade share startTime, so each sets it anew when it begins.
 */
#include "scene/Scene.h"

#include "audio/Sound.h"
#include "audio/SoundManager.h"
#include "compat/win32/Win32Stderr.h"
#include "game/IGame.h"
#include "graphics/RenderDevice.h"
#include "graphics/Vector.h"
#include "gui/CursorManager.h"
#include "platform/Text.h"
#include "scene/SceneClock.h"
#include "scene/SceneNode.h"

namespace {

// The order matters: from kFirstCrossFadeFrame on the target has been entered, which SettleWalk
// tests with a comparison.
enum WalkState : i32 {
    kDecideTurn = 0,
    kTurning = 1,
    kEnterTarget = 2,
    kFirstCrossFadeFrame = 3,
    kCrossFading = 4,
};

// The new view starts 15 degrees wider (or narrower) and the old one narrows by as much.
constexpr f32 kWalkZoom = 0.2617994f;
constexpr i32 kArrowCursor = 1;
constexpr f32 kFullViewport[4] = {0.0f, 0.0f, 800.0f, 600.0f};

// The field order must match the vertex format DrawCrossFade sets: position, diffuse colour, one
// pair of texture coordinates.
struct CrossFadeVertex {
    f32 x;
    f32 y;
    f32 z;
    u32 colour;
    f32 u;
    f32 v;
};

void SetCursorInput(const bool on)
{
    if (g_cursorManager != nullptr) {
        g_cursorManager->SetInputEnabled(on);
    }
}

void SetAlphaBlend(const bool on)
{
    if (g_renderDevice == nullptr) {
        return;
    }
    g_renderDevice->SetState(RenderState::AlphaBlendEnable, on ? 1 : 0);
    if (on) {
        g_renderDevice->SetBlend(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
    }
}

}  // namespace

bool Scene::GoToNode(const char* const name)
{
    SceneNode* const node = FindNode(name);
    if (node != nullptr && (node == current || node == target)) {
        return true;
    }
    // Settled before the back name is taken, because finishing a cross-fade changes current: asked
    // for C while fading from A to B, the scene records B as the node to go back to.
    SettleWalk();
    if (current != nullptr) {
        CopyBounded(backNodeName, current->Name());
    }
    if (node == nullptr) {
        SayOnStderr("caldrevin: scene: no node \"%s\" to walk to in %s\n", name != nullptr ? name : "", sceneDir);
        return false;
    }
    target = node;
    transitionState = kDecideTurn;
    turning = false;
    if (game != nullptr) {
        game->OnGoToNode();
    }
    return true;
}

void Scene::SettleWalk()
{
    if (target == nullptr) {
        return;
    }
    if (transitionState >= kFirstCrossFadeFrame) {
        // The walk has entered its target already: it ends now.
        CompleteWalk();
        return;
    }
    // The target has not been entered yet, so forgetting it is enough; the turn may have switched
    // cursor input off.
    target = nullptr;
    SetCursorInput(true);
}

// Needs a target. One call can pass through several states: without a turn, the decision, the
// entry and the first cross-fade frame share a frame. A false answer ends the call, either because
// the turn goes on or because the walk was abandoned or replaced.
void Scene::UpdateTransition()
{
    if (transitionState == kDecideTurn) {
        DecideWalkTurn();
    }
    if (transitionState == kTurning && !UpdateWalkTurn()) {
        return;
    }
    if (transitionState == kEnterTarget && !EnterWalkTarget()) {
        return;
    }
    UpdateCrossFade();
}

void Scene::DecideWalkTurn()
{
    // A cleared autoTurn suppresses the turn for one walk only, since this branch sets it again.
    if (current == nullptr || !current->IsPanorama() || !current->IsOverHotspot() || !autoTurn) {
        transitionState = kEnterTarget;
        autoTurn = true;
        return;
    }
    const f32* const rotation = current->GetRotation();
    Vec3 centre;
    current->GetHoveredHotspotCenter(&centre);
    // The view levels out to pitch 0 as it turns. For a hotspot straight above or below, the
    // present yaw is the fallback, so only the pitch moves.
    turn.Begin(rotation[0], rotation[1], 0.0f, YawToward(centre.x, centre.y, centre.z, rotation[1]));
    startTime = EngineClockNow();
    SetCursorInput(false);
    transitionState = kTurning;
}

bool Scene::UpdateWalkTurn()
{
    const f64 elapsed = EngineSecondsSince(startTime);
    f32 rotation[3];
    turn.RotationAt(elapsed, rotation);
    current->SetRotation(rotation);
    if (!turn.IsOverAt(elapsed)) {
        Render(current, false);
        return false;
    }
    // The last step sets the final rotation but draws nothing, as UpdateTransition goes on to
    // enter the target in the same call.
    transitionState = kEnterTarget;
    return true;
}

bool Scene::EnterWalkTarget()
{
    RefreshObjectVisibility(true);
    RefreshEffectVisibility(true);
    const SceneClockHold hold;
    // Enter can start another walk and so change target; the local copy still names the node being
    // entered.
    SceneNode* const next = target;
    if (!next->Enter()) {
        SayOnStderr("caldrevin: scene: node \"%s\" does not enter; the walk is abandoned\n", next->Name());
        RestoreObjectVisibility();
        RestoreEffectVisibility();
        SetCursorInput(true);
        SetCursorShape(kArrowCursor);
        // If the failed entry has asked for another walk, that walk's target must stay.
        if (target == next) {
            target = nullptr;
        }
        return false;
    }
    if (target != next) {
        // The node's entry asked for another walk, which takes over.
        return false;
    }
    if (current != nullptr) {
        next->SetRotation(current->GetRotation());
    }
    StartAmbientCrossFade(next->GetAmbient());
    SetAlphaBlend(true);
    startTime = EngineClockNow();
    transitionState = kFirstCrossFadeFrame;
    const bool fromPanorama = current != nullptr && current->IsPanorama();
    // Between two nodes that are not panoramas no step is heard, so it is marked as played from
    // the start.
    stepPlayed = !fromPanorama && !next->IsPanorama();
    return true;
}

void Scene::StartAmbientCrossFade(const i32 id)
{
    if (id == ambientId || AmbientFile(id) == nullptr || g_soundManager == nullptr) {
        return;
    }
    // The pointer to this slot is overwritten next, so the slot is given back first. The present
    // ambient then becomes the old one at full volume, and the new one starts silent.
    g_soundManager->ReleaseSlot(oldAmbient);
    oldAmbient = ambient;
    ambient = nullptr;
    SwitchAmbient(id);
    g_soundManager->SetSlotVolume(0.0f, ambient, kSoundNoise);
    g_soundManager->SetSlotVolume(1.0f, oldAmbient, kSoundNoise);
}

void Scene::UpdateCrossFade()
{
    f64 elapsed = 0.0;
    if (transitionState == kFirstCrossFadeFrame) {
        // The cross-fade's clock starts after the enter, which may have been slow.
        startTime = EngineClockNow();
        transitionState = kCrossFading;
    } else {
        elapsed = EngineSecondsSince(startTime);
    }
    // Comes before the end test, so that a cross-fade of zero length still gets its step sound.
    PlayStepSound(elapsed);
    // A step time of 0 ends the cross-fade at once.
    if (crossFadeTime > 0.0f && elapsed <= static_cast<f64>(crossFadeTime)) {
        DrawCrossFadeFrame(static_cast<f32>(elapsed / static_cast<f64>(crossFadeTime)));
        return;
    }
    CompleteWalk();
    if (!inputLocked && current != nullptr) {
        current->Update();
    }
    Render(current, false);
}

void Scene::PlayStepSound(const f64 elapsed)
{
    if (stepPlayed || target == nullptr) {
        return;
    }
    // Walking into a panorama uses the step of the node being left; otherwise the target's own
    // step is used.
    const i32 id = target->IsPanorama() ? (current != nullptr ? current->GetStepSound() : -1) : target->GetStepSound();
    SoundSlot* const step = StepSound(id);
    if (step == nullptr || step->sound == nullptr) {
        return;
    }
    // With a 1 s cross-fade, a 0.4 s step starts once 0.6 s have passed.
    if (StepSoundDue(step->sound->GetDuration(), crossFadeTime, elapsed)) {
        step->sound->Play(false);
        stepPlayed = true;
    }
}

void Scene::DrawCrossFadeFrame(const f32 t)
{
    const bool fromPanorama = current != nullptr && current->IsPanorama();
    if (fromPanorama) {
        current->SetZoom(t * kWalkZoom);
    }
    if (g_renderDevice != nullptr) {
        const f32 side = static_cast<f32>(captureSize);
        // The old view is drawn small into a square of the back buffer and copied to the texture;
        // the new view is then drawn over it at full size. Without the depth clear, depths left by
        // the old view could hide parts of the new one.
        const f32 captureViewport[4] = {0.0f, 0.0f, side, side};
        g_renderDevice->SetViewport(captureViewport);
        Render(current, true);
        g_renderDevice->CopyBackBuffer(0, 0, captureSize, captureSize, captureTexture);
        g_renderDevice->SetViewport(kFullViewport);
        g_renderDevice->ClearDepth(1.0f);
    }
    // At t = 0.25, coming from a panorama, the old view has a zoom of 0.065 and the new one
    // -0.196, which shrinks to 0 at t = 1.
    target->SetZoom(fromPanorama ? -(1.0f - t) * kWalkZoom : (1.0f - t) * kWalkZoom);
    Render(target, false);
    SetAlphaBlend(true);
    // The overlay is the old view, so its alpha falls: 255 at t = 0, 192 at t = 0.25.
    DrawCrossFade(static_cast<u8>(255 - static_cast<i32>(t * 255.0f)));
    BlendAmbients(t);
}

void Scene::DrawCrossFade(const u8 alpha) const
{
    if (g_renderDevice == nullptr) {
        return;
    }
    RenderDevice& device = *g_renderDevice;
    const u32 colour = device.MakeColor(255, 255, 255, alpha);
    const CrossFadeVertex quad[4] = {
        {0.0f, 0.0f, 0.0f, colour, 0.0f, 0.0f},
        {800.0f, 0.0f, 0.0f, colour, 1.0f, 0.0f},
        {0.0f, 600.0f, 0.0f, colour, 0.0f, 1.0f},
        {800.0f, 600.0f, 0.0f, colour, 1.0f, 1.0f},
    };
    // Identity world and view matrices leave the corner coordinates to fadeProjection alone, and
    // with depth test and writes off the quad covers whatever the target has drawn.
    const Matrix4 identity;
    device.SetState(RenderState::Lighting, 0);
    device.SetState(RenderState::ZWriteEnable, 0);
    device.SetState(RenderState::ZEnable, 0);
    device.SetTransform(TransformKind::World, &identity);
    device.SetTransform(TransformKind::View, &identity);
    device.SetTransform(TransformKind::Projection, &fadeProjection);
    device.SetVertexFormat(VertexFormat::Position | VertexFormat::Diffuse | VertexFormat::TexCoord1);
    device.SetTexture(captureTexture);
    device.SetTextureMode(TextureModeKind::Filter, static_cast<u32>(TextureFilter::Trilinear));
    device.SetTextureMode(TextureModeKind::Address, static_cast<u32>(TextureAddress::Clamp));
    device.DrawUP(static_cast<u32>(PrimitiveType::TriangleStrip), quad, 4);
}

void Scene::BlendAmbients(const f32 t) const
{
    if (oldAmbient == nullptr || g_soundManager == nullptr) {
        return;
    }
    // The new ambient rises during the first half and the old one falls during the second: at t =
    // 0.25 the new is at 0.5, at t = 0.75 the old is at 0.5.
    if (t < 0.5f) {
        g_soundManager->SetSlotVolume(2.0f * t, ambient, kSoundNoise);
    } else {
        g_soundManager->SetSlotVolume(2.0f - 2.0f * t, oldAmbient, kSoundNoise);
    }
}

void Scene::CompleteWalk()
{
    SceneNode* const old = current;
    current = target;
    target = nullptr;
    current->SetZoom(0.0f);
    if (g_soundManager != nullptr) {
        // Frames rarely land exactly on the halfway point, and SettleWalk can end a walk early, so
        // the new ambient is brought to full volume here.
        g_soundManager->SetSlotVolume(1.0f, ambient, kSoundNoise);
        g_soundManager->ReleaseSlot(oldAmbient);
    }
    oldAmbient = nullptr;
    SetAlphaBlend(false);
    SetCursorInput(true);
    // The old node is left once the target is current, so that a walk or jump its leave list
    // asks for starts from the new node.
    if (old != nullptr) {
        old->Leave();
        old->Unload();
    }
}

bool Scene::CrossFadeShare(f32& t) const
{
    // The first cross-fade frame is refused as well, because UpdateCrossFade has yet to restart
    // startTime. When the answer is false, t is left untouched.
    if (target == nullptr || transitionState != kCrossFading || !(crossFadeTime > 0.0f)) {
        return false;
    }
    const f64 share = EngineSecondsSince(startTime) / static_cast<f64>(crossFadeTime);
    // Time can run past the end before the next update completes the walk, hence the cap at 1.
    t = share > 1.0 ? 1.0f : static_cast<f32>(share);
    return true;
}
