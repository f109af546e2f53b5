#pragma once

#include "gui/GuiRowList.h"
#include "gui/TextLine.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Font;

// Control messages of a text box.
enum TextBoxMessage : i32 {
    // a = style index, b = text: appended as word-wrapped rows; the view follows.
    kTextBoxAppend = 50,
    kTextBoxClear = 51,
    // Back to the first row.
    kTextBoxToTop = 52,
};

struct TextStyle {
    i32 fontIndex = 0;
    f32 colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

struct TextRow {
    std::string text;
    i32 style = 0;
};

// A growing text ("textbox") shown as word-wrapped rows, each paragraph in a style (font and
// colour) of the screen file, bottom-aligned, with an optional child scroll bar. Hiding empties it.
class GuiTextBox : public GuiRowList {
public:
    GuiTextBox(i32 x, i32 y, i32 w, i32 h, i32 id, IGuiHandler* owner);

    // "fonts" (its "font" children: id, rgba), "properties" (roww, rowh) and "scroll".
    void Load(const TiXmlElement& element, const char* folder) override;
    i32 Message(i32 msg, intptr_t a, intptr_t b) override;

    i32 RowCount() const override { return static_cast<i32>(rows.size()); }
    const TextRow& Row(i32 index) const { return rows[static_cast<std::size_t>(index)]; }
    i32 StyleCount() const { return static_cast<i32>(styles.size()); }
    const TextLine& Line(i32 k) const { return lines[k]; }

protected:
    void OnHideSelf() override;
    void OnDrawSelf() override;

private:
    void Append(i32 style, std::string_view text);
    void AddRow(std::string_view text, i32 style);
    const TextStyle& StyleAt(i32 index) const;
    void BuildRows() override;

    std::vector<TextRow> rows;
    std::vector<TextStyle> styles;
    std::unique_ptr<TextLine[]> lines;
    i32 rowWidth = 0;
};

// Where word wrap cuts a text into rows of at most rowWidth pixels: the (start, length) of each
// row. A space where a row breaks is dropped; a word wider than a row is cut inside, and every
// row holds at least one byte.
struct RowSpan {
    i32 start = 0;
    i32 length = 0;
};
std::vector<RowSpan> WrapRows(const Font* font, std::string_view text, i32 rowWidth);
