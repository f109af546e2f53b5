/*
 * Holds text rows with a value each, draws the part of them that is in view and turns clicks into
 * events. Messages name a row by its value, while the code inside works with indices: line slot k
 * shows row firstRow + k. A change to the list is followed by Rebuild or, for a single row's flag,
 * by rebuilding just that line.
 */
#include "gui/GuiListBox.h"

#include "gui/ControlText.h"
#include "gui/Font.h"
#include "gui/FontTable.h"
#include "gui/GuiScroll.h"
#include "gui/RowWindow.h"
#include "platform/Xml.h"

#include <algorithm>
#include <string_view>

#include <tinyxml.h>

namespace {

constexpr f32 kDisabledAlpha = 0.33333334f;

}  // namespace

GuiListBox::GuiListBox(const i32 x, const i32 y, const i32 w, const i32 h, const i32 id, IGuiHandler* const owner)
    : GuiRowList(x, y, w, h, id, owner)
{
}

void GuiListBox::Load(const TiXmlElement& element, const char* const folder)
{
    SetFolder(folder);
    if (const TiXmlElement* const properties = element.FirstChildElement("properties")) {
        const XmlElementRef attributes(properties);
        attributes.PixelAttribute("roww", rowWidth);
        attributes.PixelAttribute("rowh", rowHeight);
        attributes.IntAttribute("font", fontIndex);
        attributes.IntAttribute("cursor", hoverCursor);
        ReadColourAttribute(attributes, "rgba", colour);
    }
    LayOutRows(rowHeight, element.FirstChildElement("scroll"));
    // One slot per visible row, not per row of the list, so an index into lines is relative to
    // firstRow.
    lines = std::make_unique<TextLine[]>(static_cast<std::size_t>(visibleRows));
}

i32 GuiListBox::Message(const i32 msg, const intptr_t a, const intptr_t b)
{
    switch (msg) {
    case kListBoxAddRow:
        AddRow(static_cast<i32>(a), reinterpret_cast<const char*>(b));
        break;
    case kListBoxRemoveRow:
        RemoveRow(static_cast<i32>(a));
        break;
    case kListBoxClear:
        rows.clear();
        Rebuild();
        break;
    case kListBoxDisableRow:
        SetDisabled(static_cast<i32>(a), b != 0);
        break;
    default:
        break;
    }
    return 0;
}

void GuiListBox::AddRow(const i32 value, const char* const text)
{
    // The text is fitted to rowWidth once, here; BuildLine uses it as stored. The row is added
    // before FollowNewRow so that RowCount() already includes it.
    rows.push_back({FittingText(FontAt(fontIndex), text, rowWidth), value, 0});
    FollowNewRow();
    Rebuild();
}

void GuiListBox::RemoveRow(const i32 value)
{
    const i32 index = EraseFirstRow(rows, [value](const ListRow& row) { return row.value == value; });
    if (index == -1) {
        return;
    }
    AfterRemoval(index);
    Rebuild();
}

void GuiListBox::SetDisabled(const i32 value, const bool disabled)
{
    for (i32 index = 0; index < RowCount(); ++index) {
        if (rows[static_cast<std::size_t>(index)].value == value) {
            rows[static_cast<std::size_t>(index)].disabled = disabled ? 1 : 0;
            if (index >= firstRow && index < firstRow + ShownRows()) {
                BuildLine(index - firstRow);
            }
            return;
        }
    }
}

void GuiListBox::OnHideSelf()
{
    rows.clear();
    // The index would otherwise outlive the row it points to.
    pressedRow = -1;
}

void GuiListBox::OnDrawSelf()
{
    const i32 shown = ShownRows();
    for (i32 k = 0; k < shown; ++k) {
        lines[k].Draw();
    }
}

i32 GuiListBox::EnabledRowAt(const i32 x, const i32 y) const
{
    // A y just above rowsTop needs its own test, because the division below rounds toward zero and
    // would yield row 0. A row height of 0 would divide by zero.
    if (x >= rowWidth || y < rowsTop || rowHeight <= 0) {
        return -1;
    }
    const i32 k = (y - rowsTop) / rowHeight;
    if (k >= ShownRows()) {
        return -1;
    }
    // With rowsTop 10, rowHeight 20 and firstRow 5, a y of 55 gives k = 45 / 20 = 2 and row 7.
    const i32 index = firstRow + k;
    return rows[static_cast<std::size_t>(index)].disabled == 0 ? index : -1;
}

void GuiListBox::OnMouseDownSelf(const i32 x, const i32 y)
{
    pressedRow = EnabledRowAt(x, y);
}

void GuiListBox::OnMouseUpSelf(const i32 x, const i32 y)
{
    const i32 index = EnabledRowAt(x, y);
    // Press and release must hit the same row. The test for -1 matters because two misses would
    // also be equal.
    if (index != -1 && index == pressedRow) {
        ReportEvent(rows[static_cast<std::size_t>(index)].value);
    }
    pressedRow = -1;
}

void GuiListBox::OnMouseMoveSelf(const i32 x, const i32 y)
{
    // Without a "cursor" in the properties hoverCursor is -1 and the control's own cursor stays as
    // it is.
    if (hoverCursor != -1) {
        cursor = EnabledRowAt(x, y) != -1 ? hoverCursor : 0;
    }
}

void GuiListBox::BuildRows()
{
    const i32 shown = ShownRows();
    for (i32 k = 0; k < shown; ++k) {
        BuildLine(k);
    }
}

void GuiListBox::BuildLine(const i32 k)
{
    const ListRow& row = rows[static_cast<std::size_t>(firstRow + k)];
    // A copy, so that dimming one row leaves the shared colour alone: an alpha of 0.9 becomes 0.3
    // for this row only.
    f32 rowColour[4] = {colour[0], colour[1], colour[2], colour[3]};
    if (row.disabled != 0) {
        rowColour[3] *= kDisabledAlpha;
    }
    lines[k].SetFont(fontIndex);
    lines[k].Build(row.text, rowColour, static_cast<f32>(left), static_cast<f32>(rowsY + k * rowHeight));
}
