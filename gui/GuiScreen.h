#pragma once

#include "graphics/Sprite.h"
#include "gui/HintBox.h"
#include "gui/IControlParent.h"
#include "gui/IGuiScreen.h"
#include "gui/Picture.h"
#include "platform/Types.h"

#include <memory>
#include <vector>

class GuiControl;
class IGuiHandler;
class IScreenHost;
class TiXmlElement;

// One page of controls built from a screen file: background, controls, hit testing, hover,
// press and click, keyboard focus, Tab, hotkeys and hints. Controls that a handler releases
// while the page dispatches input are deleted once the dispatch has returned, and the dispatch
// tells nothing more to the page's old controls.
class GuiScreen final : public IGuiScreen, public IControlParent {
public:
    // The handler's page becomes this page; the page releases it unless it is host-owned.
    explicit GuiScreen(IGuiHandler& handler);
    ~GuiScreen();
    GuiScreen(const GuiScreen&) = delete;
    GuiScreen& operator=(const GuiScreen&) = delete;

    void SetName(const char* value);
    const char* Name() const { return name; }
    // Null for a page fed by its owner (a stand node's page).
    void SetHost(IScreenHost* value) { host = value; }
    IGuiHandler& Handler() const { return handler; }

    // Always true: a missing or unreadable file leaves the page without controls and marked
    // unreadable (a screen manager does not open it), and stderr names it.
    bool LoadFromFile(const char* path);
    // The file read first: one that cannot be read leaves the page as it was and answers false.
    // Otherwise the controls are released and the page is built again from it.
    bool ReloadFromFile(const char* path);
    // The file the page was last loaded from could not be read: the page has none of its controls.
    bool IsUnreadable() const { return unreadable; }
    // The screen file the page was last loaded from; empty for a page made without one.
    const char* File() const { return file; }
    // The root attributes and the controls. False without a root.
    bool ParseRoot(const TiXmlElement* root, const char* folder);
    // Deletes every control; hover, press and focus start again as on a fresh page.
    void ReleaseControls();
    // Takes a control made in code, after those of the file; the first focusable control of the
    // page gets the focus.
    void AddControl(GuiControl* control);

    bool Show();
    void Hide();
    // The handler's update; then a hovered control that the pointer has lost without a move
    // (hidden, disabled, or moved from under it while no button is held) leaves.
    void Update();
    void UpdateHandler();
    // Background, visible controls, then the handler.
    void Draw();
    // As Draw, without the "ontop" controls.
    void DrawBelow();
    // The visible "ontop" controls, then what floats over them (an item's name box).
    void DrawOnTop();
    void DrawHint();

    // The pointer is taken from the page (a screen opened over it): the hovered control leaves and
    // the cursor shape becomes 0.
    void LosePointer();

    // Mouse input does nothing while the cursor manager takes no input; the position is still
    // recorded.
    void OnMouseMove(i32 x, i32 y);
    void OnMouseDown(i32 button, i32 x, i32 y);
    void OnMouseUp(i32 x, i32 y);
    void OnMouseDrag(i32 x, i32 y);
    // Hotkeys, Tab, then the focused control and the handler. Also what controls pass on.
    void OnChar(i32 ch) override;
    void OnKey(i32 key);
    // An entry of the input device's key queue: codes below 255 are typed characters, the others
    // navigation keys (virtual key + 255).
    void OnQueuedKey(u32 code);

    bool HitTest(i32 x, i32 y) const { return ControlAt(x, y) != nullptr; }
    // The last-created live control containing the point, edges inclusive.
    GuiControl* ControlAt(i32 x, i32 y) const;
    GuiControl* ControlById(i32 id) const;
    // Walks the focus by step (+1, -1) to the next focusable, live control, wrapping.
    void CycleFocus(i32 step);

    bool IsTransparent() const { return transparent != 0; }
    i32 OriginX() const { return originX; }
    i32 OriginY() const { return originY; }
    i32 ControlCount() const { return static_cast<i32>(controls.size()); }
    GuiControl* Control(i32 index) const { return controls[static_cast<std::size_t>(index)].get(); }
    GuiControl* Hovered() const { return hovered; }
    // Null when no control has the focus.
    GuiControl* Focused() const;

    // IGuiScreen
    bool OpenWithFile(const char* screenName, const char* file) override;
    bool Open(const char* screenName) override;
    void Close() override;
    void CloseToThis() override;
    void SetVisible(i32 id, bool visible) override;
    void SetGroupVisible(i32 group, bool visible) override;
    void SetVisibleRange(i32 idFrom, i32 idTo, bool visible) override;
    void SetEnabled(i32 id, bool enabled) override;
    i32 SendMessage(i32 id, i32 msg, intptr_t a, intptr_t b) override;
    i32 SendToPrevious(i32 msg, intptr_t a, intptr_t b) override;
    void SetGroupOffset(i32 group, i32 dx, i32 dy) override;
    void ResetGroupOffset(i32 group) override;
    bool IsHovered(i32 id) const override;
    void LoadHints(const char* path) override;

    // IControlParent
    void FocusNext() override { CycleFocus(1); }
    void FocusPrev() override { CycleFocus(-1); }

private:
    class DispatchScope;

    // The page from the root of its file (null: the file could not be read).
    void Build(const char* path, const TiXmlElement* root);
    void ParseRootAttributes(const TiXmlElement& root, const char* folder);
    void CreateControls(const TiXmlElement& root, const char* folder);
    i32 IndexAt(i32 x, i32 y) const;
    i32 IndexOf(const GuiControl* control) const;
    // Hover moves to the control: the old one leaves (when live), the new one enters and sets the
    // cursor shape. False when the page's controls were released meanwhile.
    bool HoverControl(GuiControl* control, const DispatchScope& scope);
    bool HoverLost() const;
    // The hover ends: the cursor shape becomes 0 and the control leaves, whatever its state. Only
    // within a dispatch scope, which keeps controls released by the leave until it ends.
    void EndHover();
    // A hidden or disabled control keeps no hover.
    void EndHoverOfHidden();
    bool ClickHotkey(i32 ch, const DispatchScope& scope);
    void TabFocus(const DispatchScope& scope);
    // The old focused control loses the focus, the control at the index gains it.
    void MoveFocus(i32 index, const DispatchScope& scope);
    void DrawControls(bool includeOnTop);
    enum class Layer { kAll, kBelow, kOnTop };
    // The layer's visible controls, then what floats over them; false when the controls were
    // released meanwhile (nothing more is drawn).
    bool DrawLayer(Layer layer, const DispatchScope& scope);
    bool Replaced(const u32 generation) const { return generation != controlsGeneration; }

    char name[kNameFieldSize] = {};
    char file[kPathFieldSize] = {};
    bool unreadable = false;
    IGuiHandler& handler;
    IScreenHost* host = nullptr;
    std::vector<std::unique_ptr<GuiControl>> controls;
    GuiControl* hovered = nullptr;
    Picture background;
    Sprite backgroundSprite;
    i32 originX = 0;
    i32 originY = 0;
    u8 transparent = 0;
    i32 focus = -1;
    u8 pressed = 0;
    i32 lastMouseX = 0;
    i32 lastMouseY = 0;
    HintBox hintBox;

    u32 controlsGeneration = 0;
    i32 dispatchDepth = 0;
    std::vector<std::unique_ptr<GuiControl>> retiredControls;
};

// Counts nested dispatches of a page; controls released meanwhile are deleted when the outermost
// one ends.
class GuiScreen::DispatchScope {
public:
    explicit DispatchScope(GuiScreen& page);
    ~DispatchScope();
    DispatchScope(const DispatchScope&) = delete;
    DispatchScope& operator=(const DispatchScope&) = delete;

    // The page's controls were released since the scope began.
    bool Replaced() const { return page.Replaced(generation); }

private:
    GuiScreen& page;
    const u32 generation;
};
