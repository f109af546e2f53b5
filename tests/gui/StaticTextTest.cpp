/*
 * Tests how the static text control lays text out in lines, takes its properties from screen data
 * and scrolls line by line. The font has glyphs 10 pixels wide and 16 high, so expected places
 * follow from counting characters. Shapes reduces the laid-out lines to numbers, and Drawn does
 * the same for what a draw puts on the recording device. The fixture's font table has to be in
 * g_fontTable when text is set, since without it no line is made.
 */
#include "gui/FontTable.h"
#include "gui/GuiScreen.h"
#include "gui/GuiStaticText.h"
#include "tests/gui/GuiEnvironment.h"
#include "tests/gui/GuiTestControls.h"
#include "tests/gui/GuiTestFiles.h"
#include "tests/support/FakeClock.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace gui_test;

constexpr i32 kGlyphWidth = 10;
constexpr i32 kLineHeight = 16;
constexpr i32 kLeft = 100;
constexpr i32 kTop = 50;

// Where a laid-out line starts and how many glyphs it holds.
struct LineShape {
    i32 glyphs = 0;
    i32 x = 0;
    i32 y = 0;
    bool operator==(const LineShape&) const = default;
};

std::ostream& operator<<(std::ostream& out, const LineShape& shape)
{
    return out << "{" << shape.glyphs << " at " << shape.x << "," << shape.y << "}";
}

LineShape ShapeOf(const TextLine& line)
{
    if (line.IsEmpty()) {
        return {};
    }
    return {line.VertexCount() / 4, static_cast<i32>(line.Vertices()[0].x), static_cast<i32>(line.Vertices()[0].y)};
}

std::vector<LineShape> Shapes(const GuiStaticText& text, const i32 from = 0)
{
    std::vector<LineShape> shapes;
    for (i32 index = from; index < text.LineCount(); ++index) {
        shapes.push_back(ShapeOf(text.Line(index)));
    }
    return shapes;
}

class StaticTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FontDesign design;
        design.width = kGlyphWidth;
        design.height = kLineHeight;
        environment.Write("fonts\\plain.kfn", FontBytes(design));
        // Two entries with the same font, so the font 1 asked for by the properties test exists
        // and has the same glyph size.
        environment.Write("fonts\\fonts.xml", RepeatedFontList(2, "plain.kfn"));
        ASSERT_TRUE(table.Load("fonts\\fonts.xml"));
        g_fontTable = &table;
    }
    // The global points at a member, so it is cleared before the fixture is destroyed.
    void TearDown() override { g_fontTable = nullptr; }

    // A static text made from screen data, as the page's factory makes it.
    GuiStaticText& Parse(const std::string& element)
    {
        TiXmlDocument document;
        document.Parse(("<page pos=\"0,0\" size=\"800,600\">" + element + "</page>").c_str());
        EXPECT_TRUE(page.ParseRoot(document.RootElement(), "screens\\"));
        GuiControl* const control = page.ControlById(1);
        EXPECT_NE(dynamic_cast<GuiStaticText*>(control), nullptr);
        return *dynamic_cast<GuiStaticText*>(control);
    }

    GuiEnvironment environment;
    FakeClock clock;
    FontTable table;
    Journal journal;
    // page is built from *handler and the handler from journal, so the three must stay in this
    // order. Members are destroyed in reverse, so page goes before the table, the clock and the
    // environment.
    RecordingHandler* handler = new RecordingHandler("page", journal);
    GuiScreen page {*handler};
};

struct LayoutCase {
    const char* name;
    std::string text;
    i32 width;
    i32 height;
    bool wrap;
    i32 align;
    std::vector<LineShape> lines;
};

TEST_F(StaticTextTest, LayoutCutsWrapsAndAligns)
{
    const std::string fiveLines = "a\nb\nc\nd\ne";
    std::string thirtyLines;
    for (int index = 0; index < 30; ++index) {
        thirtyLines += "x\n";
    }
    // Width 55 holds five whole glyphs. With wrapping, aaa bbb takes 70 of 75 pixels and the space
    // before ccc is dropped. A word too long for its line keeps the glyph that crosses the edge:
    // at width 35 four glyphs, 40 pixels, stand on the first line. A height of 40 has room for two
    // lines of 16, so cc and dd are lost. Centring puts half the spare width on the left: (75 -
    // 70) / 2 = 2.5, seen as 2.
    const std::vector<LayoutCase> cases = {
        {"narrow text, no wrap", "abc", 100, 20, false, kStaticTextAlignLeft, {{3, kLeft, kTop}}},
        {"narrow text, wrap", "abc def", 100, 100, true, kStaticTextAlignLeft, {{7, kLeft, kTop}}},
        {"cut at the last byte that fits", "abcdefghij", 55, 20, false, kStaticTextAlignLeft, {{5, kLeft, kTop}}},
        {"third word wraps", "aaa bbb ccc", 75, 100, true, kStaticTextAlignLeft,
         {{7, kLeft, kTop}, {3, kLeft, kTop + kLineHeight}}},
        {"line feed starts a line", "ab\ncd", 30, 100, true, kStaticTextAlignLeft,
         {{2, kLeft, kTop}, {2, kLeft, kTop + kLineHeight}}},
        {"long word cut where it overflows", "abcdefgh", 35, 100, true, kStaticTextAlignLeft,
         {{4, kLeft, kTop}, {4, kLeft, kTop + kLineHeight}}},
        {"height of two lines", "aa bb cc dd", 25, 40, true, kStaticTextAlignLeft,
         {{2, kLeft, kTop}, {2, kLeft, kTop + kLineHeight}}},
        {"right", "abc", 100, 20, false, kStaticTextAlignRight, {{3, kLeft + 70, kTop}}},
        {"centre", "abc", 100, 20, false, kStaticTextAlignCentre, {{3, kLeft + 35, kTop}}},
        {"centred wrapped lines", "aaa bbb ccc", 75, 100, true, kStaticTextAlignCentre,
         {{7, kLeft + 2, kTop}, {3, kLeft + 22, kTop + kLineHeight}}},
        {"five lines", fiveLines, 15, 200, true, kStaticTextAlignLeft,
         {{1, kLeft, kTop}, {1, kLeft, kTop + 16}, {1, kLeft, kTop + 32}, {1, kLeft, kTop + 48},
          {1, kLeft, kTop + 64}}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        GuiStaticText text(kLeft, kTop, c.width, c.height, 1, handler);
        TiXmlDocument document;
        const std::string xml =
            std::string("<statictext><properties word_wrap=\"") + (c.wrap ? "True" : "false") + "\"/></statictext>";
        document.Parse(xml.c_str());
        text.Load(*document.RootElement(), "");
        text.SetText(c.text, c.align);
        EXPECT_EQ(Shapes(text), c.lines);
    }
    // 2000 pixels would hold 125 lines and the text has 30, so the line limit is what stops the
    // layout.
    GuiStaticText tall(kLeft, kTop, 15, 2000, 1, handler);
    TiXmlDocument document;
    document.Parse("<statictext><properties word_wrap=\"true\"/></statictext>");
    tall.Load(*document.RootElement(), "");
    tall.SetText(thirtyLines, 0);
    EXPECT_EQ(tall.LineCount(), kStaticTextMaxLines);
}

TEST_F(StaticTextTest, LongLinesAndTextsKeepTheirLength)
{
    // Wide enough for 5000 glyphs, 50000 pixels, so the cut further down comes from the capacity
    // and not from the width.
    GuiStaticText text(0, 0, 100000, 20, 1, handler);
    const std::string line(600, 'w');
    text.SetText(line, 0);
    ASSERT_EQ(text.LineCount(), 1);
    EXPECT_EQ(ShapeOf(text.Line(0)).glyphs, 600);
    text.SetText(std::string(5000, 'q'), 0);
    EXPECT_EQ(std::string(text.Text()).size(), static_cast<std::size_t>(kStaticTextCapacity));
    EXPECT_EQ(ShapeOf(text.Line(0)).glyphs, kStaticTextCapacity);
}

TEST_F(StaticTextTest, PropertiesComeFromScreenData)
{
    // The other element must be passed over, and CENTER counts in capitals too.
    GuiStaticText& text = Parse("<statictext id=\"1\" pos=\"100,50\" size=\"200,40\"><other text=\"no\"/>"
                                "<properties text=\"abcd\" font=\"1\" align=\"CENTER\" rgba=\"255,0,0,127.5\" "
                                "rotate=\"90\"/></statictext>");
    ASSERT_EQ(text.LineCount(), 1);
    EXPECT_EQ(text.Align(), kStaticTextAlignCentre);
    // Four glyphs take 40 of 200 pixels, so centred they start at 100 + 80 = 180.
    const TextLine& line = text.Line(0);
    ASSERT_EQ(line.VertexCount(), 16);
    EXPECT_EQ(line.Vertices()[0].colour, PackArgb(255, 0, 0, 128));
    // Turned a quarter about the bottom left corner of the first glyph at (180, 66).
    EXPECT_NEAR(line.Vertices()[0].x, 196.0f, 0.01f);
    EXPECT_NEAR(line.Vertices()[0].y, 66.0f, 0.01f);
    // Vertex 3 is the corner turned about and stays; vertex 0 was 16 pixels above it and ends 16
    // to its right.
    EXPECT_NEAR(line.Vertices()[3].x, 180.0f, 0.01f);
    EXPECT_NEAR(line.Vertices()[3].y, 66.0f, 0.01f);
}

TEST_F(StaticTextTest, MessagesReplaceTheTextAndKeepOrChangeTheAlignment)
{
    GuiStaticText& text = Parse("<statictext id=\"1\" pos=\"100,50\" size=\"100,40\">"
                                "<properties text=\"ab\" align=\"right\"/></statictext>");
    // Right-aligned lines end at 100 + 100 = 200: two glyphs start at 180, four at 160. Centred,
    // four start at 100 + 30 = 130.
    EXPECT_EQ(Shapes(text), (std::vector<LineShape>{{2, 180, 50}}));
    EXPECT_EQ(page.SendMessage(1, kStaticTextSetText, kStaticTextKeepAlign, reinterpret_cast<intptr_t>("abcd")), 0);
    EXPECT_EQ(Shapes(text), (std::vector<LineShape>{{4, 160, 50}}));
    page.SendMessage(1, kStaticTextSetText, kStaticTextAlignCentre, reinterpret_cast<intptr_t>("abcd"));
    EXPECT_EQ(Shapes(text), (std::vector<LineShape>{{4, 130, 50}}));
    // A null text empties the control, and an alignment of 9 leaves the centred one in force, as
    // the 0 sent next does.
    page.SendMessage(1, kStaticTextSetText, 9, 0);
    EXPECT_EQ(text.Align(), kStaticTextAlignCentre);
    EXPECT_EQ(std::string(text.Text()), "");
    page.SendMessage(1, kStaticTextSetText, 0, reinterpret_cast<intptr_t>("ab"));
    EXPECT_EQ(page.SendMessage(1, kStaticTextCentreVertically, 0, 0), 0);
    EXPECT_EQ(Shapes(text), (std::vector<LineShape>{{2, 140, 62}}));
    EXPECT_EQ(page.SendMessage(1, 77, 0, 0), 0);
}

TEST_F(StaticTextTest, CentringMovesEveryLineKeepingItsX)
{
    GuiStaticText text(kLeft, kTop, 35, 100, 1, handler);
    TiXmlDocument document;
    document.Parse("<statictext><properties word_wrap=\"true\" align=\"right\"/></statictext>");
    text.Load(*document.RootElement(), "");
    text.SetText("abc\nd", 0);
    text.Message(kStaticTextCentreVertically, 0, 0);
    // The two lines move as one block of 32 pixels: (100 - 32) / 2 = 34. The x of the right
    // alignment stays, 5 and 25 pixels in.
    EXPECT_EQ(Shapes(text), (std::vector<LineShape>{{3, kLeft + 5, kTop + 34}, {1, kLeft + 25, kTop + 50}}));
}

// The y of each line drawn by one draw of the control, and the alpha of the first.
struct DrawnLines {
    std::vector<i32> ys;
    u32 firstAlpha = 0;
};

// Drawing also moves a running scroll on to the current time, so a call changes the text's state
// besides reading it. One draw record stands for one line.
DrawnLines Drawn(GuiStaticText& text, RecordingRenderDevice& device)
{
    device.ClearDraws();
    text.Draw();
    DrawnLines out;
    for (const DrawRecord& draw : device.Draws()) {
        const std::vector<SpriteVertex> vertices = draw.VerticesAs<SpriteVertex>();
        out.ys.push_back(static_cast<i32>(vertices[0].y));
        if (out.ys.size() == 1) {
            out.firstAlpha = vertices[0].colour >> 24;
        }
    }
    return out;
}

TEST_F(StaticTextTest, AScrollStepFadesTheTopLineAndSlidesTheRestUp)
{
    GuiStaticText text(kLeft, kTop, 15, 200, 1, handler);
    TiXmlDocument document;
    document.Parse("<statictext><properties word_wrap=\"true\"/></statictext>");
    text.Load(*document.RootElement(), "");
    text.SetText("a\nb\nc\nd\ne", 0);
    EXPECT_EQ(text.Message(kStaticTextLinesLeft, 0, 0), 5);
    EXPECT_EQ(Drawn(text, environment.device).ys, (std::vector<i32>{50, 66, 82, 98, 114}));

    text.Message(kStaticTextScrollStep, 0, 0);
    clock.Advance(0.5);
    const DrawnLines half = Drawn(text, environment.device);
    // Halfway through the one-second step the top line stays at 50 with half its alpha, and the
    // others have gone 8 of their 16 pixels up: 66 to 58.
    EXPECT_EQ(half.ys, (std::vector<i32>{50, 58, 74, 90, 106}));
    EXPECT_EQ(half.firstAlpha, 128u);
    EXPECT_TRUE(text.IsScrolling());
    clock.Advance(0.5);
    const DrawnLines done = Drawn(text, environment.device);
    EXPECT_EQ(done.ys, (std::vector<i32>{50, 66, 82, 98}));
    EXPECT_EQ(done.firstAlpha, 255u);
    EXPECT_FALSE(text.IsScrolling());
    EXPECT_EQ(text.Message(kStaticTextLinesLeft, 0, 0), 4);

    // One line goes per round, once its second has passed and the text is drawn: 4 left become 2
    // here and 0 after the next loop.
    for (int step = 0; step < 2; ++step) {
        text.Message(kStaticTextScrollStep, 0, 0);
        clock.Advance(1.0);
        text.Draw();
    }
    EXPECT_EQ(text.Message(kStaticTextLinesLeft, 0, 0), 2);
    for (int step = 0; step < 2; ++step) {
        text.Message(kStaticTextScrollStep, 0, 0);
        clock.Advance(1.0);
        text.Draw();
    }
    EXPECT_EQ(text.Message(kStaticTextLinesLeft, 0, 0), 0);
    // Past the last line a scroll step does nothing.
    text.Message(kStaticTextScrollStep, 0, 0);
    EXPECT_FALSE(text.IsScrolling());
    clock.Advance(1.0);
    EXPECT_TRUE(Drawn(text, environment.device).ys.empty());
    EXPECT_EQ(text.Message(kStaticTextLinesLeft, 0, 0), 0);

    text.SetText("x\ny", 0);
    EXPECT_EQ(text.FirstLine(), 0);
    EXPECT_EQ(text.Message(kStaticTextLinesLeft, 0, 0), 2);
}

TEST_F(StaticTextTest, AGroupOffsetPlacesTheShownLinesFromTheTop)
{
    GuiStaticText text(kLeft, kTop, 15, 200, 1, handler);
    TiXmlDocument document;
    document.Parse("<statictext><properties word_wrap=\"true\" align=\"center\"/></statictext>");
    text.Load(*document.RootElement(), "");
    text.SetText("a\nb\nc", 0);
    text.Message(kStaticTextScrollStep, 0, 0);
    clock.Advance(1.0);
    text.Draw();
    // The shown lines b and c go to the moved corner, 100 + 10 and 50 + 20, as if a were not
    // there; the 2.5 pixels of centring are not added.
    text.OffsetFromHome(10, 20);
    text.OnMoved();
    EXPECT_EQ(Shapes(text, 1), (std::vector<LineShape>{{1, 110, 70}, {1, 110, 86}}));
}

TEST_F(StaticTextTest, ClicksAreReportedOnlyWithAnId)
{
    GuiStaticText numbered(0, 0, 10, 10, 4, handler);
    GuiStaticText unnamed(0, 0, 10, 10, -1, handler);
    numbered.OnClick();
    unnamed.OnClick();
    // A click on the control with id -1 leaves no entry.
    EXPECT_EQ(journal, Journal{"page:OnEvent(4,0)"});
}

TEST_F(StaticTextTest, WithoutAFontNothingIsLaidOut)
{
    g_fontTable = nullptr;
    GuiStaticText text(0, 0, 10, 10, 1, handler);
    text.SetText("abc", 0);
    EXPECT_EQ(text.LineCount(), 0);
    // With no line to scroll the step does not start, and centring and drawing must cope with none
    // as well.
    text.Message(kStaticTextScrollStep, 0, 0);
    EXPECT_FALSE(text.IsScrolling());
    text.Message(kStaticTextCentreVertically, 0, 0);
    text.Draw();
    EXPECT_TRUE(environment.device.Draws().empty());
}

}  // namespace
