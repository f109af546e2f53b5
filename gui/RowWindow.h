#pragma once

#include "platform/Types.h"

#include <algorithm>

// The rows a list of this height shows; none for a row height that is not positive.
inline i32 VisibleRowsOf(const i32 height, const i32 rowHeight)
{
    return rowHeight > 0 ? std::max(height / rowHeight, 0) : 0;
}

// The first shown row after the row at removedIndex went, rowCount rows being left: one up,
// unless the list is at its top or the removal happened above the view with rows to spare below.
inline i32 FirstRowAfterRemoval(const i32 firstRow, const i32 removedIndex, const i32 rowCount, const i32 visibleRows)
{
    const bool keepsFirst = removedIndex < firstRow && rowCount > firstRow + visibleRows;
    return firstRow != 0 && !keepsFirst ? firstRow - 1 : firstRow;
}
