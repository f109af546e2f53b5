#pragma once

#include "platform/Types.h"

#include <cstdint>

class IControlParent;
class IGuiHandler;
class TiXmlElement;
class XmlElementRef;

// Longest hint text of a control, in bytes.
inline constexpr i32 kHintTextLength = 100;

// A rectangle of the 800 x 600 screen that a page or a container drives. Mouse coordinates given
// to the operations are local: (screen x - left, screen y - top).
class GuiControl {
public:
    GuiControl(i32 x, i32 y, i32 w, i32 h, i32 id, IGuiHandler* owner);
    virtual ~GuiControl() = default;
    GuiControl(const GuiControl&) = delete;
    GuiControl& operator=(const GuiControl&) = delete;

    // Its own attributes and children; folder is the screen file's folder, ending in a backslash.
    virtual void Load(const TiXmlElement& /*element*/, const char* /*folder*/) {}
    virtual i32 Message(i32 /*msg*/, intptr_t /*a*/, intptr_t /*b*/) { return 0; }
    // The page is shown: restore picture data and reset the state.
    virtual void Show() {}
    // The page is hidden: release picture textures.
    virtual void Hide() {}
    // A group offset moved it.
    virtual void OnMoved() {}
    virtual void Draw() {}
    // Drawn once every control of the screen is: what lies over them all (a name box at the mouse).
    virtual void DrawFloating() {}
    virtual void OnPress() {}
    virtual void OnRelease() {}
    virtual void OnClick() {}
    virtual void OnMouseEnter() {}
    virtual void OnMouseLeave() {}
    virtual void OnChar(i32 /*ch*/) {}
    virtual void OnKey(i32 /*key*/) {}
    virtual void OnSetFocus() {}
    virtual void OnKillFocus() {}
    virtual void OnMouseMove(i32 /*x*/, i32 /*y*/) {}
    virtual void OnMouseDrag(i32 /*x*/, i32 /*y*/) {}
    virtual void OnMouseDown(i32 /*x*/, i32 /*y*/) {}
    virtual void OnMouseUp(i32 /*x*/, i32 /*y*/) {}

    // "group", "cursor", "ontop", "hotkey_code" and "hotkey" of a control element.
    void LoadCommonAttributes(const XmlElementRef& element);

    // Both edges inclusive: right = left + width is inside.
    bool Contains(i32 x, i32 y) const { return x >= left && x <= right && y >= top && y <= bottom; }
    // Enabled and visible: the mouse reaches it.
    bool IsLive() const { return enabled != 0 && visible != 0; }

    // Places the control at its home position moved by (dx, dy).
    void OffsetFromHome(i32 dx, i32 dy);

    i32 Left() const { return left; }
    i32 Top() const { return top; }
    i32 Right() const { return right; }
    i32 Bottom() const { return bottom; }
    i32 Width() const { return width; }
    i32 Height() const { return height; }
    i32 Id() const { return id; }
    i32 Cursor() const { return cursor; }
    i32 Hotkey() const { return hotkey; }
    i32 Group() const { return group; }
    bool IsEnabled() const { return enabled != 0; }
    bool IsVisible() const { return visible != 0; }
    bool IsFocusable() const { return focusable != 0; }
    bool IsOnTop() const { return ontop != 0; }
    const char* Hint() const { return hint; }
    IGuiHandler* Owner() const { return owner; }
    IControlParent* Parent() const { return parent; }

    void SetEnabled(bool value) { enabled = value ? 1 : 0; }
    void SetVisible(bool value) { visible = value ? 1 : 0; }
    void SetHint(const char* text);
    void SetParent(IControlParent* value) { parent = value; }

protected:
    // Width and height; right and bottom follow.
    void SetSize(i32 w, i32 h);
    // The owner's OnEvent (id, code).
    void ReportEvent(i32 code) const;
    // The owner's PlaySound, unless the number is -1.
    void RequestSound(i32 number) const;

    IControlParent* parent = nullptr;
    i32 left = 0;
    i32 top = 0;
    i32 homeX = 0;
    i32 homeY = 0;
    i32 right = 0;
    i32 bottom = 0;
    i32 width = 0;
    i32 height = 0;
    i32 id = -1;
    IGuiHandler* owner = nullptr;
    u8 enabled = 1;
    u8 visible = 1;
    u8 focusable = 0;
    i32 cursor = 0;
    i32 hotkey = -1;
    i32 group = -1;
    u8 ontop = 0;
    char hint[kHintTextLength + 1] = {};
};
