/*
 * Keeps a control's rectangle consistent, reads the attributes that control elements share and
 * passes events and sounds to the owner. Right and bottom are stored values derived from position
 * and size, so code that moves or resizes the control has to recompute them.
 */
#include "gui/GuiControl.h"

#include "gui/GuiHandler.h"
#include "platform/Text.h"
#include "platform/Xml.h"

#include <cstdlib>

namespace {

constexpr i32 kEnterCode = 13;

// "\n" stands for Enter; anything else is a decimal character code.
void ReadHotkey(const char* const value, i32& hotkey)
{
    // The attribute holds two characters here, a backslash and an n, not a line feed.
    if (value[0] == '\\' && value[1] == 'n') {
        hotkey = kEnterCode;
        return;
    }
    hotkey = std::atoi(value);
}

}  // namespace

GuiControl::GuiControl(const i32 x, const i32 y, const i32 w, const i32 h, const i32 id, IGuiHandler* const owner)
    : left(x), top(y), homeX(x), homeY(y), right(x + w), bottom(y + h), width(w), height(h), id(id), owner(owner)
{
}

void GuiControl::LoadCommonAttributes(const XmlElementRef& element)
{
    element.IntAttribute("group", group);
    element.IntAttribute("cursor", cursor);
    element.BoolAttribute("ontop", ontop);
    element.IntAttribute("hotkey_code", hotkey);
    // Read after "hotkey_code", so "hotkey" wins when an element has both.
    const char* const hotkeyText = element.Attribute("hotkey");
    if (hotkeyText != nullptr) {
        ReadHotkey(hotkeyText, hotkey);
    }
}

void GuiControl::OffsetFromHome(const i32 dx, const i32 dy)
{
    // Offsets do not add up: with homeX 100, dx 5 and then dx 8 give left 108, not 113.
    left = homeX + dx;
    top = homeY + dy;
    right = left + width;
    bottom = top + height;
}

void GuiControl::SetHint(const char* const text)
{
    CopyBounded(hint, text != nullptr ? text : "");
}

void GuiControl::SetSize(const i32 w, const i32 h)
{
    width = w;
    height = h;
    right = left + w;
    bottom = top + h;
}

void GuiControl::ReportEvent(const i32 code) const
{
    if (owner != nullptr) {
        owner->OnEvent(id, code);
    }
}

void GuiControl::RequestSound(const i32 number) const
{
    if (owner != nullptr && number != -1) {
        owner->PlaySound(number);
    }
}
