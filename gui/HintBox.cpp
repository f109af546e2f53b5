/*
 * Breaks a hint into lines and draws them over a shaded box near the mouse. Layout copies the
 * text, lets FindCut choose each cut and builds the lines from y = 0 down; Draw picks a corner on
 * the screen, and DrawAt moves the lines there. A new hint needs Layout before Draw, which reuses
 * the stored lines and box size.
 */
#include "gui/HintBox.h"

#include "graphics/RenderDevice.h"
#include "gui/Font.h"
#include "gui/FontTable.h"
#include "gui/GuiRoot.h"
#include "gui/ScreenDrawing.h"
#include "platform/Text.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char kAtSign = '@';
constexpr char kAtGlyph = static_cast<char>(148);
constexpr char kLineBreak = '^';
constexpr i32 kMargin = 4;
constexpr i32 kOffsetX = 16;
constexpr i32 kOffsetY = 32;

}  // namespace

void HintBox::Show(const i32 mouseX, const i32 mouseY, const char* const hint)
{
    Layout(hint);
    Draw(mouseX, mouseY);
}

void HintBox::Layout(const char* const hint)
{
    CopyBounded(text, hint != nullptr ? hint : "");
    // Replaced before measuring, so the widths are those of the glyph that is drawn.
    std::replace(text, text + std::strlen(text), kAtSign, kAtGlyph);
    const Font* const font = FontAt(fontIndex);
    lineHeight = font != nullptr ? font->LineHeight() : 0;
    lineCount = 0;
    i32 widest = 0;
    const char* start = text;
    // FindCut moves on by at least one byte for a non-empty rest, so this loop ends. Text beyond
    // kHintLines is dropped.
    while (font != nullptr && *start != '\0' && lineCount < kHintLines) {
        i32 next = 0;
        const i32 length = FindCut(start, *font, next);
        const std::string_view line(start, static_cast<std::size_t>(length));
        TextLine& textLine = lines[lineCount];
        textLine.UseFont(font);
        textLine.Build(line, colour, 0.0f, static_cast<f32>(lineCount * lineHeight));
        widest = std::max(widest, font->MeasureText(line));
        ++lineCount;
        start += next;
    }
    // With no lines or no font the box shrinks to its margins, 8 by 8.
    boxWidth = widest + 2 * kMargin;
    boxHeight = lineHeight * lineCount + 2 * kMargin;
}

i32 HintBox::FindCut(const char* const start, const Font& font, i32& next) const
{
    i32 lastSpace = -1;
    for (i32 position = 0;; ++position) {
        if (position > 0 && font.MeasureText(start, position) > kHintLineWidth) {
            // If 50 bytes are too wide and the last space is at 45, the line has 45 bytes and the
            // next starts at 46. Without a space all 50 stay, including the byte that passed the
            // limit.
            const i32 cut = lastSpace >= 0 ? lastSpace : position;
            next = lastSpace >= 0 ? cut + 1 : cut;
            return cut;
        }
        const char byte = start[position];
        if (byte == '\0') {
            next = position;
            return position;
        }
        if (byte == kLineBreak) {
            next = position + 1;
            return position;
        }
        if (byte == ' ') {
            lastSpace = position;
        }
    }
}

void HintBox::Draw(const i32 mouseX, const i32 mouseY)
{
    DrawAt(KeptWithin(mouseX + kOffsetX, boxWidth, kGuiScreenWidth),
           KeptWithin(mouseY + kOffsetY, boxHeight, kGuiScreenHeight));
}

void HintBox::DrawAt(const i32 left, const i32 top)
{
    if (g_renderDevice == nullptr) {
        return;
    }
    DrawShadeBox(left, top, boxWidth, boxHeight);
    for (i32 index = 0; index < lineCount; ++index) {
        // MoveTo takes an absolute position, so repeated draws do not add up their offsets.
        lines[index].MoveTo(left + kMargin, top + kMargin + index * lineHeight);
        lines[index].Draw();
    }
}
