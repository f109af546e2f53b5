#pragma once

#include "gui/GuiRowList.h"
#include "gui/TextLine.h"

#include <memory>
#include <string>
#include <vector>

// Control message of a top list: a = rank (1-based), b = a TopListEntry.
inline constexpr i32 kATopListSetRank = 0;
// Ranks above this are refused.
inline constexpr i32 kATopListMostRanks = 1000;

struct TopListEntry {
    u8 marked = 0;
    i32 score = 0;
    const char* name = nullptr;
};

struct TopRow {
    std::string name;
    i32 score = 0;
    u8 marked = 0;
};

// A ranking table ("atoplist"): name and score per row, marked rows in a second colour, rows
// bottom-aligned, with a child scroll bar. It keeps its rows while the page is hidden.
class GuiATopList : public GuiRowList {
public:
    GuiATopList(i32 x, i32 y, i32 w, i32 h, i32 id, IGuiHandler* owner);

    // "properties" (namew, rowh, font, rgba, mark) and "scroll".
    void Load(const TiXmlElement& element, const char* folder) override;
    i32 Message(i32 msg, intptr_t a, intptr_t b) override;

    i32 RowCount() const override { return static_cast<i32>(rows.size()); }
    // Null for a rank not given yet.
    const TopRow* Row(i32 index) const { return rows[static_cast<std::size_t>(index)].get(); }
    const TextLine& NameLine(i32 k) const { return nameLines[k]; }
    const TextLine& ScoreLine(i32 k) const { return scoreLines[k]; }

protected:
    void OnDrawSelf() override;

private:
    void SetRank(i32 rank, const TopListEntry& entry);
    void BuildRows() override;

    std::vector<std::unique_ptr<TopRow>> rows;
    std::unique_ptr<TextLine[]> nameLines;
    std::unique_ptr<TextLine[]> scoreLines;
    f32 colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    f32 markColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    i32 fontIndex = 0;
    i32 nameWidth = 0;
};
