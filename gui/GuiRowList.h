#pragma once

#include "gui/GuiContainer.h"

// The child id of a row list's scroll bar.
inline constexpr i32 kRowListScrollBar = 1;

// A container that shows a window of its rows, one per rowHeight pixels, bottom-aligned in the
// control, and keeps a child scroll bar on that window.
class GuiRowList : public GuiContainer {
public:
    GuiRowList(i32 x, i32 y, i32 w, i32 h, i32 id, IGuiHandler* owner);

    // A scroll bar position that shows whole rows becomes the first row.
    void OnEvent(i32 controlId, i32 code) override;

    virtual i32 RowCount() const = 0;
    i32 FirstRow() const { return firstRow; }
    i32 VisibleRows() const { return visibleRows; }
    i32 RowsY() const { return rowsY; }
    // The rows shown from the first one: at most VisibleRows.
    i32 ShownRows() const;

protected:
    // Back to the first row, the scroll bar over every row.
    void OnShowSelf() override;

    // The row window of the control's height, after loading; the scroll bar from its element.
    void LayOutRows(i32 rowPixels, const TiXmlElement* scrollElement);
    // firstRow kept within the rows, then the shown rows built again.
    void Rebuild();
    virtual void BuildRows() = 0;
    // A row was added at the end: the list follows it.
    void FollowNewRow();
    // The row at index went: the window moves up by one unless it needs not.
    void AfterRemoval(i32 index);
    void TellScrollBar(i32 msg, i32 a, i32 b);

    i32 rowHeight = 0;
    // Control-local and screen y of the first shown row.
    i32 rowsTop = 0;
    i32 rowsY = 0;
    i32 visibleRows = 0;
    i32 firstRow = 0;
};
