#pragma once

#include "gui/ColourVertex.h"
#include "gui/GuiTextField.h"

#include <string>

// Control messages of the text fields.
enum EditMessage : i32 {
    // b = text: the field's text, cut to its length.
    kAEditSetText = 0,
    // a = most bytes, b = a buffer of a + 1 bytes: the text, ended by a zero byte.
    kAEditGetText = 1,
    // The field leaves the focus order; a focused field passes the focus on.
    kEditLeave = 10,
    kEditSetText = 11,
    kEditGetText = 12,
};

// Editing keys (virtual key codes) and characters the fields know.
enum EditKey : i32 {
    kEditKeyEnd = 35,
    kEditKeyHome = 36,
    kEditKeyLeft = 37,
    kEditKeyRight = 39,
    kEditKeyDelete = 46,
};
inline constexpr i32 kBackspaceChar = 8;
inline constexpr i32 kTabChar = 9;
// Longest field in bytes.
inline constexpr i32 kEditLongest = 4096;

// A one-line text field ("edit") with a caret, a scrolled view, editing keys and an optional
// password mask. Text is single bytes of the data's code page.
class GuiEdit : public GuiTextField {
public:
    GuiEdit(i32 x, i32 y, i32 w, i32 h, i32 id, IGuiHandler* owner);

    // "properties": len, font, upper, password, rgba.
    void Load(const TiXmlElement& element, const char* folder) override;
    i32 Message(i32 msg, intptr_t a, intptr_t b) override;
    void OnChar(i32 ch) override;
    void OnKey(i32 key) override;
    void OnSetFocus() override { hasFocus = 1; }
    void OnKillFocus() override { hasFocus = 0; }
    void OnMoved() override { Update(); }
    void Draw() override;

    i32 Caret() const { return caret; }
    i32 ViewStart() const { return viewStart; }
    i32 ViewEnd() const { return viewEnd; }
    // The bytes the field shows: the view of the text or of its mask.
    std::string ShownText() const;
    // Screen x of the caret line.
    f32 CaretX() const { return caretLine[0].x; }

private:
    void SetText(const char* value);
    // The view and the caret after a change.
    void Update();
    i32 ShownWidth(const std::string& shown, i32 from, i32 to) const;

    ColourVertex caretLine[2];
    i32 caret = 0;
    i32 viewStart = 0;
    i32 viewEnd = 0;
    u8 password = 0;
};
