#pragma once

#include "gui/TextLine.h"
#include "platform/Types.h"

inline constexpr i32 kHintLines = 20;
inline constexpr i32 kHintLineWidth = 400;

// A hint text laid out in up to 20 lines of at most about 400 pixels, in a translucent box near
// the mouse, kept inside the 800 x 600 screen.
class HintBox {
public:
    HintBox() = default;
    HintBox(const HintBox&) = delete;
    HintBox& operator=(const HintBox&) = delete;

    // Font of the global table; none outside it.
    void SetFont(i32 index) { fontIndex = index; }
    void Show(i32 mouseX, i32 mouseY, const char* text);
    // "^" breaks a line; an at sign is drawn with the glyph of byte 148; lines break at the last
    // space before they pass 400 pixels, inside a word without one.
    void Layout(const char* text);
    void Draw(i32 mouseX, i32 mouseY);
    // The box with its top left corner at (left, top), wherever that is.
    void DrawAt(i32 left, i32 top);

    i32 LineCount() const { return lineCount; }
    const TextLine& Line(i32 index) const { return lines[index]; }
    i32 BoxWidth() const { return boxWidth; }
    i32 BoxHeight() const { return boxHeight; }
    i32 LineHeight() const { return lineHeight; }

private:
    static constexpr i32 kTextCapacity = 1024;

    // The length of the next line from start, and where the line after it begins.
    i32 FindCut(const char* start, const Font& font, i32& next) const;

    TextLine lines[kHintLines];
    i32 lineCount = 0;
    f32 colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    i32 fontIndex = 0;
    i32 boxWidth = 8;
    i32 boxHeight = 8;
    i32 lineHeight = 0;
    char text[kTextCapacity] = {};
};
