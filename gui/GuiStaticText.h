#pragma once

#include "gui/GuiControl.h"
#include "gui/TextLine.h"

#include <string_view>

class Font;

// Control messages of a static text.
enum StaticTextMessage : i32 {
    // a: new alignment (StaticTextAlign, 0 keeps it), b: the new text (const char*, null = empty).
    kStaticTextSetText = 0,
    // Answers the number of lines not yet scrolled away.
    kStaticTextLinesLeft = 2,
    // Starts one scroll step: the top line fades out while the rest slide up, in one second.
    kStaticTextScrollStep = 3,
    // Centres the laid-out lines vertically in the control.
    kStaticTextCentreVertically = 4,
};

enum StaticTextAlign : i32 {
    kStaticTextKeepAlign = 0,
    kStaticTextAlignLeft = 1,
    kStaticTextAlignRight = 2,
    kStaticTextAlignCentre = 3,
};

inline constexpr i32 kStaticTextMaxLines = 20;
// Bytes of text kept; longer texts are cut.
inline constexpr i32 kStaticTextCapacity = 1023;

// A text in the control's rectangle ("statictext"): one line cut to fit, or word-wrapped over up to
// 20 lines; aligned, optionally rotated, in a colour. Its top line can scroll away on the engine clock.
class GuiStaticText : public GuiControl {
public:
    GuiStaticText(i32 x, i32 y, i32 w, i32 h, i32 id, IGuiHandler* owner);

    // The "properties" child: "text", "font", "word_wrap", "rotate" (degrees), "align", "rgba" (0..255).
    void Load(const TiXmlElement& element, const char* folder) override;
    i32 Message(i32 msg, intptr_t a, intptr_t b) override;
    void OnMoved() override;
    void Draw() override;
    void OnClick() override;

    // Replaces the text (cut to kStaticTextCapacity bytes) and lays it out again.
    void SetText(std::string_view value, i32 newAlign);

    i32 LineCount() const { return lineCount; }
    i32 FirstLine() const { return firstLine; }
    bool IsScrolling() const { return scrolling != 0; }
    const TextLine& Line(i32 index) const { return lines[index]; }
    const char* Text() const { return text; }
    i32 Align() const { return align; }

private:
    void Layout();
    void LayoutWrapped(const Font& font, std::string_view all);
    // Bytes of the wrapped line at the start of rest; skip = the separator consumed after it (0 or 1).
    i32 WrappedLineLength(const Font& font, std::string_view rest, i32& skip) const;
    void AddLine(const Font& font, std::string_view line, i32 y);
    i32 LineHeight() const;
    // Seconds of the running scroll step.
    f64 ScrollSeconds() const;
    void DrawScrollStep(f32 seconds);
    void PlaceLinesFrom(i32 first);

    TextLine lines[kStaticTextMaxLines];
    i32 lineCount = 0;
    i32 firstLine = 0;
    f32 colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    i32 align = kStaticTextAlignLeft;
    char text[kStaticTextCapacity + 1] = {};
    i32 fontIndex = 0;
    f32 rotation = 0.0f;
    u8 wordWrap = 0;
    u8 scrolling = 0;
    i64 scrollStart = 0;
};
