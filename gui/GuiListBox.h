#pragma once

#include "gui/GuiRowList.h"
#include "gui/TextLine.h"

#include <memory>
#include <string>
#include <vector>

// Control messages of a list box.
enum ListBoxMessage : i32 {
    // a = row value, b = text: adds a row; the list follows it.
    kListBoxAddRow = 40,
    // a = row value: removes the first row with that value.
    kListBoxRemoveRow = 41,
    kListBoxClear = 42,
    // a = row value, b = disabled flag.
    kListBoxDisableRow = 43,
};

struct ListRow {
    std::string text;
    i32 value = 0;
    u8 disabled = 0;
};

// Rows of text with a value each ("listbox"), bottom-aligned in the control, with an optional
// child scroll bar. A click on an enabled row reports (id, row value). Hiding empties it.
class GuiListBox : public GuiRowList {
public:
    GuiListBox(i32 x, i32 y, i32 w, i32 h, i32 id, IGuiHandler* owner);

    // "properties" (roww, rowh, font, cursor, rgba) and "scroll".
    void Load(const TiXmlElement& element, const char* folder) override;
    i32 Message(i32 msg, intptr_t a, intptr_t b) override;

    i32 RowCount() const override { return static_cast<i32>(rows.size()); }
    const ListRow& Row(i32 index) const { return rows[static_cast<std::size_t>(index)]; }
    // Line k shows row FirstRow() + k.
    const TextLine& Line(i32 k) const { return lines[k]; }

protected:
    void OnHideSelf() override;
    void OnDrawSelf() override;
    void OnMouseDownSelf(i32 x, i32 y) override;
    void OnMouseUpSelf(i32 x, i32 y) override;
    void OnMouseMoveSelf(i32 x, i32 y) override;

private:
    void AddRow(i32 value, const char* text);
    void RemoveRow(i32 value);
    void SetDisabled(i32 value, bool disabled);
    // The row index under the local point when it is an enabled shown row, else -1.
    i32 EnabledRowAt(i32 x, i32 y) const;
    void BuildRows() override;
    void BuildLine(i32 k);

    std::vector<ListRow> rows;
    std::unique_ptr<TextLine[]> lines;
    f32 colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    i32 fontIndex = 0;
    i32 rowWidth = 0;
    i32 pressedRow = -1;
    i32 hoverCursor = -1;
};
