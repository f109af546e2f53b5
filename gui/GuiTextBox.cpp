/*
 * Stores text as word-wrapped, styled rows and shows a window of them that starts at firstRow. An
 * append message wraps the text by pixel width, adds one row per piece and moves firstRow on once
 * the view is full. Handled messages end in Rebuild; BuildRows lays out the rows from firstRow on
 * as drawable lines, which OnDrawSelf draws unchanged. Load comes first, since it reads the styles
 * and the row size and allocates the lines.
 */
#include "gui/GuiTextBox.h"

#include "gui/ControlText.h"
#include "gui/Font.h"
#include "gui/FontTable.h"
#include "gui/GuiScroll.h"
#include "platform/Xml.h"

#include <algorithm>

#include <tinyxml.h>

namespace {

// StyleAt returns a reference, so its fallback must outlive the call and cannot be a local.
const TextStyle kPlainStyle;

// Measures the bytes from start up to but not including end. Without a font the width is 0, so
// WrapRows finds no overflow for a row width of 0 or more and keeps the text in one row.
i32 Measure(const Font* const font, const std::string_view text, const i32 start, const i32 end)
{
    return font != nullptr ? font->MeasureText(text.substr(static_cast<std::size_t>(start),
                                                           static_cast<std::size_t>(end - start)))
                           : 0;
}

}  // namespace

// Extends the current row byte by byte, measuring again from its start. At 1 pixel per byte and 5
// per row, "ab cd ef" overflows at j = 6 and is cut at the space at 5, giving (0, 5) and (6, 2).
std::vector<RowSpan> WrapRows(const Font* const font, const std::string_view text, const i32 rowWidth)
{
    std::vector<RowSpan> spans;
    const i32 size = static_cast<i32>(text.size());
    i32 start = 0;
    i32 lastSpace = -1;
    for (i32 j = 0; j < size; ++j) {
        // Spaces are not measured, so one that hangs over the edge does not break the row by
        // itself.
        if (text[static_cast<std::size_t>(j)] == ' ') {
            lastSpace = j;
            continue;
        }
        if (Measure(font, text, start, j + 1) <= rowWidth) {
            continue;
        }
        if (lastSpace == -1) {
            // The byte before the one that overflows opens the next row, as the data expect.
            const i32 length = std::max(j - 1 - start, 1);
            // At 1 pixel per byte and 4 per row, "abcdefgh" overflows at j = 4 and yields (0, 3),
            // and the next row starts at 3. The minimum of 1 keeps start moving when a single byte
            // is already too wide.
            spans.push_back({start, length});
            start += length;
        } else {
            // A space that opens the row is skipped without producing an empty row.
            if (lastSpace > start) {
                spans.push_back({start, lastSpace - start});
            }
            start = lastSpace + 1;
            lastSpace = -1;
        }
    }
    // Empty text still yields the span (0, 0), so appending it adds one blank row.
    if (start < size || spans.empty()) {
        spans.push_back({start, size - start});
    }
    return spans;
}

GuiTextBox::GuiTextBox(const i32 x, const i32 y, const i32 w, const i32 h, const i32 id, IGuiHandler* const owner)
    : GuiRowList(x, y, w, h, id, owner)
{
}

void GuiTextBox::Load(const TiXmlElement& element, const char* const folder)
{
    SetFolder(folder);
    if (const TiXmlElement* const fonts = element.FirstChildElement("fonts")) {
        for (const TiXmlElement* font = fonts->FirstChildElement("font"); font != nullptr;
             font = font->NextSiblingElement("font")) {
            const XmlElementRef attributes(font);
            TextStyle style;
            attributes.IntAttribute("id", style.fontIndex);
            ReadColourAttribute(attributes, "rgba", style.colour);
            // The position in this list is the style number kTextBoxAppend takes; "id" is the
            // index into the font table.
            styles.push_back(style);
        }
    }
    if (const TiXmlElement* const properties = element.FirstChildElement("properties")) {
        const XmlElementRef attributes(properties);
        attributes.PixelAttribute("roww", rowWidth);
        attributes.PixelAttribute("rowh", rowHeight);
    }
    LayOutRows(rowHeight, element.FirstChildElement("scroll"));
    lines = std::make_unique<TextLine[]>(static_cast<std::size_t>(visibleRows));
}

i32 GuiTextBox::Message(const i32 msg, const intptr_t a, const intptr_t b)
{
    switch (msg) {
    case kTextBoxAppend: {
        const char* const text = reinterpret_cast<const char*>(b);
        Append(static_cast<i32>(a), text != nullptr ? std::string_view(text) : std::string_view());
        TellScrollBar(kScrollSetPosition, 0, firstRow);
        TellScrollBar(kScrollSetRange, 0, RowCount());
        break;
    }
    case kTextBoxClear:
        rows.clear();
        firstRow = 0;
        TellScrollBar(kScrollSetPosition, 0, 0);
        TellScrollBar(kScrollSetRange, 0, 0);
        break;
    case kTextBoxToTop:
        firstRow = 0;
        TellScrollBar(kScrollSetPosition, 0, 0);
        break;
    default:
        return 0;
    }
    Rebuild();
    return 0;
}

const TextStyle& GuiTextBox::StyleAt(const i32 index) const
{
    return index >= 0 && index < StyleCount() ? styles[static_cast<std::size_t>(index)] : kPlainStyle;
}

void GuiTextBox::Append(const i32 style, const std::string_view text)
{
    // A style the screen file does not define falls back to the first one, or to plain white.
    const i32 checked = style >= 0 && style < StyleCount() ? style : 0;
    const Font* const font = FontAt(StyleAt(checked).fontIndex);
    for (const RowSpan& span : WrapRows(font, text, rowWidth)) {
        AddRow(text.substr(static_cast<std::size_t>(span.start), static_cast<std::size_t>(span.length)), checked);
    }
}

void GuiTextBox::AddRow(const std::string_view text, const i32 style)
{
    rows.push_back({std::string(text), style});
    // With visibleRows at 3, the fifth row brings firstRow to 2, so rows 2 to 4 are in view.
    if (RowCount() > visibleRows) {
        ++firstRow;
    }
}

void GuiTextBox::OnHideSelf()
{
    rows.clear();
}

void GuiTextBox::OnDrawSelf()
{
    const i32 shown = ShownRows();
    for (i32 k = 0; k < shown; ++k) {
        lines[k].Draw();
    }
}

void GuiTextBox::BuildRows()
{
    const i32 shown = ShownRows();
    for (i32 k = 0; k < shown; ++k) {
        const TextRow& row = rows[static_cast<std::size_t>(firstRow + k)];
        const TextStyle& style = StyleAt(row.style);
        // The font must be set first, because Build takes glyph sizes and texture coordinates from
        // it.
        lines[k].SetFont(style.fontIndex);
        lines[k].Build(row.text, style.colour, static_cast<f32>(left), static_cast<f32>(rowsY + k * rowHeight));
    }
}
