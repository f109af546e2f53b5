#pragma once

#include "graphics/Sprite.h"
#include "gui/GuiRowList.h"
#include "gui/Picture.h"
#include "gui/TextLine.h"

#include <memory>
#include <string>
#include <vector>

// Control messages of a board list.
enum ABoardListMessage : i32 {
    // a = row id, b = a BoardListEntry.
    kABoardListAdd = 0,
    // a = row id.
    kABoardListRemove = 1,
    kABoardListClear = 2,
    // Answers the lock flag of the first row.
    kABoardListFirstLock = 3,
    // a = row id: its join state becomes busy.
    kABoardListJoinBusy = 4,
};

enum BoardColumn : i32 {
    kBoardStars = 0,
    kBoardScore = 1,
    kBoardRounds = 2,
    kBoardLock = 3,
    kBoardJoin = 4,
    kBoardColumns = 5,
};

enum BoardJoin : i32 {
    kBoardJoinBusy = 0,
    kBoardJoinDisabled = 1,
    kBoardJoinEnabled = 2,
    kBoardJoinClose = 3,
};

inline constexpr i32 kBoardMostIcons = 6;

// The icon pictures of each column, by the value of its row field.
struct BoardIconGroup {
    i32 count;
    const char* files[kBoardMostIcons];
};
extern const BoardIconGroup BoardIcons[kBoardColumns];

struct BoardListEntry {
    const char* name = nullptr;
    i32 stars = 0;
    u8 score = 0;
    // 1, 3 or 5.
    i32 rounds = 1;
    u8 lock = 0;
    i32 join = 0;
};

struct BoardRow {
    std::string name;
    // Icon index per column.
    i32 icons[kBoardColumns] = {};
    i32 id = 0;
};

// A list of game boards ("aboardlist"): per row a name and five icon columns (stars, score,
// rounds, lock, join); a click on an enabled or closing join icon reports (id, row id).
class GuiABoardList : public GuiRowList {
public:
    GuiABoardList(i32 x, i32 y, i32 w, i32 h, i32 id, IGuiHandler* owner);

    // "text" (roww, rowh, font, rgba), five "image" (x) and "scroll".
    void Load(const TiXmlElement& element, const char* folder) override;
    i32 Message(i32 msg, intptr_t a, intptr_t b) override;

    i32 RowCount() const override { return static_cast<i32>(rows.size()); }
    const BoardRow& Row(i32 index) const { return rows[static_cast<std::size_t>(index)]; }
    const TextLine& NameLine(i32 k) const { return slots[k].name; }
    const Sprite& IconSprite(i32 k, i32 column) const { return slots[k].sprites[column]; }
    i32 ColumnX(i32 column) const { return columnX[column]; }

protected:
    void OnShowSelf() override;
    void OnHideSelf() override;
    void OnDrawSelf() override;
    void OnMouseDownSelf(i32 x, i32 y) override;

private:
    struct RowSlot {
        TextLine name;
        Sprite sprites[kBoardColumns];
    };

    void AddRow(i32 rowId, const BoardListEntry& entry);
    void RemoveRow(i32 rowId);
    void BuildRows() override;
    const Picture& IconOf(const BoardRow& row, i32 column) const;

    std::vector<BoardRow> rows;
    std::unique_ptr<RowSlot[]> slots;
    f32 colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    i32 fontIndex = 0;
    i32 nameWidth = 0;
    Picture icons[kBoardColumns][kBoardMostIcons];
    i32 columnX[kBoardColumns] = {};
};
