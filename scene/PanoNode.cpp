/*
 * Runs a panorama location from entry to unload. Enter loads the picture, enables the hotspots and
 * runs the entry commands; Update then finds what is under the pointer, handles dragging and
 * clicks, turns the view and runs the idle commands. The pointer target is shared through picked
 * and hovered, with a scene object taking precedence over a hotspot, and OnClick acts on whichever
 * was set last. Changes to rotation reach drawing and picking through RebuildCameras, which must
 * follow them.
 */
#include "scene/PanoNode.h"

#include "game/IGame.h"
#include "game/ItemTable.h"
#include "graphics/AnimatedImage.h"
#include "graphics/RenderDevice.h"
#include "gui/CursorManager.h"
#include "gui/GuiRoot.h"
#include "platform/InputDevice.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "scene/IScene.h"
#include "scene/SceneObject.h"
#include "scene/ScriptActionNode.h"
#include "scene/SceneScript.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <cstdlib>

namespace {

constexpr i32 kArrowCursor = 1;
constexpr f32 kViewport[4] = {0.0f, 0.0f, 800.0f, 600.0f};

Matrix4 ViewOrientation(const f32 pitch, const f32 yaw, const Vec3& position)
{
    Matrix4 turnX;
    turnX.SetRotationXYZ(Vec3(pitch, 0.0f, 0.0f));
    Matrix4 turnY;
    turnY.SetRotationXYZ(Vec3(0.0f, yaw, 0.0f));
    // Pitch stands before yaw, so with the row layout that PickDirection reads, the view tilts
    // first and then turns about the world's vertical axis, keeping the horizon level. The
    // position is set after the product so that it is not rotated.
    Matrix4 orientation = turnX * turnY;
    orientation.SetTranslation(position);
    return orientation;
}

// The first animated face of the layer, or null.
AnimatedImage* FirstAnimation(const PanoramaLayer& layer)
{
    for (i32 face = 0; face < kPanoramaFaceCount; ++face) {
        const PanoramaFace* const side = layer.Face(face);
        if (side != nullptr && side->IsAnimated()) {
            return side->Animation();
        }
    }
    return nullptr;
}

template <class Action>
void ForEachAnimation(const PanoramaLayer& layer, const Action& action)
{
    for (i32 face = 0; face < kPanoramaFaceCount; ++face) {
        const PanoramaFace* const side = layer.Face(face);
        // Layers may mix still, animated and absent faces, so the action is given only an
        // animation that exists.
        if (side != nullptr && side->IsAnimated() && side->Animation() != nullptr) {
            action(*side->Animation());
        }
    }
}

const Item* HeldItem()
{
    return g_itemTable != nullptr ? g_itemTable->HeldItem() : nullptr;
}

bool IsMouseOverGui()
{
    return g_guiRoot != nullptr && g_guiRoot->IsMouseOverGui();
}

f32 TransSpeed()
{
    // Without settings the speed is zero, so a drag still registers but does not turn the view.
    return g_settings != nullptr ? g_settings->transSpeed : 0.0f;
}

void SetPanoramaStates(RenderDevice& device)
{
    // The viewer is inside the cube, so culling is off, and without depth writes the panorama
    // cannot hide what is drawn later by depth.
    device.SetState(RenderState::CullMode, static_cast<u32>(CullMode::None));
    device.SetState(RenderState::ZWriteEnable, 0);
    device.SetState(RenderState::ZEnable, 0);
    device.SetState(RenderState::Lighting, 0);
}

}  // namespace

PanoNode::PanoNode()
{
    isPanorama = true;
    atmosphere = true;
    cameras.SetPerspective(kFieldOfView, 0.0f, 0.0f, kViewport);
    // Gives both cameras an orientation that matches the initial rotation, before any Enter.
    RebuildCameras();
}

PanoNode::~PanoNode()
{
    PanoNode::Unload();
}

bool PanoNode::Enter()
{
    // The game is told before loading, so it hears of the node even if the panorama then fails to
    // load.
    if (g_game != nullptr) {
        g_game->OnNodeEntered(Name());
    }
    char path[kPathFieldSize] = {};
    CopyBounded(path, Dir());
    const std::size_t used = std::strlen(path);
    // The file name is appended within the space left after the directory. No separator is added
    // between the two.
    CopyBounded(path + used, sizeof path - used, panoramaFile);
    if (!panorama.Load(path)) {
        return false;
    }
    if (rotateY != 0.0f) {
        // Only layer 0 is turned. Hotspot corners get their own turn in ParsePanoHotspot, so the
        // two angles have to agree for hotspots to lie on the picture.
        panorama.RotateLayer(rotateY, 0);
    }
    // The full id range takes in every hotspot. They start disabled, and this also undoes any
    // disabling from an earlier visit.
    SetHotspotsEnabled(std::numeric_limits<i32>::min(), std::numeric_limits<i32>::max(), true);
    // Input state is cleared so that a drag or hover from an earlier visit does not carry over.
    hovered = -1;
    dragging = false;
    pitchSpeed = 0.0f;
    yawSpeed = 0.0f;
    frameTimer.Start();
    RebuildCameras();
    narrations.Reset();
    sfx.Start();
    sfx.UpdateDirection(rotation[1]);
    if (Script() != nullptr) {
        Script()->OnEnter();
    }
    // The entry commands run last, so they find the panorama loaded, and hotspots they disable are
    // not enabled again by the step above.
    RunCommands(&entry);
    return true;
}

void PanoNode::Leave()
{
    if (Script() != nullptr) {
        Script()->OnLeave();
    }
    RunCommands(&leave);
}

void PanoNode::Unload()
{
    // Hotspots, actions and command lists are kept, so the node can be entered again; only the
    // panorama, the pointer state and the sounds are dropped.
    panorama.Clear();
    hovered = -1;
    picked = nullptr;
    dragging = false;
    sfx.StopAll();
}

void PanoNode::Update()
{
    // A release is judged where the button came up, not where the pointer went since.
    const PointerFrame pointer = ReadPointer(g_inputDevice, dragging);
    // PickObject has already set the image of a carried item, so the hotspot cursor is skipped.
    // Clearing hovered keeps an older hotspot from counting as the target.
    if (PickObject(pointer.x, pointer.y)) {
        hovered = -1;
    } else {
        PickHotspot(pointer.x, pointer.y);
        UpdateCursor(HeldItem());
    }
    // This follows picking because a release may call OnClick, which uses the target just found.
    UpdateDrag(pointer);
    if (frameTimer.Tick()) {
        Advance(frameTimer.Delta());
    }
    sfx.UpdateDirection(rotation[1]);
    narrations.Update();
    if (Script() != nullptr) {
        Script()->OnUpdate();
    }
    RunCommands(&idle);
}

void PanoNode::UpdateCursor(const Item* const held) const
{
    if (hovered < 0) {
        if (held != nullptr) {
            ShowCarriedImage(&held->cursorImage);
        } else {
            SetCursorShape(kArrowCursor);
        }
        return;
    }
    const PanoHotspot& hotspot = hotspots[static_cast<std::size_t>(hovered)];
    // The action is looked up only with an item in hand, so null below means either an empty hand
    // or a hotspot without an action; both show the hotspot's own cursor.
    const NodeAction* const action = held != nullptr ? FindAction(hotspot.id) : nullptr;
    if (action == nullptr) {
        SetCursorShape(hotspot.cursor);
        return;
    }
    // The highlighted image tells the player that this action has a use test for the carried item.
    ShowCarriedImage(HasUseTest(held->name, &action->list) ? &held->cursorHighlight : &held->cursorImage);
}

void PanoNode::UpdateDrag(const PointerFrame& pointer)
{
    const i32 x = pointer.x;
    const i32 y = pointer.y;
    if (pointer.down && dragging) {
        // The distance from the press sets a speed, not an angle, so the view keeps turning while
        // the pointer is held still. With TransSpeed at 0.01, 100 pixels to the right give a yaw
        // speed of 1, or 0.5 radians in half a second.
        yawSpeed = static_cast<f32>(x - pressX) * TransSpeed();
        pitchSpeed = static_cast<f32>(y - pressY) * TransSpeed();
    } else if (pointer.down) {
        // No drag begins while the pointer is over the GUI, and since a release acts only after a
        // drag, a click made there does not reach the scene.
        if (!IsMouseOverGui()) {
            dragging = true;
            pressX = pointer.points.downX;
            pressY = pointer.points.downY;
        }
    } else if (dragging) {
        // The drag is ended and the turning stopped before OnClick, so commands run by the click
        // see a view at rest.
        dragging = false;
        yawSpeed = 0.0f;
        pitchSpeed = 0.0f;
        // Both distances must be under the limit: a move of 4 by 4 pixels is a click, while 5 by 0
        // is only a drag.
        if (std::abs(pressX - x) < kClickDistance && std::abs(pressY - y) < kClickDistance) {
            OnClick();
        }
    }
}

void PanoNode::Advance(const f32 seconds)
{
    rotation[1] += seconds * yawSpeed;
    // Yaw may grow without bound, but pitch is held to its limits: with the default maximum, 0.6
    // plus half a second at speed 1 gives 0.698, not 1.1.
    rotation[0] = std::clamp(rotation[0] + seconds * pitchSpeed, minPitch, maxPitch);
    RebuildCameras();
}

void PanoNode::RebuildCameras()
{
    // Each camera keeps its own position and takes only the shared pitch and yaw; rotation[2] is
    // not used.
    cameras.scene.SetWorld(ViewOrientation(rotation[0], rotation[1], cameras.scene.Position()));
    cameras.panorama.SetWorld(ViewOrientation(rotation[0], rotation[1], cameras.panorama.Position()));
}

bool PanoNode::PickHotspot(const i32 x, const i32 y)
{
    return HitTestHotspots(PickDirection(cameras.panorama, x, y));
}

bool PanoNode::HitTestHotspots(const Vec3& direction)
{
    // Where enabled hotspots overlap, the earliest in the list wins. A miss resets hovered, so the
    // result always belongs to the latest direction.
    for (std::size_t i = 0; i < hotspots.size(); ++i) {
        if (hotspots[i].enabled && HotspotContains(hotspots[i], direction)) {
            hovered = static_cast<i32>(i);
            return true;
        }
    }
    hovered = -1;
    return false;
}

bool PanoNode::PickObject(const i32 x, const i32 y)
{
    picked = nullptr;
    // A hit without a record counts as no hit, and picked is cleared so that OnClick cannot act on
    // it.
    if (Scene() == nullptr || !Scene()->Pick(x, y, &picked) || picked == nullptr) {
        picked = nullptr;
        return false;
    }
    // With an empty hand the cursor is left as it is; with an item, the highlight shows that it
    // combines with this object.
    if (const Item* const held = HeldItem(); held != nullptr) {
        ShowCarriedImage(HasCombineWithObject(held->name, picked->name) ? &held->cursorHighlight : &held->cursorImage);
    }
    return true;
}

void PanoNode::OnClick()
{
    if (picked != nullptr) {
        const Item* const held = HeldItem();
        ClickObject(picked->name, held != nullptr ? held->name : nullptr);
        return;
    }
    if (hovered < 0) {
        return;
    }
    const NodeAction* const action = FindAction(hotspots[static_cast<std::size_t>(hovered)].id);
    if (action == nullptr) {
        return;
    }
    // A carried item runs only its use test from the action's list; the list itself runs only with
    // an empty hand.
    const Item* const held = HeldItem();
    if (held != nullptr) {
        RunUseTest(held->name, &action->list);
    } else {
        RunCommands(&action->list);
    }
}

const NodeAction* PanoNode::FindAction(const i32 id) const
{
    const auto found = std::find_if(actions.begin(), actions.end(),
                                    [id](const NodeAction& action) { return action.id == id; });
    return found != actions.end() ? &*found : nullptr;
}

void PanoNode::ClickHotspot(const i32 id)
{
    for (std::size_t i = 0; i < hotspots.size(); ++i) {
        // OnClick reads the target from hovered, so it is set first. The enabled flag is not
        // checked, and the loop goes on, so hotspots sharing the id are each clicked.
        if (hotspots[i].id == id) {
            hovered = static_cast<i32>(i);
            OnClick();
        }
    }
}

void PanoNode::Render()
{
    if (g_renderDevice == nullptr) {
        return;
    }
    // shiftAxis turns only the drawn picture. The saved orientation is put back afterwards, so
    // picking keeps using the plain rotation.
    const Matrix4 saved = cameras.panorama.World();
    cameras.panorama.SetWorld(ViewOrientation(rotation[0], rotation[1] + shiftAxis, cameras.panorama.Position()));
    ApplyPanoramaView();
    panorama.Render(cameras);
    cameras.panorama.SetWorld(saved);
    // Applied again so that the frustums and the device's transforms match the restored camera for
    // whatever is drawn next.
    ApplyPanoramaView();
}

void PanoNode::ApplyPanoramaView()
{
    // The device is used without a check, so callers must have made sure that it exists, as Render
    // does.
    RenderDevice& device = *g_renderDevice;
    cameras.scene.RefreshFrustum();
    cameras.panorama.RefreshFrustum();
    SetPanoramaStates(device);
    const Matrix4 identity;
    const Matrix4 view = cameras.panorama.View();
    device.SetTransform(TransformKind::Projection, &cameras.panorama.Projection());
    device.SetTransform(TransformKind::World, &identity);
    device.SetTransform(TransformKind::View, &view);
}

void PanoNode::SetRotation(const f32* const value)
{
    // The value must point to three floats. Pitch is not clamped here, but the next Advance brings
    // it within the limits.
    std::copy_n(value, 3, rotation);
    RebuildCameras();
}

void PanoNode::ExecuteAction(const ScriptAction& action)
{
    // Only play actions have an effect here; other kinds are ignored.
    if (const PlayAction* const play = RecordIf<PlayAction>(action)) {
        StartLayer(play->anim, play->loop);
    }
}

void PanoNode::SetLayerActive(const char* const name, const bool on)
{
    // Changes visibility alone; unlike PlayLayer and StopLayer, it neither starts nor stops the
    // animations.
    panorama.SetLayerVisible(panorama.FindLayer(name), on);
}

void PanoNode::PlayLayer(const char* const name, const bool loop)
{
    StartLayer(name, loop);
}

i32 PanoNode::StartLayer(const char* const name, const bool loop)
{
    const i32 layer = panorama.FindLayer(name);
    if (layer < 0) {
        return -1;
    }
    panorama.SetLayerVisible(layer, true);
    ForEachAnimation(panorama.Layer(layer), [loop](AnimatedImage& animation) { animation.Play(loop); });
    return layer;
}

void PanoNode::StopLayer(const char* const name)
{
    const i32 layer = panorama.FindLayer(name);
    if (layer < 0) {
        return;
    }
    ForEachAnimation(panorama.Layer(layer), [](AnimatedImage& animation) { animation.Stop(); });
    panorama.SetLayerVisible(layer, false);
}

bool PanoNode::IsLayerPlaying(const i32 layer) const
{
    if (layer < 0 || layer >= panorama.LayerCount()) {
        return false;
    }
    // The first animated face speaks for the whole layer, since StartLayer and StopLayer treat its
    // animations together. A layer of still faces is never playing.
    const AnimatedImage* const animation = FirstAnimation(panorama.Layer(layer));
    return animation != nullptr && animation->IsPlaying();
}

void PanoNode::SetHotspotCursor(const i32 id, const i32 cursor)
{
    for (PanoHotspot& hotspot : hotspots) {
        if (hotspot.id == id) {
            hotspot.cursor = cursor;
        }
    }
}

void PanoNode::DisableHotspots(const i32 from, const i32 to)
{
    SetHotspotsEnabled(from, to, false);
}

void PanoNode::EnableHotspots(const i32 from, const i32 to)
{
    SetHotspotsEnabled(from, to, true);
}

void PanoNode::SetHotspotsEnabled(const i32 from, const i32 to, const bool on)
{
    for (PanoHotspot& hotspot : hotspots) {
        // Both ends are included: 3 to 5 changes ids 3, 4 and 5, and a range with from above to
        // changes nothing. The hovered index stays as it is until the next pick.
        if (hotspot.id >= from && hotspot.id <= to) {
            hotspot.enabled = on;
        }
    }
}

void PanoNode::GetHoveredHotspotCenter(Vec3* const out) const
{
    if (out == nullptr) {
        return;
    }
    if (hovered >= 0) {
        *out = HotspotCenter(hotspots[static_cast<std::size_t>(hovered)]);
        return;
    }
    // With no hotspot hovered, the answer is a point ten units straight ahead of the panorama
    // camera, so a caller still gets a place in view.
    const Vec4 ahead = cameras.panorama.World().Transform(Vec3(0.0f, 0.0f, 10.0f));
    *out = Vec3(ahead.x, ahead.y, ahead.z);
}
