/*
 * Maps a scrolling window onto a list of rows and keeps the scroll bar and firstRow in step.
 * LayOutRows must run first, because it sets the visible row count that the other methods compute
 * with.
 */
#include "gui/GuiRowList.h"

#include "gui/GuiScroll.h"
#include "gui/RowWindow.h"

#include <algorithm>

GuiRowList::GuiRowList(const i32 x, const i32 y, const i32 w, const i32 h, const i32 id, IGuiHandler* const owner)
    : GuiContainer(x, y, w, h, id, owner)
{
}

void GuiRowList::OnEvent(const i32 controlId, const i32 code)
{
    // With 10 rows and 4 visible, positions 0 to 6 are taken; 7 would leave a gap below the last
    // row.
    if (controlId == kRowListScrollBar && code >= 0 && code <= RowCount() - visibleRows) {
        firstRow = code;
        Rebuild();
    }
}

i32 GuiRowList::ShownRows() const
{
    return std::clamp(RowCount() - firstRow, 0, visibleRows);
}

void GuiRowList::OnShowSelf()
{
    firstRow = 0;
    TellScrollBar(kScrollSetRange, 0, RowCount());
    TellScrollBar(kScrollSetPageSize, 0, visibleRows);
    TellScrollBar(kScrollSetPosition, 0, 0);
    Rebuild();
}

void GuiRowList::LayOutRows(const i32 rowPixels, const TiXmlElement* const scrollElement)
{
    rowHeight = rowPixels;
    AddScrollBar(kRowListScrollBar, scrollElement);
    visibleRows = VisibleRowsOf(height, rowHeight);
    // The pixels left over go above the rows: 3 rows of 30 in a height of 100 start at 10.
    rowsTop = height - visibleRows * rowHeight;
    rowsY = top + rowsTop;
}

void GuiRowList::Rebuild()
{
    // When the rows fit the window the upper limit is 0, so a shrunken list returns to its start.
    firstRow = std::clamp(firstRow, 0, std::max(RowCount() - std::min(RowCount(), visibleRows), 0));
    BuildRows();
}

void GuiRowList::FollowNewRow()
{
    // The row is already counted here. Rebuild is not called, so the caller does that.
    if (RowCount() > visibleRows) {
        ++firstRow;
        TellScrollBar(kScrollSetPosition, 0, firstRow);
    }
    TellScrollBar(kScrollSetRange, 0, RowCount());
}

void GuiRowList::AfterRemoval(const i32 index)
{
    TellScrollBar(kScrollSetRange, 0, RowCount());
    const i32 next = FirstRowAfterRemoval(firstRow, index, RowCount(), visibleRows);
    if (next != firstRow) {
        firstRow = next;
        TellScrollBar(kScrollSetPosition, 0, firstRow);
    }
}

void GuiRowList::TellScrollBar(const i32 msg, const i32 a, const i32 b)
{
    SendToChild(kRowListScrollBar, msg, a, b);
}
