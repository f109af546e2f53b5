#pragma once

#include "platform/Types.h"

#include <algorithm>
#include <vector>

// The rows a list of this height shows; none for a row height that is not positive.
inline i32 VisibleRowsOf(const i32 height, const i32 rowHeight)
{
    return rowHeight > 0 ? std::max(height / rowHeight, 0) : 0;
}

// Erases the first row that matches; its index, or -1 when none did.
template <class Row, class Match>
i32 EraseFirstRow(std::vector<Row>& rows, Match&& match)
{
    const auto found = std::find_if(rows.begin(), rows.end(), match);
    if (found == rows.end()) {
        return -1;
    }
    const i32 index = static_cast<i32>(found - rows.begin());
    rows.erase(found);
    return index;
}

// The first shown row after the row at removedIndex went, rowCount rows being left: one up,
// unless the list is at its top or the removal happened above the view with rows to spare below.
inline i32 FirstRowAfterRemoval(const i32 firstRow, const i32 removedIndex, const i32 rowCount, const i32 visibleRows)
{
    const bool keepsFirst = removedIndex < firstRow && rowCount > firstRow + visibleRows;
    return firstRow != 0 && !keepsFirst ? firstRow - 1 : firstRow;
}
