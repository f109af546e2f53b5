/*
 * Keeps board rows as a name plus icon indexes and draws the scrolled window of them through a
 * fixed set of slots. Messages change the rows and then call Rebuild, while BuildRows lays the
 * rows out into the slots' text lines and sprites, which drawing then reuses. Slots are numbered
 * by place on screen and rows by place in the list, so slot k shows row firstRow + k. Load has to
 * come before the first row is added, because it sets the font and width used for names and makes
 * the slots.
 */
#include "gui/GuiABoardList.h"

#include "gui/ControlText.h"
#include "gui/FontTable.h"
#include "gui/GuiScroll.h"
#include "gui/RowWindow.h"
#include "platform/Xml.h"

#include <algorithm>
#include <string_view>

#include <tinyxml.h>

namespace {

// Icons sit this far below the top of their row.
constexpr i32 kIconDrop = 2;

// The icon index of a rounds count: 1, 3 and 5 rounds; other counts show the first.
i32 RoundsIcon(const i32 rounds)
{
    switch (rounds) {
    case 3:
        return 1;
    case 5:
        return 2;
    default:
        return 0;
    }
}

}  // namespace

// The order of the files is the meaning of the stored index: join value 2 is kBoardJoinEnabled and
// picks "join-enabled.kim". A reordered entry needs the matching enum or conversion changed with
// it.
const BoardIconGroup BoardIcons[kBoardColumns] = {
    {6, {"0star.kim", "1star.kim", "2stars.kim", "3stars.kim", "4stars.kim", "5stars.kim"}},
    {2, {"score-disabled.kim", "score-enabled.kim"}},
    {3, {"1rounds.kim", "3rounds.kim", "5rounds.kim"}},
    {2, {"lock-disabled.kim", "lock-enabled.kim"}},
    {4, {"join-busy.kim", "join-disabled.kim", "join-enabled.kim", "join-close.kim"}},
};

GuiABoardList::GuiABoardList(const i32 x, const i32 y, const i32 w, const i32 h, const i32 id,
                             IGuiHandler* const owner)
    : GuiRowList(x, y, w, h, id, owner)
{
}

void GuiABoardList::Load(const TiXmlElement& element, const char* const folder)
{
    SetFolder(folder);
    if (const TiXmlElement* const text = element.FirstChildElement("text")) {
        const XmlElementRef attributes(text);
        attributes.PixelAttribute("roww", nameWidth);
        attributes.PixelAttribute("rowh", rowHeight);
        attributes.IntAttribute("font", fontIndex);
        ReadColourAttribute(attributes, "rgba", colour);
    }
    i32 column = 0;
    // Images are matched to columns by their order alone, the first being the stars. Those past
    // the fifth are ignored, and a column without an image keeps the offset it had.
    for (const TiXmlElement* image = element.FirstChildElement("image"); image != nullptr && column < kBoardColumns;
         image = image->NextSiblingElement("image"), ++column) {
        XmlElementRef(image).PixelAttribute("x", columnX[column]);
    }
    for (i32 group = 0; group < kBoardColumns; ++group) {
        for (i32 index = 0; index < BoardIcons[group].count; ++index) {
            icons[group][index].Load(BoardIcons[group].files[index], folder);
        }
    }
    LayOutRows(rowHeight, element.FirstChildElement("scroll"));
    // One slot per visible row, not per board; scrolling changes which rows the slots show, not
    // their number.
    slots = std::make_unique<RowSlot[]>(static_cast<std::size_t>(visibleRows));
}

i32 GuiABoardList::Message(const i32 msg, const intptr_t a, const intptr_t b)
{
    switch (msg) {
    case kABoardListAdd:
        if (const BoardListEntry* const entry = reinterpret_cast<const BoardListEntry*>(b)) {
            AddRow(static_cast<i32>(a), *entry);
        }
        return 0;
    case kABoardListRemove:
        RemoveRow(static_cast<i32>(a));
        return 0;
    case kABoardListClear:
        rows.clear();
        Rebuild();
        return 0;
    case kABoardListFirstLock:
        return rows.empty() ? 0 : rows.front().icons[kBoardLock];
    case kABoardListJoinBusy:
        // The loop does not stop at a match, so each row with this id turns busy.
        for (BoardRow& row : rows) {
            if (row.id == static_cast<i32>(a)) {
                row.icons[kBoardJoin] = kBoardJoinBusy;
            }
        }
        Rebuild();
        return 0;
    default:
        return 0;
    }
}

// Turns the entry into icon indexes that are valid for their columns, so that IconOf can index
// without a check. Stars of 7 become 5, a score or lock flag of 200 becomes 1, and a join state of
// -1 becomes 0, the busy icon.
void GuiABoardList::AddRow(const i32 rowId, const BoardListEntry& entry)
{
    BoardRow row;
    row.name = FittingText(FontAt(fontIndex), entry.name, nameWidth);
    row.icons[kBoardStars] = std::clamp(entry.stars, 0, BoardIcons[kBoardStars].count - 1);
    row.icons[kBoardScore] = entry.score != 0 ? 1 : 0;
    row.icons[kBoardRounds] = RoundsIcon(entry.rounds);
    row.icons[kBoardLock] = entry.lock != 0 ? 1 : 0;
    row.icons[kBoardJoin] = std::clamp(entry.join, 0, BoardIcons[kBoardJoin].count - 1);
    row.id = rowId;
    rows.push_back(std::move(row));
    // Follows the push so that the new row is already counted when the scroll position is
    // adjusted; the rebuild then uses the final position.
    FollowNewRow();
    Rebuild();
}

void GuiABoardList::RemoveRow(const i32 rowId)
{
    const i32 index = EraseFirstRow(rows, [rowId](const BoardRow& row) { return row.id == rowId; });
    // With no row of this id the list is unchanged, so neither the scroll position nor the slots
    // need work.
    if (index == -1) {
        return;
    }
    AfterRemoval(index);
    Rebuild();
}

void GuiABoardList::OnShowSelf()
{
    for (auto& group : icons) {
        for (Picture& picture : group) {
            picture.Restore();
        }
    }
    GuiRowList::OnShowSelf();
}

// The rows go with the pictures: a list shown again starts empty and has to be filled by new add
// messages.
void GuiABoardList::OnHideSelf()
{
    for (auto& group : icons) {
        for (Picture& picture : group) {
            picture.Invalidate();
        }
    }
    rows.clear();
}

const Picture& GuiABoardList::IconOf(const BoardRow& row, const i32 column) const
{
    return icons[column][row.icons[column]];
}

void GuiABoardList::OnDrawSelf()
{
    const i32 shown = ShownRows();
    for (i32 k = 0; k < shown; ++k) {
        const BoardRow& row = rows[static_cast<std::size_t>(firstRow + k)];
        slots[k].name.Draw();
        for (i32 column = 0; column < kBoardColumns; ++column) {
            IconOf(row, column).Draw(slots[k].sprites[column]);
        }
    }
}

void GuiABoardList::OnMouseDownSelf(const i32 x, const i32 y)
{
    const i32 joinLeft = columnX[kBoardJoin];
    // The width of the first join picture, the busy one, stands for all four. A row height of 0 is
    // refused here because it is the divisor further down.
    if (x < joinLeft || x > joinLeft + icons[kBoardJoin][0].Width() || rowHeight <= 0) {
        return;
    }
    // y is relative to the control but rowsY is a screen position, so top is added first. With top
    // 100, y 50, rowsY 110 and rows 20 high, below is 40 and k is 2. The sign has to be tested
    // before dividing, since -5 / 20 is 0 and would hit the first row.
    const i32 below = top + y - rowsY;
    // Above the first shown row no row is hit.
    if (below < 0) {
        return;
    }
    const i32 k = below / rowHeight;
    if (k >= ShownRows()) {
        return;
    }
    const BoardRow& row = rows[static_cast<std::size_t>(firstRow + k)];
    if (row.icons[kBoardJoin] == kBoardJoinEnabled || row.icons[kBoardJoin] == kBoardJoinClose) {
        ReportEvent(row.id);
    }
}

void GuiABoardList::BuildRows()
{
    const i32 shown = ShownRows();
    for (i32 k = 0; k < shown; ++k) {
        const BoardRow& row = rows[static_cast<std::size_t>(firstRow + k)];
        const i32 y = rowsY + k * rowHeight;
        slots[k].name.SetFont(fontIndex);
        // Slot positions are screen positions: with rowsY 110 and rows 20 high, slot 2 has its
        // name at 150 and its icons at 152. They hold only for the current left and rowsY.
        slots[k].name.Build(row.name, colour, static_cast<f32>(left), static_cast<f32>(y));
        for (i32 column = 0; column < kBoardColumns; ++column) {
            IconOf(row, column).Attach(left + columnX[column], y + kIconDrop, slots[k].sprites[column]);
        }
    }
}
