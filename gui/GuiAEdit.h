#pragma once

#include "gui/GuiTextField.h"

#include <string>

// A short fixed-length field of the game's screens ("aedit"): a "|" at the end shows the caret
// while focused; the focus moves on when the field is full and back on Backspace when empty.
class GuiAEdit : public GuiTextField {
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

    // With the caret while focused.
    std::string ShownText() const;
    i32 TextWidth() const { return textWidth; }

private:
    void Rebuild();

    i32 textWidth = 0;
    f32 rotation = 0.0f;
};
