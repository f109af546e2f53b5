/*
 * Holds what text fields share: reading their properties, storing and copying out length-limited
 * text, and giving up the focus. ReadFieldProperties sets the limit and the upper-casing that
 * AssignText and TypedByte then apply.
 */
#include "gui/GuiTextField.h"

#include "gui/ControlText.h"
#include "gui/GuiEdit.h"
#include "gui/IControlParent.h"
#include "platform/Xml.h"

#include <algorithm>
#include <cstring>

GuiTextField::GuiTextField(const i32 x, const i32 y, const i32 w, const i32 h, const i32 id, IGuiHandler* const owner)
    : GuiControl(x, y, w, h, id, owner)
{
    focusable = 1;
}

void GuiTextField::ReadFieldProperties(const XmlElementRef& properties)
{
    properties.IntAttribute("len", maxLength);
    // AssignText casts the limit to an unsigned size, where a negative value would turn into a
    // huge one.
    maxLength = std::clamp(maxLength, 0, kEditLongest);
    properties.IntAttribute("font", fontIndex);
    properties.BoolAttribute("upper", upper);
    ReadColourAttribute(properties, "rgba", colour);
}

void GuiTextField::AssignText(const char* const value)
{
    const std::size_t length = value != nullptr ? std::strlen(value) : 0;
    text.assign(value != nullptr ? value : "", std::min(length, static_cast<std::size_t>(maxLength)));
}

void GuiTextField::CopyTextOut(const intptr_t count, char* const out) const
{
    if (out == nullptr) {
        return;
    }
    // A negative count becomes 0 before the cast, and then only the zero byte is written.
    const std::size_t copied = std::min(static_cast<std::size_t>(std::max<intptr_t>(count, 0)), text.size());
    std::memcpy(out, text.data(), copied);
    out[copied] = '\0';
}

void GuiTextField::LeaveFocusOrder()
{
    // Cleared before the Tab is sent, so the field no longer counts as focusable while the parent
    // handles it.
    focusable = 0;
    if (hasFocus != 0 && parent != nullptr) {
        parent->OnChar(kTabChar);
    }
}

u8 GuiTextField::TypedByte(const i32 ch) const
{
    return upper != 0 ? UpperCase1250(static_cast<u8>(ch)) : static_cast<u8>(ch);
}
