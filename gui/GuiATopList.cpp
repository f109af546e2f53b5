/*
 * Keeps a ranked list of names and scores and shows the part scrolled into view. SetRank stores
 * the entries by rank, BuildRows turns the visible ones into text lines, and OnDrawSelf draws
 * those lines. Load has to come first, since it sets the font, the column width and the line
 * arrays that the others use.
 */
#include "gui/GuiATopList.h"

#include "gui/ControlText.h"
#include "gui/FontTable.h"
#include "gui/GuiScroll.h"
#include "platform/Xml.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include <tinyxml.h>

namespace {

// The score column starts this far right of the name column.
constexpr i32 kScoreGap = 4;

}  // namespace

GuiATopList::GuiATopList(const i32 x, const i32 y, const i32 w, const i32 h, const i32 id, IGuiHandler* const owner)
    : GuiRowList(x, y, w, h, id, owner)
{
}

void GuiATopList::Load(const TiXmlElement& element, const char* const folder)
{
    SetFolder(folder);
    if (const TiXmlElement* const properties = element.FirstChildElement("properties")) {
        const XmlElementRef attributes(properties);
        attributes.PixelAttribute("namew", nameWidth);
        attributes.PixelAttribute("rowh", rowHeight);
        attributes.IntAttribute("font", fontIndex);
        ReadColourAttribute(attributes, "rgba", colour);
        ReadColourAttribute(attributes, "mark", markColour);
    }
    // The row height must be read by now, and the line arrays below are sized by visibleRows, so
    // they come after the layout.
    LayOutRows(rowHeight, element.FirstChildElement("scroll"));
    nameLines = std::make_unique<TextLine[]>(static_cast<std::size_t>(visibleRows));
    scoreLines = std::make_unique<TextLine[]>(static_cast<std::size_t>(visibleRows));
}

i32 GuiATopList::Message(const i32 msg, const intptr_t a, const intptr_t b)
{
    const TopListEntry* const entry = reinterpret_cast<const TopListEntry*>(b);
    if (msg == kATopListSetRank && entry != nullptr) {
        SetRank(static_cast<i32>(a), *entry);
    }
    return 0;
}

void GuiATopList::SetRank(const i32 rank, const TopListEntry& entry)
{
    if (rank < 1 || rank > kATopListMostRanks) {
        return;
    }
    if (rank > RowCount()) {
        // Ranks may arrive in any order. Setting rank 5 in a list of 2 leaves null rows for ranks
        // 3 and 4, which BuildRows shows as blank.
        rows.resize(static_cast<std::size_t>(rank));
        TellScrollBar(kScrollSetRange, 0, RowCount());
    }
    // The name is fitted to the column when stored, not when drawn. Setting a rank again replaces
    // its row.
    rows[static_cast<std::size_t>(rank - 1)] =
        std::make_unique<TopRow>(TopRow{FittingText(FontAt(fontIndex), entry.name, nameWidth), entry.score, entry.marked});
    Rebuild();
}

void GuiATopList::OnDrawSelf()
{
    const i32 shown = ShownRows();
    for (i32 k = 0; k < shown; ++k) {
        nameLines[k].Draw();
        scoreLines[k].Draw();
    }
}

void GuiATopList::BuildRows()
{
    const i32 shown = ShownRows();
    for (i32 k = 0; k < shown; ++k) {
        // With firstRow at 3, the top line shows rows[3], which is rank 4.
        const TopRow* const row = rows[static_cast<std::size_t>(firstRow + k)].get();
        const f32 y = static_cast<f32>(rowsY + k * rowHeight);
        const f32(&rowColour)[4] = row != nullptr && row->marked != 0 ? markColour : colour;
        nameLines[k].SetFont(fontIndex);
        scoreLines[k].SetFont(fontIndex);
        // A null row still builds empty text, so a line does not keep what it showed before
        // scrolling.
        nameLines[k].Build(row != nullptr ? std::string_view(row->name) : std::string_view(), rowColour,
                           static_cast<f32>(left), y);
        char score[16] = {};
        if (row != nullptr) {
            // The longest 32-bit value, -2147483648, takes 11 characters and a terminator, which
            // fits in 16.
            std::snprintf(score, sizeof(score), "%d", row->score);
        }
        scoreLines[k].Build(score, rowColour, static_cast<f32>(left + nameWidth + kScoreGap), y);
    }
}
