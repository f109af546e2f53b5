#pragma once

// A page of controls over the recording device with a table of eight fonts of 10 by 16 pixel
// glyphs, its pictures under "pics\", and a handler that writes what it hears to a journal.

#include "gui/FontTable.h"
#include "gui/GuiScreen.h"
#include "tests/gui/GuiEnvironment.h"
#include "tests/gui/GuiTestControls.h"
#include "tests/gui/GuiTestFiles.h"
#include "tests/support/FakeClock.h"
#include "tests/support/PageTesting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gui_test {

inline constexpr i32 kGlyphWidth = 10;
inline constexpr i32 kGlyphHeight = 16;

class ControlPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FontDesign design;
        design.width = kGlyphWidth;
        design.height = kGlyphHeight;
        environment.Write("fonts\\plain.kfn", FontBytes(design));
        environment.Write("fonts\\fonts.xml", RepeatedFontList(8, "plain.kfn"));
        ASSERT_TRUE(table.Load("fonts\\fonts.xml"));
        g_fontTable = &table;
    }
    void TearDown() override { g_fontTable = nullptr; }

    void Parse(const std::string& controls)
    {
        ASSERT_TRUE(ParsePage(page, controls));
        journal.clear();
    }

    template <class Control>
    Control& ControlOf(const i32 id)
    {
        Control* const control = dynamic_cast<Control*>(page.ControlById(id));
        EXPECT_NE(control, nullptr);
        return *control;
    }

    void Click(const i32 x, const i32 y)
    {
        page.OnMouseMove(x, y);
        page.OnMouseDown(1, x, y);
        page.OnMouseUp(x, y);
    }

    void Type(const std::string& text)
    {
        for (const char ch : text) {
            page.OnChar(static_cast<u8>(ch));
        }
    }

    Journal Events() const { return EntriesOf(journal, "page:OnEvent"); }

    // The draws a control makes, read back.
    std::vector<DrawRecord> DrawsOf(GuiControl& control)
    {
        environment.device.ClearDraws();
        control.Draw();
        return environment.device.Draws();
    }

    GuiEnvironment environment;
    FakeClock clock;
    FontTable table;
    Journal journal;
    RecordingHandler* handler = new RecordingHandler("page", journal);
    GuiScreen page {*handler};
};

// The first x of a text line, or -1 when it is empty.
inline f32 LineX(const TextLine& line)
{
    return line.IsEmpty() ? -1.0f : line.Vertices()[0].x;
}

inline f32 LineY(const TextLine& line)
{
    return line.IsEmpty() ? -1.0f : line.Vertices()[0].y;
}

// Glyphs in the line: four vertices each.
inline i32 GlyphCount(const TextLine& line)
{
    return line.VertexCount() / 4;
}

}  // namespace gui_test
