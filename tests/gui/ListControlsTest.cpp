/*
 * Drives the scroll bar and the list controls through pages parsed from markup. Messages go in by
 * control id and mouse input through the page; results are read from the event journal, the
 * recorded draws and the controls' own state. A scroll bar nested in a list shares its first row:
 * adding rows moves the bar, and the bar's event moves the view. Pictures are written before a
 * page that names them is parsed, and control references are fetched after Parse.
 */
#include "gui/GuiABoardList.h"
#include "gui/GuiATopList.h"
#include "gui/GuiListBox.h"
#include "gui/GuiScroll.h"
#include "gui/GuiTextBox.h"
#include "gui/RowWindow.h"
#include "gui/FontTable.h"
#include "platform/Numeric.h"
#include "tests/gui/ControlPageTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace gui_test;

// The properties text goes into the tag as it stands, so an empty string gives a bar without
// settings, as in kList and kTextBox.
std::string ScrollBar(const i32 id, const std::string& pos, const std::string& size, const std::string& properties)
{
    return "<scroll id=\"" + std::to_string(id) + "\" pos=\"" + pos + "\" size=\"" + size +
           "\"><up src=\"up.kim\" height=\"10\"/><down src=\"down.kim\" height=\"10\"/><properties " + properties +
           "/></scroll>";
}

class ListControlsTest : public ControlPageTest {
protected:
    void SetUp() override
    {
        ControlPageTest::SetUp();
        environment.Write("pics\\up.kim", KimBytes(18, 10, kGreen));
        environment.Write("pics\\down.kim", KimBytes(18, 10, kRed));
    }

    // Every row text of a list box as its line shows it: glyph counts of the shown lines.
    static std::vector<i32> ShownGlyphs(const GuiListBox& list)
    {
        std::vector<i32> out;
        for (i32 k = 0; k < list.ShownRows(); ++k) {
            out.push_back(GlyphCount(list.Line(k)));
        }
        return out;
    }
};

// Track 200 pixels long from y 112: the bar is 224 high with 10-pixel buttons.
const std::string kBar = ScrollBar(1, "700,100", "20,224", "min=\"0\" max=\"100\" pos=\"0\" size=\"10\"");

struct ThumbCase {
    i32 min;
    i32 max;
    i32 page;
    i32 position;
    f32 offset;
    f32 length;
};

TEST_F(ListControlsTest, TheThumbStandsForThePageWithinTheRange)
{
    Parse(kBar);
    GuiScroll& bar = ControlOf<GuiScroll>(1);
    // The bar starts at y 100; a button of 10 pixels and a gap of 2 put the track at 112, and the
    // same 12 at the bottom leave 224 - 24 = 200.
    EXPECT_EQ(bar.TrackTop(), 112);
    EXPECT_EQ(bar.TrackLength(), 200);
    // Length is track * page / range and offset is track * (position - min) / range: page 10 of
    // 100 gives 20, position 90 gives 180. A page of 5 in 1000 would give 1 pixel, so the thumb is
    // held at 10 and its offset at 200 - 10 = 190. A page as large as the range, or an empty
    // range, fills the track.
    const std::vector<ThumbCase> cases = {
        {0, 100, 10, 0, 0.0f, 20.0f},      {0, 100, 10, 90, 180.0f, 20.0f}, {0, 100, 10, 45, 90.0f, 20.0f},
        {0, 1000, 5, 0, 0.0f, 10.0f},      {0, 1000, 5, 995, 190.0f, 10.0f}, {0, 100, 100, 0, 0.0f, 200.0f},
        {0, 100, 200, 50, 0.0f, 200.0f},   {0, 0, 0, 0, 0.0f, 200.0f},      {10, 110, 10, 100, 180.0f, 20.0f},
        {0, 3, 1, 1, 200.0f / 3.0f / 2.0f * 2.0f, 200.0f / 3.0f},
    };
    for (const ThumbCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.min) + ".." + std::to_string(c.max) + " page " + std::to_string(c.page) +
                     " at " + std::to_string(c.position));
        EXPECT_EQ(page.SendMessage(1, kScrollSetRange, c.min, c.max), 0);
        EXPECT_EQ(page.SendMessage(1, kScrollSetPageSize, 0, c.page), 0);
        // The position reads back as sent even where the page is larger than the range, as with
        // page 200 and position 50.
        EXPECT_EQ(page.SendMessage(1, kScrollSetPosition, 0, c.position), 0);
        EXPECT_EQ(page.SendMessage(1, kScrollGetPosition, 0, 0), c.position);
        EXPECT_NEAR(bar.ThumbTop(), 112.0f + c.offset, 0.01f);
        EXPECT_NEAR(bar.ThumbLength(), c.length, 0.01f);
    }
}

TEST_F(ListControlsTest, DraggingTheThumbMovesThePositionAlongTheTrack)
{
    Parse(kBar);
    GuiScroll& bar = ControlOf<GuiScroll>(1);
    page.OnMouseMove(710, 115);
    page.OnMouseDown(1, 710, 115);
    EXPECT_TRUE(bar.IsDragging());
    // The press gripped the thumb, which covers y 112 to 132. Moving it 100 of the track's 200
    // pixels is half the range of 100, hence position 50.
    page.OnMouseDrag(710, 215);
    EXPECT_EQ(bar.Position(), 50);
    page.OnMouseDrag(710, 215);
    // Past the bottom the position stops where the last whole page starts, 100 - 10 = 90.
    page.OnMouseDrag(710, 515);
    EXPECT_EQ(bar.Position(), 90);
    page.OnMouseDrag(710, 15);
    EXPECT_EQ(bar.Position(), 0);
    page.OnMouseUp(710, 15);
    EXPECT_FALSE(bar.IsDragging());
    // Every drag move is reported, changed or not.
    EXPECT_EQ(Events(), (Journal{"page:OnEvent(1,50)", "page:OnEvent(1,50)", "page:OnEvent(1,90)", "page:OnEvent(1,0)"}));

    // A press beside the thumb does not drag it.
    page.OnMouseDown(1, 710, 250);
    page.OnMouseDrag(710, 300);
    EXPECT_EQ(bar.Position(), 0);
}

TEST_F(ListControlsTest, ADragTruncatesTheWholePositionTowardZero)
{
    Parse(kBar);
    GuiScroll& bar = ControlOf<GuiScroll>(1);
    // The fraction is dropped from the new position, not from the distance moved: 50 - 0.5 = 49.5
    // ends on 49, where a truncated distance would leave 50. Below zero the cut goes upward, so -2
    // + 0.5 = -1.5 ends on -1, not on -2.
    struct Case {
        i32 min;
        i32 max;
        i32 start;
        i32 pixels;
        i32 position;
    };
    // Half a step per pixel: 100 positions over the 200-pixel track.
    const Case cases[] = {
        {0, 100, 50, -1, 49},     {0, 100, 50, 1, 50},      {0, 100, 50, -3, 48},
        {-50, 50, -2, 1, -1},     {-50, 50, -2, -1, -2},    {-50, 50, -2, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " dragged by " + std::to_string(c.pixels));
        page.SendMessage(1, kScrollSetRange, c.min, c.max);
        page.SendMessage(1, kScrollSetPosition, 0, c.start);
        // Five pixels into a thumb 20 long, so the press grips it wherever the start position put
        // it: position 50 gives top 212 and grip 217.
        const i32 grip = static_cast<i32>(bar.ThumbTop()) + 5;
        page.OnMouseMove(710, grip);
        page.OnMouseDown(1, 710, grip);
        ASSERT_TRUE(bar.IsDragging());
        page.OnMouseDrag(710, grip + c.pixels);
        EXPECT_EQ(bar.Position(), c.position);
        page.OnMouseUp(710, grip + c.pixels);
    }
}

TEST_F(ListControlsTest, TheButtonsStepThePositionWithinTheRange)
{
    Parse(kBar);
    // The up button fills y 100 to 110, the down button 314 to 324. At position 0 a click on the
    // up button changes nothing and is not reported.
    Click(705, 105);
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(page.SendMessage(1, kScrollGetPosition, 0, 0), 0);
    Click(705, 318);
    Click(705, 318);
    EXPECT_EQ(Events(), (Journal{"page:OnEvent(1,1)", "page:OnEvent(1,2)"}));
    // Setting the position by message adds no event: the count is still 2 after it and after a
    // down click that cannot pass 90.
    page.SendMessage(1, kScrollSetPosition, 0, 90);
    Click(705, 318);
    EXPECT_EQ(Events().size(), 2u);
    Click(705, 105);
    EXPECT_EQ(Events().back(), "page:OnEvent(1,89)");
}

TEST_F(ListControlsTest, AShortOrEmptyBarNeverDivides)
{
    Parse(ScrollBar(1, "700,100", "20,24", "min=\"0\" max=\"100\" size=\"10\" autohide=\"true\"") +
          ScrollBar(2, "740,100", "20,100", "min=\"0\" max=\"10\" size=\"10\" autohide=\"true\""));
    GuiScroll& flat = ControlOf<GuiScroll>(1);
    // A height of 24 less 12 at either end leaves no track, so turning dragged pixels into
    // positions must not divide by its length.
    EXPECT_EQ(flat.TrackLength(), 0);
    page.OnMouseDown(1, 710, 112);
    page.OnMouseDrag(710, 180);
    EXPECT_EQ(flat.Position(), 0);
    page.OnMouseUp(710, 180);
    // Autohide: a page covering the whole range shows no thumb.
    GuiScroll& full = ControlOf<GuiScroll>(2);
    EXPECT_FALSE(full.ShowsThumb());
    // Counted while the thumb is hidden, so the one extra draw after the range grows to 30 is the
    // thumb, drawn last.
    const std::size_t buttons = DrawsOf(full).size();
    page.SendMessage(2, kScrollSetRange, 0, 30);
    EXPECT_TRUE(full.ShowsThumb());
    const std::vector<DrawRecord> draws = DrawsOf(full);
    ASSERT_EQ(draws.size(), buttons + 1);
    EXPECT_EQ(draws.back().type, static_cast<u32>(PrimitiveType::TriangleFan));
    EXPECT_EQ(draws.back().vertexFormat, kColourVertexFormat);
}

// A screen file's numbers are any 32-bit values: their differences never overflow (the sanitizers
// abort on one), the thumb stays a finite quad and a drag ends on a position an integer holds.
TEST_F(ListControlsTest, TheWidestRangesNeitherOverflowNorLeaveTheIntegers)
{
    struct Extremes {
        const char* properties;
        i32 afterStepDown;
        i32 afterDrag;  // a drag from the thumb far below the bar
    };
    // The first drag ends at 2147483647 - 10. In the third case the range runs backwards, and
    // neither the button nor the drag moves the position. In the fourth the position starts below
    // min, and the button still adds 1.
    const Extremes cases[] = {
        {"min=\"-2147483648\" max=\"2147483647\" pos=\"0\" size=\"10\"", 1, 2147483637},
        // A negative page puts the last position past the integers: the drag stops at the largest.
        {"min=\"-2147483648\" max=\"2147483647\" pos=\"-2147483648\" size=\"-2147483648\"", -2147483647,
         2147483647},
        {"min=\"2147483647\" max=\"-2147483648\" pos=\"2147483647\" size=\"2147483647\"", 2147483647,
         2147483647},
        // The thumb lies above the bar: no press reaches it.
        {"min=\"0\" max=\"2147483647\" pos=\"-2147483648\" size=\"-2147483648\"", -2147483647, -2147483647},
    };
    // One bar beside the other, each in its own column.
    i32 id = 0;
    for (const Extremes& c : cases) {
        SCOPED_TRACE(c.properties);
        ++id;
        const i32 x = 100 * id;
        Parse(ScrollBar(id, std::to_string(x) + ",100", "20,224", c.properties));
        GuiScroll& bar = ControlOf<GuiScroll>(id);
        // Called for its arithmetic alone: the answer is not tested, but an overflow inside it
        // would stop a run under the sanitizers.
        static_cast<void>(bar.ShowsThumb());
        Click(x + 5, 318);
        EXPECT_EQ(bar.Position(), c.afterStepDown);
        EXPECT_TRUE(std::isfinite(bar.ThumbTop()));
        EXPECT_TRUE(std::isfinite(bar.ThumbLength()));
        // The thumb top can lie far off the screen, and converting a float beyond an integer's
        // range is undefined in C++, so the grip is held within 100000 pixels.
        const i32 grip = ClampedInt(bar.ThumbTop() + 5.0f, -100000, 100000);
        page.OnMouseMove(x + 10, grip);
        page.OnMouseDown(1, x + 10, grip);
        page.OnMouseDrag(x + 10, 2000);
        page.OnMouseUp(x + 10, 2000);
        EXPECT_EQ(bar.Position(), c.afterDrag);
        EXPECT_TRUE(std::isfinite(bar.ThumbTop()));
    }
}

// The down button stops at the last position a page may start at, and at the largest an integer
// holds where a negative page puts the last one past it; one position before, it still steps.
TEST_F(ListControlsTest, TheDownButtonStopsAtTheLastPositionOfEveryRange)
{
    struct Case {
        const char* properties;
        i32 last;
    };
    // The last position is max - page: -2147483638 - 5 = -2147483643, and a page of 0 leaves max
    // itself. A page of -2147483648 would give 4294967295, so 2147483647 takes its place.
    const Case cases[] = {
        {"min=\"0\" max=\"100\" size=\"10\"", 90},
        {"min=\"-2147483648\" max=\"2147483647\" size=\"10\"", 2147483637},
        {"min=\"-2147483648\" max=\"2147483647\" size=\"0\"", 2147483647},
        {"min=\"-2147483648\" max=\"2147483647\" size=\"-2147483648\"", 2147483647},
        {"min=\"-2147483648\" max=\"-2147483638\" size=\"5\"", -2147483643},
    };
    i32 id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.properties);
        ++id;
        const i32 x = 100 * id;
        Parse(ScrollBar(id, std::to_string(x) + ",100", "20,224", c.properties));
        GuiScroll& bar = ControlOf<GuiScroll>(id);
        // One short of the end, so the first click makes the last step allowed and the second must
        // do nothing.
        page.SendMessage(id, kScrollSetPosition, 0, c.last - 1);
        Click(x + 5, 318);
        EXPECT_EQ(bar.Position(), c.last);
        std::string reported = "page:OnEvent(";
        reported += std::to_string(id) + "," + std::to_string(c.last) + ")";
        // The whole journal is compared, so the test relies on the earlier bars' events being gone
        // once a new page is parsed.
        EXPECT_EQ(Events(), (Journal{reported}));
        Click(x + 5, 318);
        EXPECT_EQ(bar.Position(), c.last) << "stepped past the last position";
        EXPECT_EQ(Events().size(), 1u);
        EXPECT_TRUE(std::isfinite(bar.ThumbTop()));
    }
}

// Row and button sizes of 2^31 are held to the 2^24 pixels a position or size may have.
TEST_F(ListControlsTest, HugeRowAndButtonSizesAreHeldToPixelRange)
{
    Parse("<scroll id=\"1\" pos=\"700,100\" size=\"20,224\"><up src=\"up.kim\" height=\"2147483647\"/>"
          "<down src=\"down.kim\" height=\"2147483647\"/><properties min=\"0\" max=\"100\" size=\"10\"/></scroll>"
          "<listbox id=\"2\" pos=\"100,100\" size=\"200,100\"><properties roww=\"2147483647\" "
          "rowh=\"-2147483648\"/></listbox>");
    const GuiScroll& bar = ControlOf<GuiScroll>(1);
    // The button height is cut to 16777216, so the track starts that far down plus the gap of 2.
    // The length is not held at zero: 224 - 33554432 - 4 comes out negative, yet fits an integer.
    EXPECT_EQ(bar.TrackTop(), 100 + (1 << 24) + 2);
    EXPECT_EQ(bar.TrackLength(), 224 - 2 * (1 << 24) - 4);
    Click(150, 150);
    EXPECT_TRUE(Events().empty());
}

// Three rows of 30 pixels, 10 pixels left empty at the top.
const std::string kList = "<listbox id=\"2\" pos=\"100,100\" size=\"200,100\"><properties roww=\"150\" rowh=\"30\" "
                          "cursor=\"5\" rgba=\"255,255,255,255\"/>" +
                          ScrollBar(1, "180,0", "20,100", "") + "</listbox>";

TEST_F(ListControlsTest, AListBoxShowsItsNewestRowsBottomAligned)
{
    Parse(kList);
    GuiListBox& list = ControlOf<GuiListBox>(2);
    EXPECT_EQ(list.VisibleRows(), 3);
    EXPECT_EQ(list.RowsY(), 110);
    for (i32 value = 1; value <= 4; ++value) {
        // The temporary string lives to the end of this statement, so the pointer is good only
        // while SendMessage runs. The text is as long as its number, which lets ShownGlyphs tell
        // the rows apart.
        page.SendMessage(2, kListBoxAddRow, value * 10, reinterpret_cast<intptr_t>(std::string(value, 'a').c_str()));
    }
    EXPECT_EQ(list.FirstRow(), 1);
    EXPECT_EQ(ShownGlyphs(list), (std::vector<i32>{2, 3, 4}));
    EXPECT_EQ(LineY(list.Line(0)), 110.0f);
    EXPECT_EQ(LineY(list.Line(2)), 170.0f);
    EXPECT_EQ(LineX(list.Line(2)), 100.0f);
    GuiScroll* const bar = dynamic_cast<GuiScroll*>(list.ChildById(kRowListScrollBar));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->Position(), 1);

    // A long text is cut to the row width.
    page.SendMessage(2, kListBoxAddRow, 50, reinterpret_cast<intptr_t>("abcdefghijklmnopqrstuvwxyz"));
    // At 10 pixels a glyph, 15 fit into the row width of 150.
    EXPECT_EQ(list.Row(4).text, "abcdefghijklmno");
    EXPECT_EQ(list.FirstRow(), 2);

    // The scroll bar moves the view; positions past the rows are ignored.
    list.OnEvent(kRowListScrollBar, 0);
    EXPECT_EQ(ShownGlyphs(list), (std::vector<i32>{1, 2, 3}));
    // With five rows and three places the last usable position is 2; 3 would leave a place empty
    // at the bottom.
    list.OnEvent(kRowListScrollBar, 3);
    EXPECT_EQ(list.FirstRow(), 0);

    page.Hide();
    page.Show();
    EXPECT_EQ(list.RowCount(), 0);
    EXPECT_EQ(list.FirstRow(), 0);
    // Only the scroll bar draws.
    EXPECT_EQ(DrawsOf(list).size(), DrawsOf(*bar).size());
}

TEST_F(ListControlsTest, ClicksOnEnabledRowsReportTheirValues)
{
    Parse(kList);
    GuiListBox& list = ControlOf<GuiListBox>(2);
    page.SendMessage(2, kListBoxAddRow, 7, reinterpret_cast<intptr_t>("first"));
    page.SendMessage(2, kListBoxAddRow, 8, reinterpret_cast<intptr_t>("second"));
    // Two rows fill the first two row places from the top of the rows.
    Click(120, 145);
    // The click before hit the second row, y 140 to 170; this one hits the first, 110 to 140. The
    // next three miss: 105 is above the rows, 175 is the empty third place, and x 260 lies past
    // the rows' right edge at 250.
    Click(120, 115);
    Click(120, 105);
    Click(120, 175);
    Click(260, 115);
    EXPECT_EQ(Events(), (Journal{"page:OnEvent(2,8)", "page:OnEvent(2,7)"}));
    EXPECT_EQ(list.Cursor(), 0);
    page.OnMouseMove(120, 116);
    EXPECT_EQ(list.Cursor(), 5);

    // The message names the row by its value, not its index; 1 switches it off and 0 on again. A
    // row switched off is drawn at a third of its alpha, 255 / 3 = 85, and takes no clicks.
    page.SendMessage(2, kListBoxDisableRow, 7, 1);
    EXPECT_EQ(list.Line(0).Vertices()[0].colour >> 24, 85u);
    page.OnMouseMove(120, 115);
    EXPECT_EQ(list.Cursor(), 0);
    Click(120, 115);
    EXPECT_EQ(Events().size(), 2u);
    page.SendMessage(2, kListBoxDisableRow, 7, 0);
    EXPECT_EQ(list.Line(0).Vertices()[0].colour >> 24, 255u);
    Click(120, 115);
    EXPECT_EQ(Events().back(), "page:OnEvent(2,7)");

    // A press on one row and a release on another report nothing.
    page.OnMouseDown(1, 120, 115);
    page.OnMouseUp(120, 145);
    EXPECT_EQ(Events().size(), 3u);
}

// The removed index counts from before the removal, rowsLeft from after it; next is the first row
// shown then.
struct RemovalCase {
    i32 firstRow;
    i32 removedIndex;
    i32 rowsLeft;
    i32 visibleRows;
    i32 next;
};

TEST_F(ListControlsTest, RemovingARowKeepsTheViewOnTheRowsLeft)
{
    // The view steps back by one when the removed row was the first shown, or when the view would
    // otherwise reach the end of the rows left; it stops at 0. From first row 2 with six left, 2 +
    // 3 = 5 falls short of 6 and the view stays; with five left it goes to 1. With ten left, 3
    // goes to 2 because row 3 itself was removed.
    const std::vector<RemovalCase> cases = {
        {0, 0, 5, 3, 0}, {2, 4, 4, 3, 1}, {2, 0, 6, 3, 2}, {2, 0, 5, 3, 1}, {1, 1, 3, 3, 0}, {3, 3, 10, 3, 2},
    };
    for (const RemovalCase& c : cases) {
        EXPECT_EQ(FirstRowAfterRemoval(c.firstRow, c.removedIndex, c.rowsLeft, c.visibleRows), c.next)
            << c.firstRow << " " << c.removedIndex << " " << c.rowsLeft;
    }
    Parse(kList);
    GuiListBox& list = ControlOf<GuiListBox>(2);
    for (i32 value = 1; value <= 5; ++value) {
        page.SendMessage(2, kListBoxAddRow, value, reinterpret_cast<intptr_t>("row"));
    }
    EXPECT_EQ(list.FirstRow(), 2);
    page.SendMessage(2, kListBoxRemoveRow, 99, 0);
    EXPECT_EQ(list.RowCount(), 5);
    page.SendMessage(2, kListBoxRemoveRow, 5, 0);
    EXPECT_EQ(list.FirstRow(), 1);
    EXPECT_EQ(list.Row(3).value, 4);
    page.SendMessage(2, kListBoxClear, 0, 0);
    EXPECT_EQ(list.RowCount(), 0);
    EXPECT_EQ(list.ShownRows(), 0);
}

TEST_F(ListControlsTest, AZeroRowHeightShowsNoRows)
{
    // Counting the rows that fit, or finding the one under a click, calls for a division by the
    // row height, so 0 has to count as no rows.
    Parse("<listbox id=\"2\" pos=\"100,100\" size=\"200,100\"><properties roww=\"150\" rowh=\"0\"/></listbox>"
          "<textbox id=\"3\" pos=\"100,300\" size=\"200,100\"/>");
    page.SendMessage(2, kListBoxAddRow, 1, reinterpret_cast<intptr_t>("row"));
    Click(120, 150);
    EXPECT_TRUE(Events().empty());
    page.SendMessage(3, kTextBoxAppend, 0, reinterpret_cast<intptr_t>("some words"));
    EXPECT_EQ(ControlOf<GuiTextBox>(3).ShownRows(), 0);
}

struct WrapCase {
    const char* text;
    i32 rowWidth;
    std::vector<std::string> rows;
};

TEST_F(ListControlsTest, WordWrapBreaksAtSpacesAndInsideLongWords)
{
    // A row exactly as wide as the limit stands only where the text ends: at 10 pixels a glyph and
    // width 100, "three four" stays whole, but "abcdefghijkl" is split after nine letters. A limit
    // narrower than a glyph still takes one letter a row, so the split moves on, and an empty text
    // gives one empty row.
    const std::vector<WrapCase> cases = {
        {"hello world", 100, {"hello", "world"}},
        {"abcdefghijkl", 100, {"abcdefghi", "jkl"}},
        {"ab cdefghijklmn", 100, {"ab", "cdefghijk", "lmn"}},
        {"a b", 100, {"a b"}},
        {"", 100, {""}},
        {"abc", 5, {"a", "b", "c"}},
        {"ab", 15, {"a", "b"}},
        {" abc", 20, {"a", "bc"}},
        {"one two three four", 100, {"one two", "three four"}},
    };
    const Font* const font = FontAt(0);
    for (const WrapCase& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\" in " + std::to_string(c.rowWidth));
        const std::string text = c.text;
        std::vector<std::string> rows;
        for (const RowSpan& span : WrapRows(font, text, c.rowWidth)) {
            // Both bounds are tested before substr: a negative start would turn into a huge
            // size_t, and a start past the end makes substr throw.
            ASSERT_GE(span.start, 0);
            ASSERT_LE(span.start + span.length, static_cast<i32>(text.size()));
            rows.push_back(text.substr(static_cast<std::size_t>(span.start), static_cast<std::size_t>(span.length)));
        }
        EXPECT_EQ(rows, c.rows);
    }
}

// Three rows of 16 pixels from y 300; red style 0, green style 1.
const std::string kTextBox = "<textbox id=\"3\" pos=\"100,300\" size=\"200,48\"><fonts><font id=\"0\" "
                             "rgba=\"255,0,0,255\"/><font id=\"1\" rgba=\"0,255,0,255\"/></fonts>"
                             "<properties roww=\"100\" rowh=\"16\"/>" +
                             ScrollBar(1, "180,0", "20,48", "") + "</textbox>";

TEST_F(ListControlsTest, ATextBoxKeepsEachParagraphsStyleAndFollowsTheEnd)
{
    Parse(kTextBox);
    GuiTextBox& box = ControlOf<GuiTextBox>(3);
    EXPECT_EQ(box.StyleCount(), 2);
    EXPECT_EQ(box.VisibleRows(), 3);
    // "red words" fits into one row of 100 pixels, while the eleven glyphs of "green words" take
    // two, and both of those carry style 1.
    page.SendMessage(3, kTextBoxAppend, 0, reinterpret_cast<intptr_t>("red words"));
    page.SendMessage(3, kTextBoxAppend, 1, reinterpret_cast<intptr_t>("green words"));
    ASSERT_EQ(box.ShownRows(), 3);
    EXPECT_EQ(box.Line(0).Vertices()[0].colour, PackArgb(255, 0, 0, 255));
    EXPECT_EQ(box.Line(1).Vertices()[0].colour, PackArgb(0, 255, 0, 255));
    EXPECT_EQ(box.Line(2).Vertices()[0].colour, PackArgb(0, 255, 0, 255));
    EXPECT_EQ(LineY(box.Line(2)), 332.0f);

    // A paragraph of five rows: its last three stay in view.
    page.SendMessage(3, kTextBoxAppend, 0, reinterpret_cast<intptr_t>("aa bb cc dd ee ff gg hh ii jj kk ll mm nn"));
    // Three words and two spaces take 80 pixels and a fourth word would pass 100, so fourteen
    // words make five rows after the three already there. The view starts at 8 - 3 = 5.
    EXPECT_EQ(box.RowCount(), 8);
    EXPECT_EQ(box.FirstRow(), 5);
    EXPECT_EQ(box.Row(7).text, "mm nn");
    GuiScroll* const bar = dynamic_cast<GuiScroll*>(box.ChildById(kRowListScrollBar));
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->Position(), 5);

    page.SendMessage(3, kTextBoxToTop, 0, 0);
    EXPECT_EQ(box.FirstRow(), 0);
    EXPECT_EQ(bar->Position(), 0);
    box.OnEvent(kRowListScrollBar, 2);
    EXPECT_EQ(box.FirstRow(), 2);
    box.OnEvent(kRowListScrollBar, 6);
    EXPECT_EQ(box.FirstRow(), 2);

    // A style the screen file does not define is drawn in the first one.
    page.SendMessage(3, kTextBoxAppend, 9, reinterpret_cast<intptr_t>("x"));
    // This "y" becomes row 9, after eight rows and "x". Appending brings the view back to the end,
    // so it is also the last line shown.
    page.SendMessage(3, kTextBoxAppend, -1, reinterpret_cast<intptr_t>("y"));
    EXPECT_EQ(box.Row(9).style, 0);
    EXPECT_EQ(box.Line(2).Vertices()[0].colour, PackArgb(255, 0, 0, 255));

    page.SendMessage(3, kTextBoxClear, 0, 0);
    EXPECT_EQ(box.RowCount(), 0);
    // Adds a row after the clear, so the count of 0 at the end comes from Hide and Show.
    page.SendMessage(3, kTextBoxAppend, 0, reinterpret_cast<intptr_t>("again"));
    page.Hide();
    page.Show();
    EXPECT_EQ(box.RowCount(), 0);
}

TEST_F(ListControlsTest, ATopListShowsRanksWithGapsAndKeepsThemWhenHidden)
{
    Parse("<atoplist id=\"4\" pos=\"400,100\" size=\"300,60\"><properties namew=\"100\" rowh=\"20\" "
          "rgba=\"255,255,255,255\" mark=\"255,0,0,255\"/></atoplist>");
    GuiATopList& list = ControlOf<GuiATopList>(4);
    // The first field picks the colour: 0 draws the row in rgba, 1 in mark.
    const TopListEntry first{0, 1200, "Anna"};
    const TopListEntry third{1, 800, "A name much longer than the column"};
    // Ranks count from 1 and rows from 0, so ranks 1 and 3 give three rows, with a null one at
    // index 1 for the rank not set.
    page.SendMessage(4, kATopListSetRank, 1, reinterpret_cast<intptr_t>(&first));
    page.SendMessage(4, kATopListSetRank, 3, reinterpret_cast<intptr_t>(&third));
    ASSERT_EQ(list.RowCount(), 3);
    EXPECT_EQ(list.Row(1), nullptr);
    EXPECT_EQ(list.Row(2)->name, "A name muc");
    EXPECT_EQ(GlyphCount(list.NameLine(0)), 4);
    EXPECT_EQ(GlyphCount(list.ScoreLine(0)), 4);
    // The score starts 4 pixels after the name column: 400 + 100 + 4.
    EXPECT_EQ(LineX(list.ScoreLine(0)), 504.0f);
    EXPECT_TRUE(list.NameLine(1).IsEmpty());
    EXPECT_TRUE(list.ScoreLine(1).IsEmpty());
    EXPECT_EQ(LineY(list.NameLine(2)), 140.0f);
    EXPECT_EQ(list.NameLine(0).Vertices()[0].colour, PackArgb(255, 255, 255, 255));
    EXPECT_EQ(list.NameLine(2).Vertices()[0].colour, PackArgb(255, 0, 0, 255));
    EXPECT_EQ(list.ScoreLine(2).Vertices()[0].colour, PackArgb(255, 0, 0, 255));

    // Ranks below 1 or above the limit are dropped. All three values are written as intptr_t
    // because the loop can deduce its braced list only from a single element type.
    for (const intptr_t rank : {intptr_t{0}, intptr_t{-3}, intptr_t{kATopListMostRanks + 1}}) {
        page.SendMessage(4, kATopListSetRank, rank, reinterpret_cast<intptr_t>(&first));
    }
    page.SendMessage(4, kATopListSetRank, 2, 0);
    EXPECT_EQ(list.RowCount(), 3);
    // Unlike the list box and the text box, this list keeps its rows through Hide and Show.
    page.Hide();
    page.Show();
    EXPECT_EQ(list.RowCount(), 3);
    EXPECT_EQ(list.Row(0)->score, 1200);
}

class BoardListTest : public ListControlsTest {
protected:
    void SetUp() override
    {
        ListControlsTest::SetUp();
        // Each icon is as wide as 8 pixels plus its place in the table, so the sprites tell them apart.
        i32 order = 0;
        // The place runs on across the groups, which gives each picture its own width: stars take
        // places 0 to 5, score starts at 6, rounds at 8, lock at 11, and join takes 13 to 16.
        for (const BoardIconGroup& group : BoardIcons) {
            for (i32 index = 0; index < group.count; ++index) {
                environment.Write(std::string("pics\\") + group.files[index], KimBytes(8 + order, 16, kBlue));
                ++order;
            }
        }
        // Rows from y 410: 70 pixels hold three rows of 20 and leave 10 above them.
        Parse("<aboardlist id=\"5\" pos=\"100,400\" size=\"400,70\"><text roww=\"100\" rowh=\"20\"/>"
              "<image x=\"110\"/><image x=\"150\"/><image x=\"190\"/><image x=\"230\"/><image x=\"270\"/>"
              "</aboardlist>");
    }

    // The table place of the picture a row's icon shows.
    i32 IconShown(const i32 k, const i32 column) { return ControlOf<GuiABoardList>(5).IconSprite(k, column).Width() - 8; }

    // The entry goes by address and may be a temporary of the caller, which lives until Add
    // returns.
    void Add(const i32 rowId, const BoardListEntry& entry)
    {
        page.SendMessage(5, kABoardListAdd, rowId, reinterpret_cast<intptr_t>(&entry));
    }
};

TEST_F(BoardListTest, IconsFollowTheRowsFields)
{
    Add(1, {"Board one", 3, 1, 3, 1, kBoardJoinEnabled});
    Add(2, {"Two", 9, 0, 5, 0, 7});
    Add(3, {"Three", -2, 5, 2, 2, -1});
    GuiABoardList& list = ControlOf<GuiABoardList>(5);
    ASSERT_EQ(list.ShownRows(), 3);
    // Stars 3, score on, "3rounds", locked, join enabled.
    EXPECT_EQ(IconShown(0, kBoardStars), 3);
    // The left number is the group's first place in the table, the right one the icon within the
    // group.
    EXPECT_EQ(IconShown(0, kBoardScore), 6 + 1);
    EXPECT_EQ(IconShown(0, kBoardRounds), 8 + 1);
    EXPECT_EQ(IconShown(0, kBoardLock), 11 + 1);
    EXPECT_EQ(IconShown(0, kBoardJoin), 13 + 2);
    // Values out of range show the nearest icon; rounds other than 1, 3, 5 the first.
    EXPECT_EQ(IconShown(1, kBoardStars), 5);
    EXPECT_EQ(IconShown(1, kBoardRounds), 8 + 2);
    EXPECT_EQ(IconShown(1, kBoardJoin), 13 + 3);
    EXPECT_EQ(IconShown(2, kBoardStars), 0);
    EXPECT_EQ(IconShown(2, kBoardScore), 6 + 1);
    EXPECT_EQ(IconShown(2, kBoardRounds), 8 + 0);
    EXPECT_EQ(IconShown(2, kBoardJoin), 13 + 0);
    // Row index 1 starts at 410 + 20, and its icons sit 2 pixels below that, at the list's x plus
    // the image's own x.
    EXPECT_EQ(list.IconSprite(1, kBoardLock).Vertices()[0].x, 100.0f + 230.0f);
    EXPECT_EQ(list.IconSprite(1, kBoardLock).Vertices()[0].y, 410.0f + 20.0f + 2.0f);
    EXPECT_EQ(LineY(list.NameLine(0)), 410.0f);
    EXPECT_EQ(page.SendMessage(5, kABoardListFirstLock, 0, 0), 1);
}

TEST_F(BoardListTest, OnlyEnabledAndClosingJoinIconsReport)
{
    // These rows start at y 410, 430 and 450, so the first three clicks hit one join icon each.
    // The icons begin at x 100 + 270 = 370, which the click at 360 misses.
    Add(10, {"Open", 0, 0, 1, 0, kBoardJoinEnabled});
    Add(11, {"Off", 0, 0, 1, 0, kBoardJoinDisabled});
    Add(12, {"Closing", 0, 0, 1, 0, kBoardJoinClose});
    // Join icons are 8 + 13..16 pixels wide at x 370.
    Click(375, 415);
    Click(375, 435);
    Click(375, 455);
    Click(360, 415);
    // Above the first row no row is hit.
    Click(375, 405);
    EXPECT_EQ(Events(), (Journal{"page:OnEvent(5,10)", "page:OnEvent(5,12)"}));
    // The message names the row by its id; the same click that reported 10 before now adds
    // nothing.
    page.SendMessage(5, kABoardListJoinBusy, 10, 0);
    Click(375, 415);
    EXPECT_EQ(Events().size(), 2u);
}

TEST_F(BoardListTest, RowsComeAndGoAndHidingEmptiesTheList)
{
    EXPECT_EQ(page.SendMessage(5, kABoardListFirstLock, 0, 0), 0);
    for (i32 rowId = 1; rowId <= 4; ++rowId) {
        Add(rowId, {"Row", 0, 0, 1, 0, 0});
    }
    GuiABoardList& list = ControlOf<GuiABoardList>(5);
    // Four rows in three places start the view at 1; removing one leaves exactly three, so it
    // returns to 0.
    EXPECT_EQ(list.FirstRow(), 1);
    page.SendMessage(5, kABoardListRemove, 4, 0);
    EXPECT_EQ(list.FirstRow(), 0);
    EXPECT_EQ(list.RowCount(), 3);
    page.SendMessage(5, kABoardListClear, 0, 0);
    EXPECT_EQ(list.RowCount(), 0);
    Add(1, {"Row", 0, 0, 1, 0, 0});
    page.Hide();
    page.Show();
    EXPECT_EQ(list.RowCount(), 0);
    // This list has no nested scroll bar, so without rows it draws nothing at all.
    EXPECT_TRUE(DrawsOf(list).empty());
}

}  // namespace
