/*
 * Holds a set of choice lines, of which a window of three starting at firstLine is drawn and can
 * be hit. Mouse movement turns a position into a row of that window and recolours it, and a click
 * reports the row plus firstLine. hoveredLine is therefore a row on screen, not an index into
 * lines, and the highlight has to be cleared before firstLine changes. Choices are laid out with
 * the font table, so it should be loaded before they are set.
 */
#include "gui/GuiADialogue.h"

#include "gui/Font.h"
#include "gui/FontTable.h"
#include "gui/GuiHandler.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr i32 kChoiceFont = 3;
constexpr const char* kScrollPictureName = "scroll.kim";
// The scroll picture sits this far below the control's top.
constexpr i32 kScrollPictureDrop = 2;
constexpr f32 kNormalColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr f32 kHoverColour[4] = {243.0f / 255.0f, 218.0f / 255.0f, 100.0f / 255.0f, 1.0f};

}  // namespace

GuiADialogue::GuiADialogue(const i32 x, const i32 y, const i32 w, const i32 h, const i32 id,
                           IGuiHandler* const owner)
    : GuiControl(x, y, w, h, id, owner)
{
}

void GuiADialogue::Load(const TiXmlElement& /*element*/, const char* const folder)
{
    scrollPicture.Load(kScrollPictureName, folder);
}

i32 GuiADialogue::Message(const i32 msg, const intptr_t a, const intptr_t b)
{
    if (msg == kADialogueSetChoices) {
        SetChoices(static_cast<i32>(a), reinterpret_cast<const char* const*>(b));
    }
    return 0;
}

void GuiADialogue::SetChoices(const i32 count, const char* const* const texts)
{
    // Without texts the list is emptied, and the count is held to the size of the lines array: 80
    // choices keep the first 70, -1 keeps none.
    lineCount = texts != nullptr ? std::clamp(count, 0, kADialogueMaxLines) : 0;
    firstLine = 0;
    hoveredLine = -1;
    const Font* const font = FontAt(kChoiceFont);
    lineHeight = font != nullptr ? font->LineHeight() : 0;
    for (i32 index = 0; index < lineCount; ++index) {
        // A null text becomes an empty line, so the choices after it keep the index that is
        // reported.
        const std::string_view text = texts[index] != nullptr ? std::string_view(texts[index]) : std::string_view();
        lines[index].UseFont(font);
        lines[index].Build(text, kNormalColour, static_cast<f32>(left), static_cast<f32>(top + index * lineHeight));
    }
}

void GuiADialogue::Show()
{
    scrollPicture.Restore();
    PlaceScrollPicture();
}

void GuiADialogue::Hide()
{
    scrollPicture.Invalidate();
}

void GuiADialogue::PlaceScrollPicture()
{
    scrollPicture.Attach(right - scrollPicture.Width(), top + kScrollPictureDrop, scrollSprite);
}

void GuiADialogue::OnMoved()
{
    // Lines above the window are left where they were; Scroll places them when they come back into
    // view.
    for (i32 index = firstLine; index < lineCount; ++index) {
        lines[index].MoveTo(left, top + (index - firstLine) * lineHeight);
    }
    PlaceScrollPicture();
}

void GuiADialogue::Draw()
{
    const i32 end = std::min(firstLine + kADialogueVisibleLines, lineCount);
    for (i32 index = firstLine; index < end; ++index) {
        lines[index].Draw();
    }
    scrollPicture.Draw(scrollSprite);
}

bool GuiADialogue::OnScrollPicture(const i32 x) const
{
    // x is relative to the control, hence width and not right. With width 600 and a picture 20
    // wide, x from 581 on is on the picture.
    return x > width - scrollPicture.Width();
}

void GuiADialogue::OnMouseDown(const i32 x, const i32 y)
{
    // A press where no move was seen first chooses what lies under it, not the row last hovered.
    OnMouseMove(x, y);
    if (!OnScrollPicture(x)) {
        return;
    }
    // With height 60, y 29 scrolls up and 31 scrolls down, while exactly 30 does neither.
    if (y < height / 2) {
        Scroll(-1);
    } else if (y > height / 2) {
        Scroll(1);
    }
}

void GuiADialogue::Scroll(const i32 step)
{
    i32 next = firstLine;
    if (step < 0) {
        next = std::max(firstLine - 1, 0);
    } else if (firstLine + kADialogueVisibleLines < lineCount) {
        // Reached only while a line lies below the window, so with five lines firstLine stops at
        // 2. With three or fewer it stays 0.
        next = firstLine + 1;
    }
    firstLine = next;
    PlaceVisibleLines();
}

void GuiADialogue::PlaceVisibleLines()
{
    const i32 end = std::min(firstLine + kADialogueVisibleLines, lineCount);
    for (i32 index = firstLine; index < end; ++index) {
        lines[index].MoveTo(left, top + (index - firstLine) * lineHeight);
    }
}

void GuiADialogue::SetRowColour(const i32 row, const f32 (&rgba)[4])
{
    // Row -1 is accepted and ignored, so callers can pass "no row" without testing for it.
    if (row >= 0 && firstLine + row < lineCount) {
        lines[firstLine + row].SetColor(rgba);
    }
}

i32 GuiADialogue::RowAt(const i32 x, const i32 y) const
{
    if (OnScrollPicture(x) || lineHeight <= 0 || y < 0) {
        return -1;
    }
    const i32 row = y / lineHeight;
    if (row >= kADialogueVisibleLines || firstLine + row >= lineCount) {
        return -1;
    }
    return row;
}

void GuiADialogue::OnMouseMove(const i32 x, const i32 y)
{
    const i32 row = RowAt(x, y);
    if (row == hoveredLine) {
        return;
    }
    SetRowColour(hoveredLine, kNormalColour);
    SetRowColour(row, kHoverColour);
    hoveredLine = row;
}

void GuiADialogue::OnClick()
{
    if (hoveredLine != -1) {
        ReportEvent(firstLine + hoveredLine);
    }
}
