/*
 * Routes mouse, character and key input to a screen's controls and then, for moves, characters and
 * keys, to its handler. The mouse methods share hovered, focus and pressed: a move sets the hover,
 * a press may move the focus, and a release over the hovered control clicks it. Calls into
 * controls can lead to this screen being replaced, so a DispatchScope is opened before the first
 * of them and Replaced() is asked before the screen's state is used again. HoverControl, TabFocus
 * and MoveFocus take the caller's scope for that reason.
 */
#include "gui/GuiScreen.h"

#include "gui/CursorManager.h"
#include "gui/GuiControl.h"
#include "gui/GuiHandler.h"
#include "platform/InputDevice.h"

namespace {

constexpr i32 kTab = 9;

// Maps only the ASCII letters a to z, so 'q' (113) gives 81 and a digit comes back unchanged.
i32 UpperAscii(const i32 ch)
{
    return ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch;
}

bool TakesFocus(const GuiControl& control)
{
    return control.IsFocusable() && control.IsLive();
}

}  // namespace

void GuiScreen::OnMouseMove(const i32 x, const i32 y)
{
    // The position is stored before the test, so it stays current even while cursor input is off.
    lastMouseX = x;
    lastMouseY = y;
    if (!CursorInputEnabled()) {
        return;
    }
    const DispatchScope scope(*this);
    GuiControl* const control = ControlAt(x, y);
    if (control != nullptr && control != hovered) {
        if (!HoverControl(control, scope)) {
            return;
        }
    } else if (control == nullptr && hovered != nullptr) {
        SetCursorShape(0);
        // A control that stopped being live while hovered gets no leave call, but the hover is
        // still cleared below.
        if (hovered->IsLive()) {
            hovered->OnMouseLeave();
            if (scope.Replaced()) {
                return;
            }
        }
        hovered = nullptr;
    }
    if (hovered != nullptr && hovered->IsLive()) {
        // Controls receive coordinates relative to their own corner: with Left() 100 and Top() 40,
        // a pointer at (130, 50) arrives as (30, 10).
        hovered->OnMouseMove(x - hovered->Left(), y - hovered->Top());
        if (scope.Replaced()) {
            return;
        }
    }
    handler.OnMouseMove(x, y);
}

// Runs in a fixed order: hover, OnPress, focus change, then OnMouseDown with local coordinates.
// The pressed flag is set last, so a press that replaces the screen returns without setting it.
void GuiScreen::OnMouseDown(const i32 /*button*/, const i32 x, const i32 y)
{
    lastMouseX = x;
    lastMouseY = y;
    if (!CursorInputEnabled()) {
        return;
    }
    const DispatchScope scope(*this);
    const i32 index = IndexAt(x, y);
    if (index >= 0) {
        GuiControl* const control = Control(index);
        // A press that reaches a control before the pointer's move to it does (both in one frame)
        // moves the hover there first: the control left behind does not stay hovered.
        if (control != hovered && !HoverControl(control, scope)) {
            return;
        }
        control->OnPress();
        if (scope.Replaced()) {
            return;
        }
        if (control->IsFocusable() && index != focus) {
            MoveFocus(index, scope);
            if (scope.Replaced()) {
                return;
            }
        }
    }
    if (hovered != nullptr && hovered->IsLive()) {
        hovered->OnMouseDown(x - hovered->Left(), y - hovered->Top());
        if (scope.Replaced()) {
            return;
        }
    }
    pressed = 1;
}

// A click needs the release to land on the hovered control after a press. OnMouseDrag leaves
// hovered alone, so dragging from one control and letting go over another moves the hover there
// and clicks neither.
void GuiScreen::OnMouseUp(const i32 x, const i32 y)
{
    lastMouseX = x;
    lastMouseY = y;
    if (!CursorInputEnabled()) {
        return;
    }
    const DispatchScope scope(*this);
    GuiControl* const control = ControlAt(x, y);
    if (control != nullptr && control == hovered && pressed != 0) {
        control->OnClick();
        if (scope.Replaced()) {
            return;
        }
    } else if (control != nullptr) {
        if (!HoverControl(control, scope)) {
            return;
        }
    }
    if (hovered != nullptr && hovered->IsLive()) {
        hovered->OnMouseUp(x - hovered->Left(), y - hovered->Top());
        if (scope.Replaced()) {
            return;
        }
    }
    pressed = 0;
}

void GuiScreen::OnMouseDrag(const i32 x, const i32 y)
{
    lastMouseX = x;
    lastMouseY = y;
    if (!CursorInputEnabled()) {
        return;
    }
    const DispatchScope scope(*this);
    if (hovered != nullptr && hovered->IsLive()) {
        hovered->OnMouseDrag(x - hovered->Left(), y - hovered->Top());
    }
}

// Returns false once the screen has been replaced, and the caller must then return at once. The
// old control hears OnMouseLeave before hovered changes, and the cursor shape is set only after
// the new control has accepted OnMouseEnter.
bool GuiScreen::HoverControl(GuiControl* const control, const DispatchScope& scope)
{
    if (hovered != nullptr && hovered->IsLive()) {
        hovered->OnMouseLeave();
        if (scope.Replaced()) {
            return false;
        }
    }
    hovered = control;
    control->OnMouseEnter();
    if (scope.Replaced()) {
        return false;
    }
    SetCursorShape(control->Cursor());
    return true;
}

void GuiScreen::OnChar(const i32 ch)
{
    const DispatchScope scope(*this);
    // A character that matches a hotkey is used up here: neither the focused control nor the
    // handler sees it.
    if (ClickHotkey(ch, scope) || scope.Replaced()) {
        return;
    }
    // Without a focus Tab moves nothing, and TabFocus relies on this test because it uses focus as
    // an index. Focused() is read afterwards, so the control that gains the focus also receives
    // the Tab character.
    if (ch == kTab && focus != -1) {
        TabFocus(scope);
        if (scope.Replaced()) {
            return;
        }
    }
    GuiControl* const focused = Focused();
    if (focused != nullptr) {
        focused->OnChar(ch);
        if (scope.Replaced()) {
            return;
        }
    }
    handler.OnChar(ch);
}

// The first match in the order of controls wins. Only the typed character is raised to upper case,
// so a control must store its letter in upper case: 'a' and 'A' both look for 65.
bool GuiScreen::ClickHotkey(const i32 ch, const DispatchScope& scope)
{
    const i32 key = UpperAscii(ch);
    for (const auto& entry : controls) {
        GuiControl* const control = entry.get();
        // -1 marks a control without a hotkey and must not match even if the character itself is
        // -1.
        if (control->Hotkey() == -1 || control->Hotkey() != key) {
            continue;
        }
        control->OnClick();
        if (!scope.Replaced() && control != hovered) {
            control->OnMouseLeave();
        }
        // Leaving right after the click matters: OnClick may have replaced the controls this loop
        // walks over.
        return true;
    }
    return false;
}

void GuiScreen::TabFocus(const DispatchScope& scope)
{
    const i32 count = ControlCount();
    // Visits every other control once and wraps round: with 4 controls and the focus on 2, it
    // tries 3, 0 and 1, then stops.
    for (i32 index = (focus + 1) % count; index != focus; index = (index + 1) % count) {
        if (TakesFocus(*Control(index))) {
            MoveFocus(index, scope);
            return;
        }
    }
    // No other control can take the focus. The current one keeps it unless it is no longer
    // focusable, in which case the screen is left without a focus.
    GuiControl* const current = Control(focus);
    if (!current->IsFocusable()) {
        focus = -1;
        current->OnKillFocus();
    }
}

void GuiScreen::CycleFocus(const i32 step)
{
    if (focus == -1) {
        return;
    }
    const DispatchScope scope(*this);
    const i32 count = ControlCount();
    i32 index = focus;
    do {
        // The remainder of a negative number is negative in C++, so count is added before the
        // second one: from index 0 of 4 with step -1, -1 becomes 3. If no other control qualifies,
        // the search ends on the current one, which then loses and regains the focus.
        index = ((index + step) % count + count) % count;
    } while (index != focus && !TakesFocus(*Control(index)));
    MoveFocus(index, scope);
}

// The index must be that of an existing control. OnKillFocus runs while focus still names the old
// control, and OnSetFocus runs once it names the new one.
void GuiScreen::MoveFocus(const i32 index, const DispatchScope& scope)
{
    GuiControl* const previous = Focused();
    if (previous != nullptr) {
        previous->OnKillFocus();
        if (scope.Replaced()) {
            return;
        }
    }
    focus = index;
    Control(index)->OnSetFocus();
}

void GuiScreen::OnKey(const i32 key)
{
    const DispatchScope scope(*this);
    GuiControl* const focused = Focused();
    if (focused != nullptr) {
        focused->OnKey(key);
        if (scope.Replaced()) {
            return;
        }
    }
    handler.OnKey(key);
}

// One queue carries both kinds of input: codes below kKeyCodeBase are characters, and the rest are
// keys shifted up by it, so kKeyCodeBase + 5 becomes OnKey(5).
void GuiScreen::OnQueuedKey(const u32 code)
{
    if (code < kKeyCodeBase) {
        OnChar(static_cast<i32>(code));
    } else {
        OnKey(static_cast<i32>(code - kKeyCodeBase));
    }
}
