/*
 * Checks how a hint text is split into lines, how large the box around them becomes and where it
 * lands on the screen. The fixture loads a one-font table and publishes it through g_fontTable
 * before choosing font 0. Two tests call Layout and read the line quads; the last calls Show and
 * reads the draws the device recorded. The expected sizes rest on the glyph widths given in SetUp.
 */
#include "gui/ColourVertex.h"
#include "gui/FontTable.h"
#include "gui/HintBox.h"
#include "tests/gui/GuiEnvironment.h"
#include "tests/gui/GuiTestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace gui_test;

constexpr i32 kLineHeight = 16;

class HintBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FontDesign design;
        design.width = 10;
        design.height = kLineHeight;
        // Three bytes differ from the default width of 10, so a line's width tells which glyph was
        // used.
        design.byteWidths = {{' ', 5}, {'@', 3}, {148, 20}};
        environment.Write("fonts\\hint.kfn", FontBytes(design));
        environment.Write("fonts\\fonts.xml", "<fonts><font file=\"hint.kfn\"/></fonts>");
        ASSERT_TRUE(table.Load("fonts\\fonts.xml"));
        g_fontTable = &table;
        hints.SetFont(0);
    }
    // The global would otherwise keep pointing at a table that is destroyed with the fixture.
    void TearDown() override { g_fontTable = nullptr; }

    // The width of each laid-out line, measured from its quads.
    std::vector<i32> LineWidths() const
    {
        std::vector<i32> widths;
        for (i32 index = 0; index < hints.LineCount(); ++index) {
            const TextLine& line = hints.Line(index);
            i32 width = 0;
            for (i32 quad = 0; quad < line.VertexCount() / 4; ++quad) {
                // A quad spans one pixel less than its glyph, so a 10-pixel glyph measures 9 and
                // gets 1 added back.
                width += static_cast<i32>(line.Vertices()[4 * quad + 1].x - line.Vertices()[4 * quad].x) + 1;
            }
            widths.push_back(width);
        }
        return widths;
    }

    GuiEnvironment environment;
    FontTable table;
    HintBox hints;
};

std::string Repeat(const std::string& text, const int count, const std::string& separator)
{
    std::string out;
    for (int index = 0; index < count; ++index) {
        out += (index > 0 ? separator : "") + text;
    }
    return out;
}

TEST_F(HintBoxTest, LayoutBreaksAtCaretsSpacesAndOverlongWords)
{
    struct Case {
        std::string text;
        std::vector<i32> lineWidths;
        i32 boxWidth;
        i32 boxHeight;
    };
    // The box adds 8 pixels to the widest line and to the lines' height. '@' takes the 20 pixels
    // of byte 148, not its own 3: 10 + 20 + 10 = 40. Four words of 80 and three spaces of 5 make
    // 335, without the space at the break. The 45 letters split after 41, and 25 lines are cut to
    // 20.
    const Case cases[] = {
        {"", {}, 8, 8},
        {"ab^cd", {20, 20}, 28, 2 * kLineHeight + 8},
        {"a@b", {40}, 48, kLineHeight + 8},
        {"ab^^cd", {20, 0, 20}, 28, 3 * kLineHeight + 8},
        {Repeat("aaaaaaaa", 10, " "), {335, 335, 165}, 343, 3 * kLineHeight + 8},
        {std::string(45, 'a'), {410, 40}, 418, 2 * kLineHeight + 8},
        {Repeat("a", 25, "^"), std::vector<i32>(20, 10), 18, 20 * kLineHeight + 8},
    };
    for (const Case& c : cases) {
        hints.Layout(c.text.c_str());
        EXPECT_EQ(LineWidths(), c.lineWidths) << c.text;
        EXPECT_EQ(hints.BoxWidth(), c.boxWidth) << c.text;
        EXPECT_EQ(hints.BoxHeight(), c.boxHeight) << c.text;
    }
}

TEST_F(HintBoxTest, LinesAreLaidOutOneLineHeightApart)
{
    hints.Layout("ab^cd^ef");
    ASSERT_EQ(hints.LineCount(), 3);
    for (i32 index = 0; index < 3; ++index) {
        EXPECT_EQ(hints.Line(index).Vertices()[0].x, 0.0f);
        EXPECT_EQ(hints.Line(index).Vertices()[0].y, static_cast<f32>(index * kLineHeight));
    }
}

TEST_F(HintBoxTest, TheBoxSitsBelowRightOfTheMouseAndStaysOnTheScreen)
{
    struct Case {
        i32 mouseX;
        i32 mouseY;
        f32 left;
        f32 top;
    };
    const std::string text = "ab^cd";
    const i32 width = 28;
    const i32 height = 2 * kLineHeight + 8;
    // The box sits 16 right of and 32 below the mouse, and each axis is held to the screen on its
    // own: at y 590, 622 + 40 passes 600, so the top becomes 560 while the left stays 116.
    const Case cases[] = {
        {100, 100, 116.0f, 132.0f},
        {790, 590, 800.0f - width, 600.0f - height},
        {100, 590, 116.0f, 600.0f - height},
    };
    for (const Case& c : cases) {
        environment.device.ClearDraws();
        hints.Show(c.mouseX, c.mouseY, text.c_str());
        const std::vector<DrawRecord>& draws = environment.device.Draws();
        ASSERT_EQ(draws.size(), 3u);
        EXPECT_EQ(draws[0].type, static_cast<u32>(PrimitiveType::TriangleStrip));
        EXPECT_EQ(draws[0].texture, nullptr);
        EXPECT_EQ(draws[0].alphaBlend, 1u);
        const std::vector<ColourVertex> box = draws[0].VerticesAs<ColourVertex>();
        ASSERT_EQ(box.size(), 4u);
        EXPECT_EQ(box[0].x, c.left);
        EXPECT_EQ(box[0].y, c.top);
        EXPECT_EQ(box[3].x, c.left + width);
        EXPECT_EQ(box[3].y, c.top + height);
        EXPECT_EQ(box[0].colour, PackArgb(0, 0, 0, 128));
        for (i32 line = 0; line < 2; ++line) {
            const std::vector<SpriteVertex> glyphs = draws[1 + line].VerticesAs<SpriteVertex>();
            EXPECT_EQ(glyphs[0].x, c.left + 4);
            EXPECT_EQ(glyphs[0].y, c.top + 4 + line * kLineHeight);
        }
    }
}

}  // namespace
