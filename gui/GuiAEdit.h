#pragma once

#include "gui/GuiControl.h"
#include "gui/TextLine.h"

#include <string>

// A short fixed-length field of the game's screens ("aedit"): a "|" at the end shows the caret
// while focused; the focus moves on when the field is full and back on Backspace when empty.
class GuiAEdit : public GuiControl {
public:
    GuiAEdit(i32 x, i32 y, i32 w, i32 h, i32 id, IGuiHandler* owner);

    // "properties": len, font, upper, rotate, rgba.
    void Load(const TiXmlElement& element, const char* folder) override;
    // kAEditSetText, kAEditGetText and kEditLeave.
    i32 Message(i32 msg, intptr_t a, intptr_t b) override;
    void OnChar(i32 ch) override;
    void OnSetFocus() override;
    void OnKillFocus() override;
    void OnMoved() override { Rebuild(); }
    void Draw() override;

    // Without the caret.
    const std::string& Text() const { return text; }
    // With the caret while focused.
    std::string ShownText() const;
    bool HasFocus() const { return hasFocus != 0; }
    i32 TextWidth() const { return textWidth; }
    const TextLine& Line() const { return line; }

private:
    void Rebuild();

    TextLine line;
    f32 colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    std::string text;
    i32 fontIndex = 0;
    u8 hasFocus = 0;
    i32 maxLength = 256;
    i32 textWidth = 0;
    u8 upper = 0;
    f32 rotation = 0.0f;
};
