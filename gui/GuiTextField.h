#pragma once

#include "gui/GuiControl.h"
#include "gui/TextLine.h"

#include <string>

// What the two text fields share: single-byte text of the data's code page up to a maximum
// length, a font, a colour, optional upper-casing, and the focus.
class GuiTextField : public GuiControl {
public:
    GuiTextField(i32 x, i32 y, i32 w, i32 h, i32 id, IGuiHandler* owner);

    const std::string& Text() const { return text; }
    i32 MaxLength() const { return maxLength; }
    bool HasFocus() const { return hasFocus != 0; }
    const TextLine& Line() const { return line; }

protected:
    // "len" (clamped to 0..kEditLongest), "font", "upper" and "rgba" of the "properties" element.
    void ReadFieldProperties(const XmlElementRef& properties);
    // At most maxLength bytes of the string; empty for null.
    void AssignText(const char* value);
    // min(count, length) bytes into out, ended by a zero byte: out holds count + 1 bytes.
    void CopyTextOut(intptr_t count, char* out) const;
    // Out of the focus order; a focused field passes the focus on as a typed Tab would.
    void LeaveFocusOrder();
    // The byte a typed character stores, upper-cased when the field says so.
    u8 TypedByte(i32 ch) const;

    TextLine line;
    f32 colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    std::string text;
    i32 fontIndex = 0;
    u8 hasFocus = 0;
    i32 maxLength = 256;
    u8 upper = 0;
};
