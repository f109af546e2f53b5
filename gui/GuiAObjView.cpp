/*
 * Shows one rotatable model in the control's rectangle through a camera of its own. Load only
 * builds the path; Show or a set-model message reads the model, and Hide frees it but keeps the
 * path and angles for the next Show. Pitch and yaw, in radians, are the shared state: drags,
 * messages and timed turns write them, and UpdateOrientation hands them to the mesh. A timed turn
 * has no timer of its own and moves on from Draw.
 */
#include "gui/GuiAObjView.h"

#include "graphics/RenderDevice.h"
#include "gui/GuiRoot.h"
#include "platform/EngineClock.h"
#include "platform/Text.h"
#include "platform/Xml.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <span>
#include <string_view>

namespace {

constexpr std::string_view kModelsFolder = "..\\models\\";
// Half a degree in radians, about 0.0087, so a drag of 100 pixels turns the model by 50 degrees.
constexpr f32 kRadiansPerPixel = kAObjViewRadiansPerDegree * 0.5f;

// The diagonal of the box; 0 for an empty box.
f32 Diagonal(const BoundingBox& box)
{
    // Without this test the squares below would turn the negative extent of an empty box into a
    // positive length.
    if (box.min.x > box.max.x || box.min.y > box.max.y || box.min.z > box.max.z) {
        return 0.0f;
    }
    const Vec3 extent = box.max - box.min;
    return std::sqrt(extent.x * extent.x + extent.y * extent.y + extent.z * extent.z);
}

// Two floats of a message, pitch then yaw, in degrees; false for null.
bool ReadAngles(const intptr_t b, f32& pitch, f32& yaw)
{
    const f32* const angles = reinterpret_cast<const f32*>(b);
    // The outputs stay untouched on null, which lets Message pass the live pitch and yaw members
    // straight in.
    if (angles == nullptr) {
        return false;
    }
    pitch = angles[0] * kAObjViewRadiansPerDegree;
    yaw = angles[1] * kAObjViewRadiansPerDegree;
    return true;
}

}  // namespace

GuiAObjView::GuiAObjView(const i32 x, const i32 y, const i32 w, const i32 h, const i32 id, IGuiHandler* const owner)
    : GuiControl(x, y, w, h, id, owner)
{
}

GuiAObjView::~GuiAObjView() = default;

void GuiAObjView::Load(const TiXmlElement& element, const char* const folder)
{
    // Cleared before the early returns, so an element without a usable file leaves an empty path
    // and Show then loads nothing.
    model.reset();
    pitch = 0.0f;
    yaw = 0.0f;
    turning = 0;
    modelPath[0] = '\0';
    const TiXmlElement* const object = element.FirstChildElement("object");
    if (object == nullptr) {
        return;
    }
    char file[kPathFieldSize] = {};
    if (!XmlElementRef(object).StringAttribute("file", file, sizeof(file)) || file[0] == '\0') {
        return;
    }
    const std::string_view base = folder != nullptr ? folder : "";
    const std::string_view name = file;
    // A path that does not fit names no model rather than a cut one.
    if (base.size() + kModelsFolder.size() + name.size() >= sizeof(modelPath)) {
        return;
    }
    // The parts are joined with no separator added, so the folder has to end in its own. The >= in
    // the size check keeps one byte for the terminator.
    char* out = modelPath;
    for (const std::string_view part : {base, kModelsFolder, name}) {
        out = std::copy(part.begin(), part.end(), out);
    }
    *out = '\0';
}

i32 GuiAObjView::Message(const i32 msg, const intptr_t a, const intptr_t b)
{
    if (msg == kAObjViewSetModel) {
        const char* const path = reinterpret_cast<const char*>(b);
        // A null path becomes an empty one, with which LoadModel just drops the current model.
        CopyBounded(modelPath, path != nullptr ? path : "");
        LoadModel();
    } else if (msg == kAObjViewTurn) {
        f32 newPitch = 0.0f;
        f32 newYaw = 0.0f;
        if (ReadAngles(b, newPitch, newYaw)) {
            // Starting from the present angles lets a turn sent during another carry on from where
            // the model stands, without a jump.
            startPitch = pitch;
            startYaw = yaw;
            targetPitch = newPitch;
            targetYaw = newYaw;
            turnDuration = static_cast<f32>(static_cast<u32>(a));
            turnStart = EngineClockNow();
            turning = 1;
        }
    } else if (msg == kAObjViewSetAngles) {
        if (ReadAngles(b, pitch, yaw)) {
            UpdateOrientation();
        }
    }
    return 0;
}

void GuiAObjView::Show()
{
    if (modelPath[0] != '\0') {
        LoadModel();
    }
}

void GuiAObjView::Hide()
{
    // A running turn keeps its start time, so one that runs out while hidden goes straight to its
    // target at the next draw with a model.
    model.reset();
}

void GuiAObjView::OnMoved()
{
    if (model != nullptr) {
        PlaceCamera();
    }
}

void GuiAObjView::OnMouseDown(const i32 x, const i32 y)
{
    lastMouseX = x;
    lastMouseY = y;
}

void GuiAObjView::OnMouseDrag(const i32 x, const i32 y)
{
    // Moving 10 pixels to the right lowers yaw by 5 degrees. The last position is updated below,
    // so each event adds only its own step.
    yaw += static_cast<f32>(lastMouseX - x) * kRadiansPerPixel;
    pitch += static_cast<f32>(lastMouseY - y) * kRadiansPerPixel;
    UpdateOrientation();
    lastMouseX = x;
    lastMouseY = y;
}

void GuiAObjView::LoadModel()
{
    // The old model goes first, so a failed load leaves none rather than the previous one.
    model.reset();
    if (modelPath[0] == '\0') {
        return;
    }
    std::unique_ptr<Model> loaded(new (std::nothrow) Model());
    if (loaded == nullptr || !loaded->Load(modelPath)) {
        return;
    }
    if (loaded->SetAnimation("loop")) {
        loaded->Start(true);
    }
    // The member must be set before the two calls below, as both work on it.
    model = std::move(loaded);
    PlaceCamera();
    UpdateOrientation();
}

void GuiAObjView::PlaceCamera()
{
    const f32 viewport[4] = {static_cast<f32>(left), static_cast<f32>(top), static_cast<f32>(width),
                             static_cast<f32>(height)};
    camera.SetPerspective(kAObjViewFieldOfView, kAObjViewNear, kAObjViewFar, viewport);
    // A box of 3 by 4 by 0 has the diagonal 5 and puts the eye 6 units away; an empty box gives 0,
    // and the minimum of 1 applies.
    const f32 distance =
        std::fmax(kAObjViewDistanceFactor * Diagonal(model->GetMesh().Box()), kAObjViewMinimumDistance);
    const Vec3 eye{0.0f, 0.0f, -distance};
    Matrix4 placement;
    placement.SetLookAt(eye, Vec3());
    camera.SetWorld(placement);
    camera.SetPosition(eye);
    camera.RefreshFrustum();
}

void GuiAObjView::UpdateOrientation()
{
    if (model == nullptr) {
        return;
    }
    model->GetMesh().SetRotation(pitch, yaw, 0.0f);
}

void GuiAObjView::AdvanceTurn()
{
    if (turning == 0) {
        return;
    }
    const f64 elapsed = EngineSecondsSince(turnStart);
    // The >= also ends a turn of 0 seconds here, so the division below never sees a zero duration.
    if (elapsed >= turnDuration) {
        turning = 0;
        pitch = targetPitch;
        yaw = targetYaw;
    } else {
        // One second into a 4 second turn the fraction is 0.25, so a yaw going from 0 to 90
        // degrees stands at 22.5. Working from the start angles keeps the result independent of
        // the frame rate.
        const f32 fraction = static_cast<f32>(elapsed / turnDuration);
        pitch = startPitch + (targetPitch - startPitch) * fraction;
        yaw = startYaw + (targetYaw - startYaw) * fraction;
    }
    UpdateOrientation();
}

void GuiAObjView::Draw()
{
    if (model == nullptr || g_renderDevice == nullptr) {
        return;
    }
    RenderDevice& device = *g_renderDevice;
    f32 savedViewport[4] = {};
    device.GetViewport(savedViewport);
    const std::span<const f32, 4> viewport = camera.Viewport();
    device.SetViewport(viewport.data());
    device.SetTextureMode(TextureModeKind::Filter, static_cast<u32>(TextureFilter::Trilinear));
    // Depth left by earlier drawing could otherwise hide parts of the model.
    device.ClearDepth(1.0f);
    const Matrix4 identity;
    const Matrix4 view = camera.View();
    device.SetTransform(TransformKind::Projection, &camera.Projection());
    device.SetTransform(TransformKind::World, &identity);
    device.SetTransform(TransformKind::View, &view);
    // The turn moves before the model is rendered, so this frame already shows the new angles.
    AdvanceTurn();
    model->Update();
    model->Render();
    device.SetViewport(savedViewport);
    if (g_guiRoot != nullptr) {
        g_guiRoot->Apply();
    }
}
