#pragma once

// The script that plays the sample adventure through the real program, and the fixture that runs it:
// see EndToEndGlTest.cpp.

#include "app/Application.h"
#include "audio/Thread.h"
#include "compat/d3d8/D3D8Testing.h"
#include "compat/win32/Win32Module.h"
#include "compat/win32/Win32Time.h"
#include "compat/win32/Win32WindowSdl.h"
#include "game/Game.h"
#include "game/ItemTable.h"
#include "game/SaveFile.h"
#include "graphics/Camera.h"
#include "graphics/Panorama.h"
#include "graphics/PanoramaLayer.h"
#include "graphics/RenderDevice.h"
#include "gui/CursorManager.h"
#include "gui/GuiADialogue.h"
#include "gui/GuiControl.h"
#include "gui/GuiHandler.h"
#include "gui/GuiManager.h"
#include "gui/GuiRoot.h"
#include "gui/GuiScreen.h"
#include "platform/Bitmap.h"
#include "platform/FileSystem.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "scene/PanoHotspot.h"
#include "scene/Layer.h"
#include "scene/LayerList.h"
#include "scene/PanoNode.h"
#include "scene/Scene.h"
#include "scene/SceneNode.h"
#include "scene/StandNode.h"
#include "screens/AdventureHandler.h"
#include "screens/ScreenHandler.h"
#include "tests/app/MainLoopWatch.h"
#include "tests/app/ProgramInstallation.h"
#include "tests/app/ScriptClock.h"
#include "tests/app/ScriptSound.h"
#include "tests/compat/win32/WindowTestEvents.h"
#include "tests/support/BmpWriter.h"
#include "tests/support/HangGuard.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

namespace fs = std::filesystem;

constexpr i32 kWidth = 800;
constexpr i32 kHeight = 600;
constexpr i32 kStepFrameLimit = 1500;
constexpr i32 kFadeFrames = 75;
constexpr i32 kCentreX = kWidth / 2;
constexpr i32 kCentreY = kHeight / 2;
// Hotspots are sought above the interface bar.
constexpr i32 kSceneBottom = 540;
// The subtitle panel's place in the bar's screen file: right of and below this corner.
constexpr i32 kSubtitlePanelLeft = 272;
constexpr i32 kSubtitlePanelTop = 462;
constexpr const char* kVariables[] = {"use_kapucsengo", "door_open", "key_taken", "chest_open", "lamp_on"};

inline ScriptClockState g_clock;

inline LONGLONG ScriptClock()
{
    return g_clock.Read();
}

struct Point {
    i32 x = 0;
    i32 y = 0;
};

// What the game shows of the adventure, for comparing a save with its load.
struct GameState {
    std::string scene;
    std::string node;
    f32 pitch = 0.0f;
    f32 yaw = 0.0f;
    std::array<i32, ItemTable::kSlotCount> slots {};
    std::map<std::string, i32> variables;
};

inline std::string TopScreen(const GuiManager* manager)
{
    return manager != nullptr && manager->Current() != nullptr ? manager->Current()->Name() : "";
}

// A worker's first result is awaited: a movie's first frame, a movie player's first chunks or a
// stream's voice, which come in real time, late on a loaded machine.
inline bool WorkerStartPending()
{
    return Thread::PendingFirstResultsForTesting() > 0;
}

inline Game* TheGame()
{
    return static_cast<Game*>(g_game);
}

inline std::string MenuTop()
{
    return TheGame() != nullptr ? TopScreen(TheGame()->MenuScreens()) : "";
}

inline bool MenuActive()
{
    return TheGame() != nullptr && g_guiRoot != nullptr && g_guiRoot->Active() == TheGame()->MenuScreens();
}

inline bool AdventureShown()
{
    return TheGame() != nullptr && g_guiRoot != nullptr && g_guiRoot->Active() == TheGame()->GameScreens()
        && TopScreen(TheGame()->GameScreens()) == "adventure";
}

inline SceneNode* CurrentNode()
{
    const Scene* const scene = TheGame() != nullptr ? TheGame()->CurrentScene() : nullptr;
    return scene != nullptr ? scene->CurrentNode() : nullptr;
}

inline std::string CurrentNodeName()
{
    const SceneNode* const node = CurrentNode();
    return node != nullptr ? node->Name() : "";
}

inline std::string CurrentSceneKey()
{
    const Scene* const scene = TheGame() != nullptr ? TheGame()->CurrentScene() : nullptr;
    return scene != nullptr ? scene->SceneKey() : "";
}

// At the node, with no walk or turn under way.
inline bool StandingAt(const char* scene, const char* node)
{
    const Scene* const current = TheGame() != nullptr ? TheGame()->CurrentScene() : nullptr;
    return current != nullptr && CurrentSceneKey() == scene && CurrentNodeName() == node
        && current->WalkTarget() == nullptr && !current->IsTurning() && !current->IsFadingOut() && AdventureShown();
}

inline PanoNode* CurrentPano()
{
    return dynamic_cast<PanoNode*>(CurrentNode());
}

// The screen centre of a control of a shown screen, found by the name its file gives.
inline std::optional<Point> ControlCentre(const GuiScreen* screen, const char* name)
{
    if (screen == nullptr) {
        return std::nullopt;
    }
    const GuiControl* const control = screen->ControlById(screen->Handler().IdOf(name));
    if (control == nullptr) {
        return std::nullopt;
    }
    return Point {(control->Left() + control->Right()) / 2, (control->Top() + control->Bottom()) / 2};
}

inline std::optional<Point> MenuControl(const char* name)
{
    return TheGame() != nullptr ? ControlCentre(TheGame()->MenuScreens()->Current(), name) : std::nullopt;
}

inline std::optional<Point> BarControl(const char* name)
{
    return TheGame() != nullptr ? ControlCentre(TheGame()->GameScreens()->Find("adventure"), name) : std::nullopt;
}

// The item is in the inventory.
inline bool Holds(const char* const item)
{
    const Item* const found = g_itemTable != nullptr ? g_itemTable->FindItem(item) : nullptr;
    return found != nullptr && found->inInventory;
}

// The item is on the cursor, taken to hand.
inline bool HeldIs(const char* const item)
{
    const Item* const held = g_itemTable != nullptr ? g_itemTable->HeldItem() : nullptr;
    return held != nullptr && std::string(held->name) == item;
}

// The drawer's control that shows the item, as far as the drawer is scrolled.
inline std::optional<Point> SlotOf(const char* const item)
{
    const Item* const found = g_itemTable != nullptr ? g_itemTable->FindItem(item) : nullptr;
    const GuiScreen* const bar = TheGame() != nullptr ? TheGame()->GameScreens()->Find("adventure") : nullptr;
    const auto* const handler = bar != nullptr ? dynamic_cast<const AdventureHandler*>(&bar->Handler()) : nullptr;
    for (i32 shown = 0; found != nullptr && handler != nullptr && shown < InventoryView::kVisibleSlots; ++shown) {
        if (handler->Bar().Inventory().ShownId(shown) == found->id) {
            return BarControl(("slot_" + std::to_string(shown + 1)).c_str());
        }
    }
    return std::nullopt;
}

// The screen points of the enabled hotspot of that id, on a grid above the bar.
inline std::vector<Point> HotspotPixels(const PanoNode& node, const i32 id)
{
    std::vector<Point> pixels;
    for (const PanoHotspot& hotspot : node.Hotspots()) {
        if (hotspot.id != id || !hotspot.enabled) {
            continue;
        }
        for (i32 y = 5; y < kSceneBottom; y += 10) {
            for (i32 x = 5; x < kWidth; x += 10) {
                if (HotspotContains(hotspot, PickDirection(node.Cameras().panorama, x, y))) {
                    pixels.push_back({x, y});
                }
            }
        }
    }
    return pixels;
}

inline std::optional<Point> HotspotCentre(const PanoNode& node, const i32 id)
{
    const std::vector<Point> pixels = HotspotPixels(node, id);
    if (pixels.empty()) {
        return std::nullopt;
    }
    i64 sumX = 0;
    i64 sumY = 0;
    for (const Point& pixel : pixels) {
        sumX += pixel.x;
        sumY += pixel.y;
    }
    const i64 count = static_cast<i64>(pixels.size());
    return Point {static_cast<i32>(sumX / count), static_cast<i32>(sumY / count)};
}

inline bool NearCentre(const Point& point)
{
    return std::abs(point.x - kCentreX) < 150 && std::abs(point.y - kCentreY) < 150;
}

// Where the current node's camera shows the point of the scene, in screen pixels.
inline Point ScreenPointOf(const Vec3& point)
{
    Camera& camera = *CurrentNode()->GetCamera();
    const Vec4 clip = (camera.View() * camera.Projection()).Transform(point);
    return {static_cast<i32>((clip.x / clip.w * 0.5f + 0.5f) * static_cast<f32>(kWidth)),
            static_cast<i32>((0.5f - clip.y / clip.w * 0.5f) * static_cast<f32>(kHeight))};
}

// The current panorama's overlay of that name is shown.
inline bool PanoLayerShown(const char* name)
{
    PanoNode* const node = CurrentPano();
    Panorama* const panorama = node != nullptr ? node->GetPanorama() : nullptr;
    const i32 layer = panorama != nullptr ? panorama->FindLayer(name) : -1;
    return layer >= 0 && panorama->Layer(layer).IsVisible();
}

// A layer of the current stand node by name is shown.
inline bool LayerShown(const char* const name)
{
    const auto* const stand = dynamic_cast<const StandNode*>(CurrentNode());
    if (stand == nullptr) {
        return false;
    }
    const LayerList& layers = stand->BackLayers();
    for (i32 i = 0; i < layers.Count(); ++i) {
        if (CompareNoCase(layers.At(i).Name(), name) == 0) {
            return layers.At(i).IsVisible();
        }
    }
    return false;
}

// The drawer of the interface bar is shown and open to the mouse.
inline bool DrawerShown()
{
    const GuiScreen* const bar = TheGame() != nullptr ? TheGame()->GameScreens()->Find("adventure") : nullptr;
    const std::optional<Point> slot = BarControl("slot_1");
    const GuiControl* const control = bar != nullptr && slot ? bar->ControlAt(slot->x, slot->y) : nullptr;
    return control != nullptr && control->IsVisible();
}

// The interface bar's control of that name (its screen file's) is shown.
inline bool BarControlShown(const char* name)
{
    const GuiScreen* const bar = TheGame() != nullptr ? TheGame()->GameScreens()->Find("adventure") : nullptr;
    const GuiControl* const control = bar != nullptr ? bar->ControlById(bar->Handler().IdOf(name)) : nullptr;
    return control != nullptr && control->IsVisible();
}

// The interface bar's buttons are shown.
inline bool BarShown()
{
    return BarControlShown("menu");
}

inline GameState CaptureGameState()
{
    GameState state;
    state.scene = CurrentSceneKey();
    state.node = CurrentNodeName();
    if (const SceneNode* const node = CurrentNode()) {
        state.pitch = node->GetRotation()[0];
        state.yaw = node->GetRotation()[1];
    }
    for (i32 slot = 0; slot < ItemTable::kSlotCount; ++slot) {
        state.slots[static_cast<std::size_t>(slot)] = g_itemTable != nullptr ? g_itemTable->SlotItemId(slot) : -1;
    }
    for (const char* variable : kVariables) {
        state.variables[variable] = TheGame() != nullptr ? TheGame()->GetVariable(variable) : -1;
    }
    return state;
}

// The share of pixels brighter than near-black in a rectangle of a top-row-first,
// blue-green-red frame.
inline f64 LitShare(const Bitmap& frame, const i32 left, const i32 top, const i32 right, const i32 bottom)
{
    if (!frame.HasPixels()) {
        return 0.0;
    }
    f64 lit = 0.0;
    for (i32 y = top; y < bottom; ++y) {
        const u8* const row = frame.Pixels() + static_cast<std::ptrdiff_t>(y) * frame.Pitch();
        for (i32 x = left; x < right; ++x) {
            const u8* const pixel = row + x * 3;
            lit += (pixel[0] + pixel[1] + pixel[2]) > 30 ? 1.0 : 0.0;
        }
    }
    return lit / static_cast<f64>((right - left) * (bottom - top));
}

// The red, green and blue of a frame pixel are within the tolerance of the colour given.
inline bool PixelNear(const Bitmap& frame, const i32 x, const i32 y, const std::array<i32, 3>& rgb, const i32 tolerance)
{
    if (!frame.HasPixels()) {
        return false;
    }
    const u8* const pixel = frame.Pixels() + static_cast<std::ptrdiff_t>(y) * frame.Pitch() + x * 3;
    return std::abs(pixel[2] - rgb[0]) <= tolerance && std::abs(pixel[1] - rgb[1]) <= tolerance
        && std::abs(pixel[0] - rgb[2]) <= tolerance;
}

// The pixels of a rectangle of the frame whose colour is near the one given, as PixelNear judges.
inline i32 NearCount(const Bitmap& frame, const i32 left, const i32 top, const i32 right, const i32 bottom,
                     const std::array<i32, 3>& rgb, const i32 tolerance)
{
    i32 count = 0;
    for (i32 y = top; y < bottom; ++y) {
        for (i32 x = left; x < right; ++x) {
            count += PixelNear(frame, x, y, rgb, tolerance) ? 1 : 0;
        }
    }
    return count;
}

// The yellow of a panorama's marks (the frames and names of the places to click), in the box of
// 200 x 130 pixels around the point.
inline i32 MarkInkAround(const Bitmap& frame, const Point& centre)
{
    return NearCount(frame, std::max(0, centre.x - 100), std::max(0, centre.y - 65), std::min(kWidth, centre.x + 100),
                     std::min(kSceneBottom, centre.y + 65), {250, 220, 40}, 25);
}

// A menu page: the background's frame at the left edge and the title's ink across the top.
inline void ExpectMenuPicture(const Bitmap& frame)
{
    EXPECT_TRUE(PixelNear(frame, 5, 300, {120, 110, 80}, 16)) << "the menu background is drawn";
    bool titleInk = false;
    for (i32 x = 220; x < 580 && !titleInk; ++x) {
        titleInk = PixelNear(frame, x, 70, {240, 220, 150}, 30);
    }
    EXPECT_TRUE(titleInk) << "the title is drawn across the top";
    EXPECT_GT(LitShare(frame, 0, 0, kWidth, kHeight), 0.9) << "the menu covers the screen";
}

template <class Node>
Node* CurrentAs()
{
    return dynamic_cast<Node*>(CurrentNode());
}

// The bar's dialogue choice list.
inline const GuiADialogue* ChoiceList()
{
    const GuiScreen* const bar = TheGame()->GameScreens()->Find("adventure");
    return bar != nullptr ? dynamic_cast<const GuiADialogue*>(bar->ControlById(bar->Handler().IdOf("dialogue")))
                          : nullptr;
}

// Where the bar's screen file places the choice list once it has slid in.
constexpr i32 kChoiceListTop = 458;

// The choice list holds that many lines from its first and has slid in.
inline bool ChoicesShown(const i32 lineCount)
{
    const GuiADialogue* const list = ChoiceList();
    return list != nullptr && list->LineCount() == lineCount && list->FirstLine() == 0 && list->Top() == kChoiceListTop;
}

// The share of near-white pixels in a rectangle of the frame: snow, smoke or a subtitle's text
// drawn over a picture that has none there.
inline f64 WhiteShare(const Bitmap& frame, const i32 left, const i32 top, const i32 right, const i32 bottom)
{
    return NearCount(frame, left, top, right, bottom, {235, 235, 235}, 20) / static_cast<f64>((right - left) * (bottom - top));
}

// A full-screen page of the epilogue, with nothing of another scene over it: no effect, no
// subtitle and no stray white above its own centred label.
inline void ExpectUncoveredPage(const Bitmap& frame)
{
    EXPECT_EQ(CurrentSceneKey(), "scene_08") << "the epilogue has a scene of its own";
    EXPECT_EQ(TheGame()->CurrentScene()->Snow(), nullptr) << "no snow falls there";
    EXPECT_FALSE(BarControlShown("subtitle_bg")) << "no subtitle is left over";
    EXPECT_FALSE(BarShown()) << "the interface bar is hidden over the page";
    EXPECT_LT(WhiteShare(frame, 0, 0, kWidth, 200), 0.001) << "nothing is drawn over the page's top";
    EXPECT_LT(WhiteShare(frame, 0, 400, kWidth, 530), 0.001) << "nothing is drawn over the page's bottom";
}

// The script: steps run one after the other, one call per presented frame while no scheduled
// input is left to send. A step answers true when it is complete; its picture is taken after
// its settling frames (fades finishing). A step fails when its frames run out, counted only while
// no worker's start is awaited, so that its allowance is the same on a fast or a loaded machine.
// While the program runs, a watch on its main loop ends the test process when frames stop.
class Playthrough {
public:
    using Tick = std::function<bool()>;

    explicit Playthrough(std::string runName) : run(std::move(runName)), mainLoop(run) {}

    void Add(std::string name, Tick tick, const i32 settleFrames = 2)
    {
        steps.push_back({std::move(name), std::move(tick), std::max(settleFrames, 1)});
    }

    // Called before each presented frame: the clock and the sound move on by one frame, then the
    // script.
    void OnFrame(ScriptSoundOutput& sound)
    {
        mainLoop.FrameBegins(index < steps.size() ? std::string_view(steps[index].name) : std::string_view());
        sound.Advance(g_clock.NextFrame());
        if (watcher && watcher()) {
            watcher = nullptr;
        }
        if (!entered) {
            // The pointer enters the window first, as the desktop reports it.
            entered = true;
            SDL_Event enter = window_test::WindowChange(Window(), SDL_WINDOWEVENT_ENTER);
            SDL_PushEvent(&enter);
            return;
        }
        if (!scheduled.empty()) {
            for (SDL_Event& event : scheduled.front()) {
                SDL_PushEvent(&event);
            }
            scheduled.pop_front();
            return;
        }
        if (finished) {
            return;
        }
        if (index >= steps.size()) {
            finished = true;
            return;
        }
        Step& step = steps[index];
        if (settling > 0) {
            if (--settling == 0) {
                Capture(step.name);
                ++index;
                stepFrames = 0;
            }
            return;
        }
        if (!StepGoesOn()) {
            const std::string awaited = pendingGuard ? AwaitedWorkerNames() : "";
            ADD_FAILURE() << run << ": step \"" << step.name << "\" did not complete (node " << CurrentNodeName()
                          << ", menu " << MenuTop()
                          << (pendingGuard ? ", a worker's first result awaited past its guard: " : "") << awaited
                          << ")";
            Capture(step.name + "_timeout");
            Abort();
            return;
        }
        if (step.tick()) {
            settling = step.settleFrames;
        }
    }

    // Every step may take that many frames from now on (kStepFrameLimit unless set).
    void SetStepFrameLimit(const i32 frames) { stepFrameLimit = frames; }
    // A worker's first result may be awaited that long from now on, a wait under way included
    // (HangGuard::kLimit unless set).
    void SetAwaitedStartLimit(const std::chrono::steady_clock::duration limit)
    {
        awaitedStartLimit = limit;
        pendingGuard.reset();
    }
    // The watch on the program's main loop, which the run starts and stops.
    MainLoopWatch& MainLoop() { return mainLoop; }

    // Stops the program: the script failed.
    void Abort()
    {
        finished = true;
        scheduled.clear();
        SDL_Event quit = window_test::Quit();
        SDL_PushEvent(&quit);
    }

    // The step under way; empty once every step is complete.
    std::string CurrentStepName() const { return index < steps.size() ? steps[index].name : ""; }
    const Bitmap& Frame() const { return frame; }

    // The frame about to be presented, read back.
    const Bitmap& ReadFrame()
    {
        g_renderDevice->ReadBackBuffer(0, 0, kWidth, kHeight, &frame);
        return frame;
    }

    // Called on every presented frame from now on, whatever step runs and whatever input is sent,
    // until it answers true.
    void Watch(Tick frameWatcher) { watcher = std::move(frameWatcher); }

    // Input for the coming frames, one batch per frame.
    void Schedule(std::vector<SDL_Event> batch) { scheduled.push_back(std::move(batch)); }
    void MoveTo(const Point& point)
    {
        const Point at = ToWindow(point);
        Schedule({window_test::Motion(Window(), at.x, at.y)});
    }
    void Press(const Point& point)
    {
        const Point at = ToWindow(point);
        Schedule({window_test::Motion(Window(), at.x, at.y),
                  window_test::Button(SDL_MOUSEBUTTONDOWN, Window(), SDL_BUTTON_LEFT, at.x, at.y)});
    }
    // A press at the point and a move on to another within the same frame: the frame that sees
    // the press finds the pointer already at `to`.
    void PressAndMove(const Point& point, const Point& to)
    {
        const Point at = ToWindow(point);
        const Point moved = ToWindow(to);
        Schedule({window_test::Motion(Window(), at.x, at.y),
                  window_test::Button(SDL_MOUSEBUTTONDOWN, Window(), SDL_BUTTON_LEFT, at.x, at.y),
                  window_test::Motion(Window(), moved.x, moved.y)});
    }
    void Release(const Point& point)
    {
        const Point at = ToWindow(point);
        Schedule({window_test::Button(SDL_MOUSEBUTTONUP, Window(), SDL_BUTTON_LEFT, at.x, at.y)});
    }
    void Click(const Point& point)
    {
        Press(point);
        Release(point);
        Schedule({});
    }
    void PressKey(const SDL_Scancode key)
    {
        Schedule({window_test::Key(SDL_KEYDOWN, Window(), key)});
        Schedule({window_test::Key(SDL_KEYUP, Window(), key)});
        Schedule({});
    }

    // Clicks the point once, then waits for the condition.
    Tick ClickThen(std::function<std::optional<Point>()> where, std::function<bool()> done)
    {
        return [this, where = std::move(where), done = std::move(done), clicked = false]() mutable {
            if (!clicked) {
                const std::optional<Point> point = where();
                if (!point) {
                    return false;
                }
                Click(*point);
                clicked = true;
                return false;
            }
            return done();
        };
    }

    // Drags the view until the hotspot's middle is near the screen's middle: a turn to the right
    // while it is out of sight, then towards it.
    Tick AimAt(const i32 hotspotId)
    {
        return [this, hotspotId, dragging = false]() mutable {
            const PanoNode* const node = CurrentPano();
            if (node == nullptr) {
                return false;
            }
            const std::optional<Point> centre = HotspotCentre(*node, hotspotId);
            const Point grip {kCentreX, kCentreY};
            if (centre && NearCentre(*centre)) {
                if (dragging) {
                    dragging = false;
                    // Let go away from the grip, so the turn never ends in a click on whatever
                    // lies under the middle of the view.
                    Release({grip.x, grip.y - 100});
                    Schedule({});
                    return false;
                }
                return true;
            }
            if (!dragging) {
                Press(grip);
                dragging = true;
            }
            Point pull {grip.x + 200, grip.y};
            if (centre) {
                pull.x = grip.x + std::clamp((centre->x - kCentreX) / 2, -200, 200);
                pull.y = grip.y + std::clamp((centre->y - kCentreY) / 2, -150, 150);
            }
            MoveTo(pull);
            return false;
        };
    }

    // Aims at the hotspot, then clicks its middle.
    void AimAndClick(const std::string& name, const i32 hotspotId, std::function<bool()> done, const i32 settle = 2)
    {
        Add(name + "_aim", AimAt(hotspotId));
        Add(name,
            ClickThen(
                [hotspotId]() -> std::optional<Point> {
                    const PanoNode* const node = CurrentPano();
                    return node != nullptr ? HotspotCentre(*node, hotspotId) : std::nullopt;
                },
                std::move(done)),
            settle);
    }

    static SDL_Window* Window() { return SDL_GL_GetCurrentWindow(); }

    // The window position of a point of the 800 x 600 picture, which the window may letterbox.
    static Point ToWindow(const Point& point)
    {
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(Window(), &width, &height);
        const Win32Letterbox box = Win32ComputeLetterbox(width, height);
        const auto scale = [](const i32 value, const int size, const int logical) {
            return (value * size + logical - 1) / logical;
        };
        return {box.x + scale(point.x, box.width, kWidth), box.y + scale(point.y, box.height, kHeight)};
    }

private:
    struct Step {
        std::string name;
        Tick tick;
        i32 settleFrames = 1;
    };

    // A frame counts against the step's limit unless a worker's start is awaited: that comes in
    // real time, so the wait is bounded by a HangGuard from its beginning instead. False once the
    // step is out of frames or the wait out of time.
    bool StepGoesOn()
    {
        if (WorkerStartPending()) {
            if (!pendingGuard) {
                pendingGuard.emplace(awaitedStartLimit);
            }
            return !pendingGuard->Expired();
        }
        pendingGuard.reset();
        return ++stepFrames <= stepFrameLimit;
    }

    void Capture(const std::string& name)
    {
        ReadFrame();
        char file[128];
        std::snprintf(file, sizeof file, "%s_%02zu_%s.bmp", run.c_str(), ++captured, name.c_str());
        if (frame.HasPixels()) {
            WriteBmp(ArtifactPath("e2e", file), frame.Width(), frame.Height(), frame.Pixels(), frame.Pitch(), 3);
        }
    }

    std::string run;
    std::vector<Step> steps;
    std::size_t index = 0;
    i32 stepFrames = 0;
    i32 stepFrameLimit = kStepFrameLimit;
    std::chrono::steady_clock::duration awaitedStartLimit = HangGuard::kLimit;
    std::optional<HangGuard> pendingGuard;
    i32 settling = 0;
    bool finished = false;
    bool entered = false;
    std::size_t captured = 0;
    std::deque<std::vector<SDL_Event>> scheduled;
    Tick watcher;
    Bitmap frame;
    MainLoopWatch mainLoop;
};

// Moves the mouse down the choice list of that many lines until the row is hovered, clicks it,
// then waits for the condition.
inline Playthrough::Tick ChooseRow(Playthrough& script, const i32 lineCount, const i32 row, std::function<bool()> done)
{
    return [&script, lineCount, row, done = std::move(done), y = -1, clicked = false]() mutable {
        if (clicked) {
            return done();
        }
        const GuiADialogue* const list = ChoiceList();
        if (list == nullptr || !ChoicesShown(lineCount)) {
            return false;
        }
        const Point at {list->Left() + 60, y};
        if (y >= 0 && list->HoveredLine() == row) {
            script.Click(at);
            clicked = true;
            return false;
        }
        y = y < list->Top() || y > list->Bottom() ? list->Top() + 2 : y + 4;
        script.MoveTo({list->Left() + 60, y});
        return false;
    };
}

// The top screen of the game's screens (the bar, or what opened over it).
inline std::string GameTop()
{
    return TheGame() != nullptr ? TopScreen(TheGame()->GameScreens()) : "";
}

inline GuiScreen* GameScreen(const char* name)
{
    return TheGame() != nullptr ? TheGame()->GameScreens()->Find(name) : nullptr;
}

// The middle of a control of the game's top screen, while that screen is on top.
inline std::optional<Point> GameControl(const char* screen, const char* name)
{
    return GameTop() == screen ? ControlCentre(GameScreen(screen), name) : std::nullopt;
}

inline bool GameMenuShown()
{
    return MenuActive() && MenuTop() == "game_menu";
}

// The game menu, opened from the bar.
inline void AddGameMenu(Playthrough& play, const std::string& name)
{
    play.Add(name, play.ClickThen([] { return BarControl("menu"); }, GameMenuShown), kFadeFrames);
}

// Back on the game menu with slot 1's file written.
inline bool SlotOneSaved()
{
    char path[kPathFieldSize];
    return MenuTop() == "game_menu" && SaveSlotPath(TheGame()->GetLevelDir(), 1, path) && IsExistingFile(path);
}

// The game menu opened from the bar, its save screen, and the game saved into slot 1.
inline void AddSaveIntoSlotOne(Playthrough& play)
{
    AddGameMenu(play, "game_menu");
    play.Add("save_screen", play.ClickThen([] { return MenuControl("save"); }, [] { return MenuTop() == "save"; }), 10);
    play.Add("save_slot", play.ClickThen([] { return MenuControl("slot_1"); }, SlotOneSaved), 10);
}

// The game menu's load screen.
inline void AddLoadScreen(Playthrough& play)
{
    play.Add("load_screen", play.ClickThen([] { return MenuControl("load"); }, [] { return MenuTop() == "load"; }), 10);
}

// On the load screen: slot 1 chosen, the question answered with OK, and the game it holds goes on
// at the far end of the courtyard.
inline void AddLoadSlotOne(Playthrough& play, const std::string& loadedStep)
{
    play.Add("confirm_load", play.ClickThen([] { return MenuControl("slot_1"); },
                                            [] { return MenuTop() == "msg_okcancel"; }),
             10);
    play.Add(loadedStep, play.ClickThen([] { return MenuControl("ok"); }, [] { return StandingAt("scene_09", "n2"); }),
             kFadeFrames);
}

// A card of the sample, named by what it says: the card's paper fills most of its rectangle and
// its dark writing is on it.
inline Playthrough::Tick CardShown(Playthrough& play, const Point topLeft, const Point bottomRight, std::string what)
{
    return [&play, topLeft, bottomRight, what = std::move(what)] {
        const Bitmap& frame = play.ReadFrame();
        const i32 area = (bottomRight.x - topLeft.x) * (bottomRight.y - topLeft.y);
        EXPECT_GT(NearCount(frame, topLeft.x, topLeft.y, bottomRight.x, bottomRight.y, {235, 225, 200}, 20), area / 2)
            << "the card that says " << what << " shows";
        EXPECT_GT(NearCount(frame, topLeft.x, topLeft.y, bottomRight.x, bottomRight.y, {40, 30, 20}, 30), area / 50)
            << "the card that says " << what << " has its writing";
        return true;
    };
}

// A room's card that says what its places are for.
inline Playthrough::Tick PurposeCardShown(Playthrough& play, const Point topLeft, const Point bottomRight)
{
    return CardShown(play, topLeft, bottomRight, "what the places are for");
}

// Waits until the bar button's blinking highlight shows, clicks the middle of the button at once,
// then waits for the condition (the screen the button opens).
inline Playthrough::Tick ClickWhileBlinking(Playthrough& play, const char* button, const char* highlight,
                                            std::function<bool()> done)
{
    return [&play, button, highlight, done = std::move(done), clicked = false]() mutable {
        if (clicked) {
            return done();
        }
        const std::optional<Point> at = BarControl(button);
        if (!at || !BarControlShown(highlight)) {
            return false;
        }
        play.Click(*at);
        clicked = true;
        return false;
    };
}

// The pointer rests on the point for a few frames: the cursor shows the hand there, as over every
// place that answers a click.
inline Playthrough::Tick HandShownOver(Playthrough& play, const Point point, std::string what)
{
    return [&play, point, what = std::move(what), frames = 0]() mutable {
        if (frames == 0) {
            play.MoveTo(point);
        }
        if (++frames < 5) {
            return false;
        }
        EXPECT_EQ(g_cursorManager != nullptr ? g_cursorManager->CurrentId() : -1, CursorIdByName("hand"))
            << "the hand shows over " << what;
        return true;
    };
}

// Waits for the frame to show what is timed, at most that many frames, then checks it.
inline Playthrough::Tick FrameShowsWithin(Playthrough& play, const i32 frames, std::function<bool(const Bitmap&)> shown,
                                   std::function<void(const Bitmap&)> check)
{
    return [&play, frames, shown = std::move(shown), check = std::move(check), waited = 0]() mutable {
        const Bitmap& frame = play.ReadFrame();
        if (!shown(frame) && ++waited < frames) {
            return false;
        }
        check(frame);
        return true;
    };
}

class EndToEndGlTest : public testing::Test {
protected:
    void SetUp() override
    {
        installation.emplace(folder.Path(), user.Path(), &ScriptClock);
        ASSERT_TRUE(installation->Ready()) << "build the sample_data target";
    }

    void TearDown() override { installation.reset(); }

    // One start of the program with the script driving it; its exit status.
    i32 RunProgram(Playthrough& script)
    {
        D3D8Overrides() = {};
        D3D8Overrides().beforePresent = [this, &script]() { script.OnFrame(sound); };
        // From the program's start to the end of its shutdown, joins included.
        script.MainLoop().Start();
        i32 status = 0;
        {
            Application application;
            status = application.Run();
        }
        script.MainLoop().Stop();
        D3D8Overrides() = {};
        return status;
    }

    // A last step that quits, then the run: the program ends well, having played every step.
    void QuitAndRun(Playthrough& script)
    {
        script.Add("quit", [&script] {
            script.Abort();
            return false;
        });
        EXPECT_EQ(RunProgram(script), 0);
        EXPECT_EQ(script.CurrentStepName(), "quit");
    }

    // The logo, skipped with a click, then the main menu.
    static void AddStartUp(Playthrough& script)
    {
        script.Add("logo", script.ClickThen([] { return Point {kCentreX, kCentreY}; },
                                            [] { return MenuActive() && MenuTop() == "main_menu"; }),
                   kFadeFrames);
        script.Add("main_menu_check", [&script] {
            ExpectMenuPicture(script.ReadFrame());
            return true;
        });
    }

    // New game (confirming that the current game is dropped, when one exists), the intro
    // skipped with Esc.
    static void AddNewGame(Playthrough& script)
    {
        script.Add("new_game", script.ClickThen([] { return MenuControl("new_game"); }, [&script, skipped = false]() mutable {
            if (MenuActive() && MenuTop() == "msg_okcancel") {
                if (const std::optional<Point> ok = MenuControl("ok")) {
                    script.Click(*ok);
                }
                return false;
            }
            if (TheGame()->IsIntroPending()) {
                if (!skipped) {
                    script.PressKey(SDL_SCANCODE_ESCAPE);
                    skipped = true;
                }
                return false;
            }
            return StandingAt("scene_01", "n1");
        }),
                   kFadeFrames);
    }

    static void ExpectAdventurePicture(const Bitmap& frame)
    {
        EXPECT_GT(LitShare(frame, 300, 100, 500, 400), 0.9) << "the panorama fills the view";
        EXPECT_GT(LitShare(frame, 10, 546, 50, 586), 0.5) << "the bar's menu button is drawn";
    }

    TempFolder folder;
    TempFolder user;
    std::optional<ProgramInstallation> installation;
    // Sounds play on the script's clock, not in real time.
    ScriptSoundOutput sound;
};

// The default step of the program's clock per frame, and one a little longer than a movie frame
// (40 ms at 25 fps), in which movies play without waiting for their next picture.
constexpr LONGLONG kDefaultFrameTicks = 20'000'000;
constexpr LONGLONG kMovieFrameTicks = 41'000'000;

// The plays that are mostly movies (talks, calls, the endings) run at the movie pace.
class EndToEndMoviePacedGlTest : public EndToEndGlTest {
protected:
    void SetUp() override
    {
        EndToEndGlTest::SetUp();
        g_clock.SetFrameStep(kMovieFrameTicks);
    }
    void TearDown() override
    {
        g_clock.SetFrameStep(kDefaultFrameTicks);
        EndToEndGlTest::TearDown();
    }
};
}  // namespace e2e
