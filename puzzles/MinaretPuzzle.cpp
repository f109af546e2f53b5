/*
 * Runs a puzzle in which a candle is dragged around a tower and dropped into one of several slots,
 * while its flame lights the scene and casts shadows on a table. Enter builds the models, flame,
 * shadows, lights and camera; Update turns the mouse button into press, drag and release; Render
 * draws the result. Candle, flame and first light move together through PlaceCandle. When the
 * candle stands in the solution's slot, releasing the button over the target area of the table
 * reports the puzzle as ready.
 */
#include "puzzles/MinaretPuzzle.h"

#include "compat/win32/Win32Stderr.h"
#include "game/LevelContent.h"
#include "graphics/MathScalar.h"
#include "graphics/RenderDevice.h"
#include "gui/CursorManager.h"
#include "platform/InputDevice.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

constexpr i32 kLeftButton = 1;
constexpr i32 kLeftControlKey = 162;
constexpr i32 kHandCursor = 16;
constexpr i32 kRotationCursor = 15;

// These are positions in the list Enter passes to OpenSounds, so both must keep the same order.
constexpr i32 kPickSound = 0;
constexpr i32 kPutSound = 1;
constexpr i32 kSolutionSound = 2;

// Multiplying by this turns radians into degrees, dividing turns degrees into radians. Slot and
// candle angles are kept in degrees, yaw and pitch in radians.
constexpr f32 kDegreesPerRadian = 180.0f / std::numbers::pi_v<f32>;
constexpr f32 kTurnDegreesPerPixel = 0.25f;
constexpr f32 kZoomPerPixel = 0.1f;
// The zoom keeps the view between a quarter and four times the starting distance.
constexpr f32 kZoomRange = 4.0f;
constexpr f32 kTowerTurn = 2.6179938f;
constexpr f32 kLightAboveFlame = 1.5f;
constexpr f32 kCandleLift = 0.01f;
constexpr f32 kFieldOfView = 1.0821042f;
constexpr f32 kNear = 0.5f;
constexpr f32 kFar = 10000.0f;
constexpr f32 kViewport[4] = {0.0f, 0.0f, 800.0f, 600.0f};

// 75 frames at 25 a second make a loop of three seconds.
constexpr i32 kFlameFrames = 75;
constexpr i32 kFlameFps = 25;
constexpr f32 kFlameHalfSize = 0.25f;

const Vec3 kTowerPlace{0.04f, 0.0f, -0.35f};

Vec3 RotateAboutY(const Vec3& point, const f32 angle)
{
    Matrix4 turn;
    turn.SetRotationXYZ(Vec3(0.0f, angle, 0.0f));
    return turn.TransformNormal(point);
}

f32 BoxDiagonal(const BoundingBox& box)
{
    const Vec3 span = box.max - box.min;
    return std::sqrt(span.Dot(span));
}

}  // namespace

MinaretPuzzle::MinaretPuzzle() = default;

MinaretPuzzle::~MinaretPuzzle() = default;

f32 MinaretPuzzle::SlotAngle(const i32 slot)
{
    return static_cast<f32>(slot) * kSlotStepDegrees + kFirstSlotDegrees;
}

// Measures the angle from the first slot, so slot i lies at i steps. A negative difference gains a
// full turn, for example -30 becomes 330, to be comparable with those offsets. The strict
// comparison gives a tie to the lower slot.
i32 MinaretPuzzle::NearestSlot(const f32 angleDegrees)
{
    f32 angle = angleDegrees - kFirstSlotDegrees;
    if (angle < 0.0f) {
        angle += 360.0f;
    }
    i32 nearest = 0;
    f32 nearestGap = std::fabs(angle);
    for (i32 i = 1; i < kSlotCount; ++i) {
        const f32 gap = std::fabs(angle - static_cast<f32>(i) * kSlotStepDegrees);
        if (gap < nearestGap) {
            nearest = i;
            nearestGap = gap;
        }
    }
    return nearest;
}

// On failure the pointer is left null after a message, and the puzzle goes on without that model;
// this is why the other methods test each model before use.
bool MinaretPuzzle::LoadModel(std::unique_ptr<Model>& model, const char* const file) const
{
    char path[kPathFieldSize];
    const int length = std::snprintf(path, sizeof path, "%s%s", Dir(), file);
    model = std::make_unique<Model>();
    // snprintf returns the length it needed, so a value equal to the buffer size already means a
    // cut-off path. The tests run left to right, which keeps such a path from being loaded.
    if (length < 0 || length >= static_cast<int>(sizeof path) || !model->Load(path) || !model->SetAnimationIndex(0)) {
        SayOnStderr("caldrevin: minaret: the model \"%s\" of %s does not load\n", file, Name());
        model.reset();
        return false;
    }
    model->Start(true);
    return true;
}

// The order matters: the table must be loaded before its geometry is taken, the geometry filled
// before the shadows are set up on it, and the flame and lights must exist before the candle is
// placed, since placing it moves them too. Releasing first lets the node be entered again without
// keeping old objects.
bool MinaretPuzzle::Enter()
{
    ReleaseAll();
    LoadModel(tower, "minaret.kmd");
    LoadModel(table, "table.kmd");
    LoadModel(candle, "gyertya.kmd");
    towerPosition = kTowerPlace;
    if (tower != nullptr) {
        Mesh& mesh = tower->GetMesh();
        mesh.SetPosition(towerPosition);
        mesh.SetRotation(0.0f, kTowerTurn, 0.0f);
    }
    char flameFormat[kPathFieldSize];
    // The doubled percent sign survives this call as a single one, leaving a %04d in the result
    // for the flame to fill with its frame number.
    const int length = std::snprintf(flameFormat, sizeof flameFormat, "%scandlelight\\candlelight%%04d.tga", Dir());
    flame = std::make_unique<AnimBillboard>();
    if (length < 0 || length >= static_cast<int>(sizeof flameFormat) ||
        !flame->Load(flameFormat, kFlameFrames, kFlameFps, kFlameHalfSize, kFlameHalfSize)) {
        SayOnStderr("caldrevin: minaret: the flame of %s does not load\n", Name());
    }
    if (table != nullptr) {
        tableGeometry.LoadFromMesh(table->GetMesh());
    }
    constexpr i32 kShadowSize = 256;
    constexpr f32 kShadowColour[3] = {0.5f, 0.4f, 0.4f};
    shadows = std::make_unique<ShadowProjector>();
    shadows->Init(&tableGeometry, kShadowSize, true, kShadowColour, false);
    SetUpLights();
    PutCandleInSlot(0);
    pressed = false;
    held = false;
    // Starting from the button's present state keeps a button still held on entry from counting as
    // a press; it must be released first.
    buttonWasDown = g_inputDevice != nullptr && g_inputDevice->IsMouseButtonDown(kLeftButton);
    yaw = std::numbers::pi_v<f32>;
    pitch = std::numbers::pi_v<f32> / 4.0f;
    // The view starts at twice the tower's box diagonal. A box of 3 by 4 by 12 has a diagonal of
    // 13, so the distance is 26 and the zoom runs from 6.5 to 104.
    distance = tower != nullptr ? 2.0f * BoxDiagonal(tower->GetMesh().Box()) : 1.0f;
    // Written as a negated test so that a NaN distance is replaced as well as zero.
    if (!(distance > 0.0f)) {
        distance = 1.0f;
    }
    minDistance = distance / kZoomRange;
    maxDistance = distance * kZoomRange;
    UpdateCamera();
    OpenSounds({"minaretp\\candle_get.mp3", "minaretp\\candle_put.mp3", SolutionSoundName()});
    if (!g_levelContent.CandleTower().valid) {
        ReportMissingPuzzleContent("minaret");
    }
    return StandNode::Enter();
}

// The returned text lives in the member solutionSound, so it stays valid after the call. Without a
// valid solution an empty name still fills the third place of the sound list, and IsTargetUnder
// then refuses every click, so that sound is not asked for.
const char* MinaretPuzzle::SolutionSoundName()
{
    const CandleTowerSolution& solution = g_levelContent.CandleTower();
    if (!solution.valid) {
        return "";
    }
    std::snprintf(solutionSound, sizeof solutionSound, "minaretp\\%s", solution.sound);
    return solutionSound;
}

// Light 0 belongs to the flame and gets its real position from PlaceCandle; light 1 is a weak fill
// that stays where it is set here.
void MinaretPuzzle::SetUpLights()
{
    lights = std::make_unique<LightSet>();
    Light flameLight(0);
    flameLight.SetPoint(ColorValue(0.0f, 0.0f, 0.0f, 1.0f), ColorValue(0.5f, 0.4627451f, 0.3941177f, 1.0f),
                        ColorValue(1.0f, 1.0f, 1.0f, 1.0f), Vec3(), 1.0f, 0.0f, 0.0f);
    Light fill(1);
    fill.SetPoint(ColorValue(0.0f, 0.0f, 0.0f, 1.0f), ColorValue(0.1f, 0.0925490f, 0.0788235f, 1.0f),
                  ColorValue(1.0f, 1.0f, 1.0f, 1.0f), Vec3(5.0f, 5.0f, 5.0f), 1.0f, 0.0f, 0.0f);
    lights->SetLight(0, flameLight);
    lights->SetLight(1, fill);
    lights->SetAmbient(0.05f, 0.05f, 0.05f, 0.0f);
    lights->Apply(true);
}

// The only place where candleSlot changes. Dragging and ghost drawing call PlaceCandle directly,
// so the slot remains the last one the candle was dropped into.
void MinaretPuzzle::PutCandleInSlot(const i32 slot)
{
    candleSlot = slot;
    PlaceCandle(SlotAngle(slot));
}

// Puts the candle on the circle of slots around the tower: 0 degrees points along +x and 90 along
// +z, the same convention AngleUnder uses for the mouse. The flame follows to the top centre of
// the candle's box and light 0 hangs above the flame. Without a candle model the flame sits at the
// slot point itself.
void MinaretPuzzle::PlaceCandle(const f32 angleDegrees)
{
    candleAngle = angleDegrees;
    const f32 radians = angleDegrees / kDegreesPerRadian;
    const Vec3 place = towerPosition + Vec3(kSlotRadius * std::cos(radians), kCandleLift, kSlotRadius * std::sin(radians));
    Vec3 flamePlace = place;
    if (candle != nullptr) {
        Mesh& mesh = candle->GetMesh();
        Matrix4 world;
        world.SetTranslation(place);
        mesh.SetWorld(world);
        mesh.SetPosition(place);
        // The world matrix has to be current by now, because it carries the box to where the
        // candle stands. A box reaching from x 1 to x 3 puts the flame at x 2.
        const BoundingBox box = mesh.Box().Transform(world);
        flamePlace = Vec3((box.min.x + box.max.x) / 2.0f, box.max.y, (box.min.z + box.max.z) / 2.0f);
    }
    if (flame != nullptr) {
        flame->SetPosition(flamePlace);
    }
    Light* const light = lights != nullptr ? lights->LightAt(0) : nullptr;
    if (light != nullptr) {
        light->position = flamePlace + Vec3(0.0f, kLightAboveFlame, 0.0f);
    }
}

// Places the eye on a sphere around the world origin, not around the tower. Pitch raises it and
// yaw turns it about the vertical axis: the starting pitch of 45 degrees puts it at about 0.71 of
// the distance both up and outwards.
void MinaretPuzzle::UpdateCamera()
{
    Camera& camera = *GetCamera();
    camera.SetPerspective(kFieldOfView, kNear, kFar, kViewport);
    const Vec3 eye = RotateAboutY(Vec3(0.0f, std::sin(pitch) * distance, -std::cos(pitch) * distance), yaw);
    Matrix4 placement;
    placement.SetLookAt(eye, Vec3());
    camera.SetWorld(placement);
    camera.SetPosition(eye);
    camera.RefreshFrustum();
}

bool MinaretPuzzle::IsCandleUnder(const i32 x, const i32 y)
{
    if (candle == nullptr) {
        return false;
    }
    Vec3 origin;
    Vec3 direction;
    GetCamera()->Unproject(x, y, &origin, &direction);
    const Mesh& mesh = candle->GetMesh();
    // The ray is brought into the candle's own space instead of moving the box. The start point
    // needs the full inverse matrix, while the direction must not pick up the translation.
    const Matrix4 toModel = mesh.World().Inverse();
    const Vec4 start = toModel.Transform(origin);
    return mesh.Box().IntersectsRay(Vec3(start.x, start.y, start.z), toModel.TransformNormal(direction));
}

// Intersects the mouse ray with the plane y = 0 and gives the angle of that point around the
// tower. From a height of 10 with a direction y of -0.5, t is 20. A ray parallel to the plane, or
// one that meets it behind the eye, gives false and leaves the output untouched.
bool MinaretPuzzle::AngleUnder(const i32 x, const i32 y, f32* const angleDegrees)
{
    Vec3 origin;
    Vec3 direction;
    GetCamera()->Unproject(x, y, &origin, &direction);
    if (direction.y == 0.0f) {
        return false;
    }
    const f32 t = -origin.y / direction.y;
    if (!(t > 0.0f)) {
        return false;
    }
    const Vec3 point = origin + direction * t;
    *angleDegrees = std::atan2(point.z - towerPosition.z, point.x - towerPosition.x) * kDegreesPerRadian;
    return true;
}

// False until the candle has been dropped into the solution's slot, so both the hand cursor and
// the click depend on that.
bool MinaretPuzzle::IsTargetUnder(const i32 x, const i32 y)
{
    const CandleTowerSolution& solution = g_levelContent.CandleTower();
    if (!solution.valid || candleSlot != solution.slot || table == nullptr) {
        return false;
    }
    Vec3 origin;
    Vec3 direction;
    GetCamera()->Unproject(x, y, &origin, &direction);
    Vec3 hit;
    if (!tableGeometry.RayPick(origin, direction, &hit)) {
        return false;
    }
    const BoundingBox& box = table->GetMesh().Box();
    const f32 width = box.max.x - box.min.x;
    const f32 depth = box.max.z - box.min.z;
    if (!(width > 0.0f) || !(depth > 0.0f)) {
        return false;
    }
    // Turns the hit into fractions of the table's box, with u mirrored: a hit a quarter of the
    // width from the low x side gives u 0.75. The solution's limits are inclusive.
    const f32 u = 1.0f - (hit.x - box.min.x) / width;
    const f32 v = (hit.z - box.min.z) / depth;
    return u >= solution.uMin && u <= solution.uMax && v >= solution.vMin && v <= solution.vMax;
}

// A press needs a button that was up on the previous frame. While pressed is set, each frame with
// the button down is a drag, and the first frame with it up is the release.
void MinaretPuzzle::Update()
{
    StandNode::Update();
    if (g_inputDevice == nullptr) {
        return;
    }
    // The candle is taken, or the turn of the view begins, where the button went down; the candle
    // is put down and the map clicked where it came up.
    const PointerFrame pointer = ReadButton(buttonWasDown);
    const i32 x = pointer.x;
    const i32 y = pointer.y;
    const bool onCandle = IsCandleUnder(x, y);
    // The candle shows the hand while idle or while it is carried, but not during a turn of the
    // view. Drag runs later and may replace this shape with the rotation cursor.
    if ((!pressed || held) && onCandle) {
        SetCursorShape(kHandCursor);
    } else if (IsTargetUnder(x, y)) {
        SetCursorShape(kHandCursor);
    }
    if (pointer.down) {
        if (!pressed && !buttonWasDown) {
            Press(x, y, onCandle);
        } else if (pressed) {
            Drag(x, y);
        }
        // Stored after Drag, which needs the previous frame's position to measure the movement.
        lastX = x;
        lastY = y;
    } else if (pressed) {
        ReleaseButton(x, y);
    }
    buttonWasDown = pointer.down;
}

// Where the button goes down decides the whole gesture: held stays fixed until the release, so a
// turn of the view that passes over the candle does not pick it up.
void MinaretPuzzle::Press(const i32 x, const i32 y, const bool onCandle)
{
    pressed = true;
    held = onCandle;
    lastX = x;
    lastY = y;
    if (held) {
        Sounds().Play(kPickSound);
    }
}

void MinaretPuzzle::Drag(const i32 x, const i32 y)
{
    if (held) {
        FollowMouse(x, y);
        return;
    }
    // Over the target the view stands still, which keeps the hand cursor that Update has set.
    if (IsTargetUnder(x, y)) {
        return;
    }
    // With left Control, vertical movement zooms: 10 pixels change the distance by 1, within the
    // limits Enter computed. Otherwise 40 pixels turn the view by 10 degrees; yaw may run on
    // freely, while pitch is clamped.
    if (g_inputDevice->IsKeyDown(kLeftControlKey)) {
        distance = std::clamp(distance + static_cast<f32>(lastY - y) * kZoomPerPixel, minDistance, maxDistance);
    } else {
        yaw -= static_cast<f32>(lastX - x) * kTurnDegreesPerPixel / kDegreesPerRadian;
        pitch = std::clamp(pitch - static_cast<f32>(lastY - y) * kTurnDegreesPerPixel / kDegreesPerRadian, kMinPitch,
                           kMaxPitch);
    }
    UpdateCamera();
    SetCursorShape(kRotationCursor);
}

// If the mouse ray misses the ground plane, the candle keeps its last place.
void MinaretPuzzle::FollowMouse(const i32 x, const i32 y)
{
    f32 angle = candleAngle;
    if (AngleUnder(x, y, &angle)) {
        PlaceCandle(angle);
    }
}

// The candle is settled before the target is tested, so the test already sees the slot it has just
// dropped into. Both flags are cleared before puzzle_ready is called.
void MinaretPuzzle::ReleaseButton(const i32 x, const i32 y)
{
    if (held) {
        // The candle goes on to where the button came up before it drops onto the nearest slot.
        FollowMouse(x, y);
        Sounds().Play(kPutSound);
        PutCandleInSlot(NearestSlot(candleAngle));
    }
    held = false;
    pressed = false;
    if (IsTargetUnder(x, y)) {
        Sounds().Play(kSolutionSound);
        CallFunction("puzzle_ready");
    }
}

// The depth buffer is cleared first so that the models are not hidden by earlier drawing. Models
// come before shadows, then the blended ghosts and flame, and the base class draws last, on top.
// The drawing helpers use the device without a test of their own and rely on the one made here.
void MinaretPuzzle::Render()
{
    if (g_renderDevice != nullptr) {
        UpdateCamera();
        RenderDevice& device = *g_renderDevice;
        device.SetTextureMode(TextureModeKind::Filter, static_cast<u32>(TextureFilter::Trilinear));
        device.ClearDepth(1.0f);
        device.SetState(RenderState::ZEnable, 1);
        device.SetState(RenderState::ZWriteEnable, 1);
        device.SetState(RenderState::Lighting, 1);
        if (lights != nullptr) {
            lights->Apply(true);
        }
        DrawModels();
        RenderShadows();
        device.SetState(RenderState::AlphaBlendEnable, 1);
        device.SetBlend(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
        if (held) {
            DrawGhosts();
        }
        const Matrix4 identity;
        // The flame is built from the camera just before it is drawn, so the world and view
        // transforms left by the models are replaced with the identity.
        device.SetTransform(TransformKind::World, &identity);
        device.SetTransform(TransformKind::View, &identity);
        if (flame != nullptr) {
            flame->Update();
            flame->Build(*GetCamera());
            flame->Render();
        }
    }
    StandNode::Render();
}

void MinaretPuzzle::DrawModels()
{
    RenderDevice& device = *g_renderDevice;
    const Camera& camera = *GetCamera();
    const Matrix4 identity;
    const Matrix4 view = camera.View();
    device.SetTransform(TransformKind::Projection, &camera.Projection());
    device.SetTransform(TransformKind::World, &identity);
    device.SetTransform(TransformKind::View, &view);
    for (Model* const model : {table.get(), tower.get(), candle.get()}) {
        if (model != nullptr) {
            model->Update();
            model->Render();
        }
    }
}

// Shows the candle in every slot while it is carried, as a hint of where it can go. The depth test
// is off, so the tower does not hide the ghosts, and the blend only adds light: a source value of
// 0.5 adds 0.25 to the picture.
void MinaretPuzzle::DrawGhosts()
{
    if (candle == nullptr) {
        return;
    }
    RenderDevice& device = *g_renderDevice;
    device.SetState(RenderState::ZEnable, 0);
    device.SetState(RenderState::ZWriteEnable, 0);
    device.SetBlend(BlendFactor::SrcColor, BlendFactor::One);
    const f32 angle = candleAngle;
    for (i32 slot = 0; slot < kSlotCount; ++slot) {
        PlaceCandle(SlotAngle(slot));
        candle->Render();
    }
    // PlaceCandle also moved the flame and its light, so the true angle is restored before the
    // flame is drawn.
    PlaceCandle(angle);
    device.SetState(RenderState::ZEnable, 1);
    device.SetState(RenderState::ZWriteEnable, 1);
    device.SetState(RenderState::Lighting, 1);
    device.SetBlend(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
}

void MinaretPuzzle::RenderShadows()
{
    Light* const light = lights != nullptr ? lights->LightAt(0) : nullptr;
    if (shadows == nullptr || light == nullptr) {
        return;
    }
    const Camera& camera = *GetCamera();
    // The table receives the shadows and is no caster. Both casters share one projector, so each
    // shadow is drawn before the next Update. The transforms are set again after it, which frees
    // Draw from depending on what Update leaves in the device.
    for (const Model* const caster : {tower.get(), candle.get()}) {
        if (caster == nullptr || !shadows->Update(camera, *light, caster->GetMesh())) {
            continue;
        }
        const Matrix4 identity;
        const Matrix4 view = camera.View();
        g_renderDevice->SetTransform(TransformKind::Projection, &camera.Projection());
        g_renderDevice->SetTransform(TransformKind::World, &identity);
        g_renderDevice->SetTransform(TransformKind::View, &view);
        shadows->Draw();
    }
}

// The shadows go first because they were given a pointer to tableGeometry, which is cleared next.
void MinaretPuzzle::ReleaseAll()
{
    shadows.reset();
    tableGeometry.Clear();
    flame.reset();
    tower.reset();
    table.reset();
    candle.reset();
    lights.reset();
}

// The puzzle's own objects are released before the base class unloads.
void MinaretPuzzle::Unload()
{
    ReleaseAll();
    Puzzle::Unload();
}
