/*
 * Runs a node with a fixed view: it loads the parts from XML, follows the pointer and answers
 * clicks with commands. Load hands each child element to LoadElement; Enter and Leave run the
 * entry and leave blocks, and Unload hides the page and gives up the sounds. In each Update the
 * cursor step stores what lies under the pointer in picked or hovered, and the button step acts on
 * it. A hotspot and a page control reach their action through the same id lookup.
 */
#include "scene/StandNode.h"

#include "game/IGame.h"
#include "game/ItemTable.h"
#include "graphics/Quaternion.h"
#include "graphics/RenderDevice.h"
#include "gui/CursorManager.h"
#include "gui/GuiRoot.h"
#include "gui/GuiScreen.h"
#include "platform/InputDevice.h"
#include "platform/Text.h"
#include "platform/Xml.h"
#include "scene/IScene.h"
#include "scene/SceneObject.h"
#include "scene/SceneScript.h"
#include "scene/ScriptParser.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

namespace {

constexpr i32 kLeftButton = 1;
constexpr i32 kPlainCursor = 1;
constexpr u32 kSpace = 32;
constexpr f32 kNear = 0.5f;
constexpr f32 kFar = 20000.0f;
constexpr f32 kViewport[4] = {0.0f, 0.0f, static_cast<f32>(kGuiScreenWidth), static_cast<f32>(kGuiScreenHeight)};

// Null stands both for a missing item table and for an empty hand, so callers need one test only.
Item* HeldItem()
{
    return g_itemTable != nullptr ? g_itemTable->HeldItem() : nullptr;
}

void ApplyGuiState()
{
    if (g_guiRoot != nullptr) {
        g_guiRoot->Apply();
    }
}

void SetTrilinearFilter()
{
    if (g_renderDevice != nullptr) {
        g_renderDevice->SetTextureMode(TextureModeKind::Filter, static_cast<u32>(TextureFilter::Trilinear));
    }
}

bool IsMouseOverManagerGui()
{
    return g_guiRoot != nullptr && g_guiRoot->IsMouseOverGui();
}

bool IsTrue(const char* const text)
{
    return text != nullptr && EqualsNoCase(text, "true");
}

}  // namespace

StandNode::StandNode()
{
    isPanorama = false;
    atmosphere = true;
    // A node whose file has no camera element keeps these cameras.
    SetUpCameras(kDefaultFov, Vec3(), Quaternion());
}

StandNode::~StandNode()
{
    // Must run before the page is destroyed, because Unload still hides it. The qualified name
    // picks this class's version, as a virtual call in a destructor would do too.
    StandNode::Unload();
    page.reset();
}

// Converts the file's field of view to a vertical one in radians, with a ratio that grows with the
// angle. 45 degrees gives 45 * 0.77 = 34.65 degrees, about 0.605 radians; 90 gives 90 * 0.82 =
// 73.8 degrees, about 1.288.
f32 StandNode::VerticalFov(const f32 degrees)
{
    return degrees * (0.77f + 0.05f * (degrees - 45.0f) / 45.0f) * 0.017453292f;
}

// Returns true in every case; a null root simply leaves the node as it was.
bool StandNode::Load(const TiXmlElement* const root)
{
    if (root == nullptr) {
        return true;
    }
    // Handled before the children, because layers and the page are loaded relative to Dir().
    const char* const path = XmlElementRef(root).Attribute("path");
    if (path != nullptr) {
        char folder[kPathFieldSize];
        const int length = std::snprintf(folder, sizeof folder, "%s%s\\", Dir(), path);
        // snprintf returns the length it needed, so a folder that does not fit is dropped whole
        // and the old one stays, instead of a cut path being used.
        if (length >= 0 && length < static_cast<int>(sizeof folder)) {
            SetDirFromPath(folder);
        }
    }
    for (const TiXmlElement* child = root->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        LoadElement(*child);
    }
    return true;
}

// Sends an element to its loader by exact name. Names not listed here go to LoadCustomElement, so
// a new built-in name takes that element away from it.
void StandNode::LoadElement(const TiXmlElement& element)
{
    const std::string_view kind = element.Value();
    const XmlElementRef ref(&element);
    if (kind == "hotspots") {
        LoadHotspots(element);
    } else if (kind == "camera") {
        LoadCamera(element);
    } else if (kind == "actions") {
        LoadStandActions(actions, &element);
    } else if (kind == "layers") {
        LoadLayers(element);
    } else if (kind == "functions") {
        LoadFunctions(&element);
    } else if (kind == "atmosphere") {
        // Without "enable" the value set in the constructor, true, remains.
        if (ref.HasAttribute("enable")) {
            atmosphere = IsTrue(ref.Attribute("enable"));
        }
    } else if (kind == "entry") {
        // ParseBlock is meant for an empty list, so the file should hold one such block; the same
        // goes for idle and leave.
        ParseBlock(entry, &element);
    } else if (kind == "idle") {
        ParseBlock(idle, &element);
    } else if (kind == "leave") {
        ParseBlock(leave, &element);
    } else if (kind == "step") {
        ref.IntAttribute("id", stepId);
    } else if (kind == "ambient") {
        ref.IntAttribute("id", ambientId);
    } else if (kind == "narrations") {
        narrations.Load(&element);
    } else if (kind == "effects") {
        sfx.Load(&element);
    } else {
        LoadCustomElement(&element);
    }
}

void StandNode::LoadHotspots(const TiXmlElement& element)
{
    for (const TiXmlElement* child = element.FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        if (std::string_view(child->Value()) != "hotspot") {
            continue;
        }
        const XmlElementRef ref(child);
        StandHotspot& hotspot = hotspots.emplace_back();
        ref.IntAttribute("id", hotspot.id);
        ref.Int2Attribute("min", hotspot.minX, hotspot.minY);
        ref.Int2Attribute("max", hotspot.maxX, hotspot.maxY);
        const char* const cursor = ref.Attribute("cur");
        // A hotspot without "cur" gets cursor 2, not the plain cursor used over empty space.
        hotspot.cursor = cursor != nullptr ? CursorIdByName(cursor) : 2;
    }
    // Growing the vector can move the hotspots, which would leave this pointer dangling.
    hovered = nullptr;
}

void StandNode::LoadCamera(const TiXmlElement& element)
{
    const XmlElementRef ref(&element);
    f32 fov = kDefaultFov;
    ref.FloatAttribute("fov", fov);
    Vec3 position;
    ref.Float3Attribute("pos", position.x, position.y, position.z);
    Quaternion orientation;
    ref.Float4Attribute("rot", orientation.x, orientation.y, orientation.z, orientation.w);
    SetUpCameras(fov, position, orientation);
}

// Sets up two cameras with the same lens and orientation. The object camera gets a default
// position, while the main one stands at the node's position.
void StandNode::SetUpCameras(const f32 fovDegrees, const Vec3& position, const Quaternion& orientation)
{
    const f32 fieldOfView = VerticalFov(fovDegrees);
    Matrix4 placement;
    placement.SetQuaternion(orientation);
    objectCamera.SetPerspective(fieldOfView, kNear, kFar, kViewport);
    // Has to happen before the translation is added to the shared matrix below, or the object
    // camera would receive it as well.
    objectCamera.SetWorld(placement);
    objectCamera.SetPosition(Vec3());
    objectCamera.RefreshFrustum();
    camera.SetPerspective(fieldOfView, kNear, kFar, kViewport);
    placement.SetTranslation(position);
    camera.SetWorld(placement);
    camera.SetPosition(position);
    // Refreshed last, once perspective, world matrix and position are all in place.
    camera.RefreshFrustum();
}

void StandNode::LoadLayers(const TiXmlElement& element)
{
    for (const TiXmlElement* child = element.FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        const std::string_view kind = child->Value();
        if (kind == "back") {
            LoadLayerList(*child, backLayers);
        } else if (kind == "front") {
            LoadLayerList(*child, frontLayers);
        } else if (kind == "screen") {
            LoadPage(*child);
        }
    }
}

void StandNode::LoadLayerList(const TiXmlElement& element, LayerList& list) const
{
    list.Load(element, Dir());
}

void StandNode::LoadPage(const TiXmlElement& element)
{
    // The old page goes first, so with several screen elements the last one counts, and one that
    // fails to parse leaves the node without a page.
    page.reset();
    std::unique_ptr<GuiScreen> screen(new (std::nothrow) GuiScreen(*this));
    if (screen != nullptr && screen->ParseRoot(&element, Dir())) {
        page = std::move(screen);
    }
    // Called on failure too, with null, so that the earlier page is not left registered.
    SetPage(page.get());
}

// Brings the node to life in a fixed order: layers, page, narrations and sounds come first, then
// the scene script, and the entry block last, so its commands find everything restored and
// started.
bool StandNode::Enter()
{
    if (g_game != nullptr) {
        g_game->OnNodeEntered(Name());
    }
    backLayers.RestoreAll();
    frontLayers.RestoreAll();
    if (page != nullptr) {
        page->Show();
    }
    narrations.Reset();
    sfx.Start();
    if (Script() != nullptr) {
        Script()->OnEnter();
    }
    RunCommands(&entry);
    return true;
}

// The scene script hears of the leaving before the leave block runs. Sounds and layers are not
// released here but in Unload.
void StandNode::Leave()
{
    if (Script() != nullptr) {
        Script()->OnLeave();
    }
    RunCommands(&leave);
}

void StandNode::Unload()
{
    backLayers.InvalidateAll();
    frontLayers.InvalidateAll();
    if (page != nullptr) {
        page->Hide();
    }
    // Gives back the slots but keeps the entries, so a later Enter can start the sounds again.
    sfx.StopAll();
}

void StandNode::Update()
{
    // A release is judged where the button came up, not where the pointer went since.
    const PointerFrame pointer = ReadPointer(g_inputDevice, buttonDown);
    // Comes before the button step, because a click acts on the picked object or hovered hotspot
    // found here.
    UpdateCursor(pointer.x, pointer.y);
    UpdateButton(pointer);
    UpdatePage(pointer.x, pointer.y);
    narrations.Update();
    if (Script() != nullptr) {
        Script()->OnUpdate();
    }
}

// Decides what the pointer is on, with scene objects ahead of hotspots, and chooses the cursor to
// match. At most one of picked and hovered is set afterwards.
void StandNode::UpdateCursor(const i32 x, const i32 y)
{
    picked = nullptr;
    if (Scene() != nullptr && Scene()->Pick(x, y, &picked) && picked != nullptr) {
        hovered = nullptr;
        // A carried item is highlighted when it can be combined with this object. With an empty
        // hand the cursor is left as it is.
        if (const Item* const item = HeldItem(); item != nullptr) {
            ShowCarriedImage(HasCombineWithObject(item->name, picked->name) ? &item->cursorHighlight
                                                                              : &item->cursorImage);
        }
        return;
    }
    // Pick writes through the pointer, so it is cleared again in case the call failed after
    // writing.
    picked = nullptr;
    Item* const item = HeldItem();
    if (PickHotspot(x, y)) {
        const StandAction* const action = FindAction(hovered->id);
        // A carried item shows only over hotspots that have an action; over others the hotspot's
        // own cursor appears, even with an item in hand.
        if (item != nullptr && action != nullptr) {
            ShowCarriedImage(HasUseTest(item->name, &action->list) ? &item->cursorHighlight : &item->cursorImage);
        } else {
            SetCursorShape(hovered->cursor);
        }
        return;
    }
    if (item != nullptr) {
        ShowCarriedImage(&item->cursorImage);
    } else {
        SetCursorShape(kPlainCursor);
    }
}

// Compares the pointer with buttonDown, the state of the last frame, so a press and a release are
// each handled once, however long the button is held.
void StandNode::UpdateButton(const PointerFrame& pointer)
{
    if (pointer.down && !buttonDown) {
        // The page's control is pressed where the button went down, also when the pointer has
        // moved on by this frame.
        if (page != nullptr) {
            page->OnMouseDown(kLeftButton, pointer.points.downX, pointer.points.downY);
        }
        buttonDown = true;
    } else if (!pointer.down && buttonDown) {
        // A release over the manager's GUI is no click on the node, yet the page still gets its
        // mouse-up and the button state is still cleared.
        if (!IsMouseOverManagerGui()) {
            OnClick();
        }
        if (page != nullptr) {
            page->OnMouseUp(pointer.x, pointer.y);
        }
        buttonDown = false;
    }
}

void StandNode::UpdatePage(const i32 x, const i32 y)
{
    // Without a page nothing below runs, including the reading of queued keys.
    if (page == nullptr) {
        return;
    }
    if (x != lastMouseX || y != lastMouseY) {
        // Relies on UpdateButton having run: in the frame of the press a move already counts as a
        // drag, in the frame of the release as a plain move.
        if (buttonDown) {
            page->OnMouseDrag(x, y);
        } else {
            page->OnMouseMove(x, y);
        }
        lastMouseX = x;
        lastMouseY = y;
    }
    u32 code = 0;
    // Empties the queue each frame. A space toggles the inventory and is still passed on to the
    // page.
    while (g_inputDevice != nullptr && g_inputDevice->PopKey(code)) {
        if (code == kSpace && g_game != nullptr) {
            g_game->ToggleInventory();
        }
        page->OnQueuedKey(code);
    }
    page->Update();
}

// Where enabled hotspots overlap, the one earlier in the file wins. The stored pointer leads into
// the vector.
bool StandNode::PickHotspot(const i32 x, const i32 y)
{
    hovered = nullptr;
    for (const StandHotspot& hotspot : hotspots) {
        if (hotspot.enabled && hotspot.Contains(x, y)) {
            hovered = &hotspot;
            return true;
        }
    }
    return false;
}

void StandNode::OnClick()
{
    if (picked != nullptr) {
        const Item* const item = HeldItem();
        ClickObject(picked->name, item != nullptr ? item->name : nullptr);
        // A click on an object ends here, so no hotspot action runs and OnCommand is not called.
        return;
    }
    if (hovered == nullptr) {
        return;
    }
    // Copied now, so that the call at the end does not depend on hovered after the commands have
    // run.
    const i32 id = hovered->id;
    if (const StandAction* const action = FindAction(id)) {
        Item* const item = HeldItem();
        if (item != nullptr) {
            // With an item in hand only the use test for that item is run, not the action's list
            // as a whole.
            RunUseTest(item->name, &action->list);
        } else {
            RunCommands(&action->list);
        }
    }
    // Reached even when the hotspot has no action, so a derived node can react to the bare id.
    OnCommand(id, kGuiEventClick);
}

void StandNode::Render()
{
    ApplyGuiState();
    backLayers.DrawVisible();
    if (page != nullptr) {
        page->Draw();
    }
    SetTrilinearFilter();
}

// The front layers are drawn apart from Render, which lets the caller draw other things between
// back and front.
void StandNode::RenderOverlay()
{
    ApplyGuiState();
    frontLayers.DrawVisible();
}

// Draws the back layers and page without the front ones, and unlike Render asks for the trilinear
// filter before drawing.
void StandNode::RenderForTransition()
{
    ApplyGuiState();
    SetTrilinearFilter();
    backLayers.DrawVisible();
    if (page != nullptr) {
        page->Draw();
    }
}

void StandNode::SetRotation(const f32* const value)
{
    if (value != nullptr) {
        // Copies as many bytes as the member holds, so the caller must supply at least that many
        // values.
        std::memcpy(rotation, value, sizeof rotation);
    }
}

void StandNode::SetLayerActive(const char* const name, const bool on)
{
    backLayers.SetVisible(name, on);
    frontLayers.SetVisible(name, on);
    // A name that starts with a digit also addresses a page control: "12" switches the layers
    // called "12" and control 12.
    if (name != nullptr && name[0] >= '0' && name[0] <= '9' && page != nullptr) {
        page->SetVisible(std::atoi(name), on);
    }
}

void StandNode::PlayLayer(const char* const name, const bool loop)
{
    // The front layers are tried only when the back ones return a negative result; SetLayerActive
    // and SetLayerFrame address both.
    if (backLayers.Play(name, loop) < 0) {
        frontLayers.Play(name, loop);
    }
}

void StandNode::SetLayerFrame(const char* const name, const i32 frame)
{
    backLayers.SetFrame(name, frame);
    frontLayers.SetFrame(name, frame);
}

void StandNode::SetHotspotCursor(const i32 id, const i32 cursor)
{
    for (StandHotspot& hotspot : hotspots) {
        // Does not stop at the first match, so hotspots sharing an id change together.
        if (hotspot.id == id) {
            hotspot.cursor = cursor;
        }
    }
}

// Both ends belong to the range: 3 to 5 covers 3, 4 and 5, and a start above the end covers
// nothing. Hotspots stay in the list, so EnableHotspots can bring them back.
void StandNode::DisableHotspots(const i32 from, const i32 to)
{
    for (StandHotspot& hotspot : hotspots) {
        if (from <= hotspot.id && hotspot.id <= to) {
            hotspot.enabled = false;
        }
    }
}

void StandNode::EnableHotspots(const i32 from, const i32 to)
{
    for (StandHotspot& hotspot : hotspots) {
        if (from <= hotspot.id && hotspot.id <= to) {
            hotspot.enabled = true;
        }
    }
}

// Null and text without a leading number both give 0, which cannot be told from a real "0".
i32 StandNode::IdOf(const char* const name)
{
    return name != nullptr ? std::atoi(name) : 0;
}

// A click on a page control runs the action with the control's id, whatever item is held, unlike
// OnClick. Every code, click or not, then goes to OnCommand.
void StandNode::OnEvent(const i32 controlId, const i32 code)
{
    if (code == kGuiEventClick) {
        if (const StandAction* const action = FindAction(controlId)) {
            RunCommands(&action->list);
        }
    }
    OnCommand(controlId, code);
}
