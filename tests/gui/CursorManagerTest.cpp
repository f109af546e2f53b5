/*
 * Checks how cursor names map to shape numbers and where the cursor manager draws. The drawing
 * tests load a list of shapes from XML, choose a shape or a carried item, and read the top left
 * corner of the first recorded quad. That corner shows the offset from the mouse, which is the
 * hotspot for a shape and half the size for an item. Each test loads the list itself, because one
 * of them needs a manager whose loading has failed.
 */
#include "gui/CursorManager.h"
#include "graphics/TiledImage.h"
#include "tests/gui/GuiEnvironment.h"
#include "tests/gui/GuiTestFiles.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace gui_test;

TEST(CursorNames, WordsGiveShapeNumbersIgnoringCase)
{
    struct Case {
        const char* word;
        i32 shape;
    };
    // Null, the empty word and unknown words all fall back to 2, the number of "move". Whole words
    // are compared: "talking" does not count as "talk".
    const Case cases[] = {
        {"arrow", 0},  {"std", 1},   {"move", 2},   {"action", 3}, {"TALK", 4},  {"look", 5},
        {"take", 6},   {"back", 7},  {"pointer", 8}, {"Wait", 9},  {"left", 13}, {"right", 14},
        {"rotation", 15}, {"null", 12}, {"hand", 16}, {"map", 17}, {"", 2},      {"talking", 2},
        {nullptr, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CursorIdByName(c.word), c.shape) << (c.word != nullptr ? c.word : "null");
    }
}

class CursorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        environment.Write("system\\cursors\\arrow.kim", KimBytes(16, 16, 0xFF0000));
        environment.Write("system\\cursors\\hand.kim", KimBytes(16, 16, 0x00FF00));
        // A shape's number is its place among the cursor elements, and the note between them takes
        // no number: arrow is 0, hand is 1 and the missing picture is 2. The arrow has no hotspot
        // attribute, which must mean 0,0.
        environment.Write("system\\cursors\\cursors.xml",
                          "<cursors><cursor image=\"arrow.kim\"/><note/><cursor hotspot=\"5,7\" image=\"hand.kim\"/>"
                          "<cursor hotspot=\"1,1\" image=\"missing.kim\"/></cursors>");
        environment.Write("items\\key.kim", KimBytes(64, 48, 0x0000FF));
    }

    // Top left corner of the one picture the cursor drew, or (-1, -1) when nothing was drawn.
    std::pair<f32, f32> DrawnAt(const i32 x, const i32 y)
    {
        environment.device.ClearDraws();
        cursors.Draw(x, y);
        if (environment.device.Draws().empty()) {
            return {-1.0f, -1.0f};
        }
        const SpriteVertex first = environment.device.Draws()[0].VerticesAs<SpriteVertex>()[0];
        return {first.x, first.y};
    }

    GuiEnvironment environment;
    CursorManager cursors;
};

TEST_F(CursorTest, TheShapesHotspotPointsAtTheMouse)
{
    ASSERT_TRUE(cursors.Load("system\\cursors\\cursors.xml"));
    // The shape whose picture is missing still counts, so the numbers of shapes after it would not
    // shift.
    EXPECT_EQ(cursors.ShapeCount(), 3);
    EXPECT_EQ(DrawnAt(100, 100), std::make_pair(100.0f, 100.0f));
    cursors.SetCursor(1);
    // The hotspot is taken off the mouse position: 100 - 5 = 95 and 100 - 7 = 93.
    EXPECT_EQ(DrawnAt(100, 100), std::make_pair(95.0f, 93.0f));
    // A low red channel tells the green hand from the red arrow; the margin allows for a colour
    // that is not kept exactly.
    EXPECT_LT(environment.device.Draws()[0].texture->PixelAt(0, 0) >> 16 & 0xFF, 50u);
    cursors.SetCursor(2);
    EXPECT_EQ(DrawnAt(100, 100), std::make_pair(-1.0f, -1.0f));
    // 3 is the first number past the end. A bad number draws nothing and does not keep the shape
    // set before.
    for (const i32 outside : {3, 99, -1}) {
        cursors.SetCursor(outside);
        EXPECT_EQ(DrawnAt(100, 100), std::make_pair(-1.0f, -1.0f)) << outside;
    }
}

TEST_F(CursorTest, ACarriedItemIsCentredOnTheMouseInPlaceOfTheCursor)
{
    ASSERT_TRUE(cursors.Load("system\\cursors\\cursors.xml"));
    TiledImage item;
    ASSERT_TRUE(item.Load("items\\key.kim"));
    item.Upload(true);
    cursors.SetCarriedItem(&item);
    // Half the item's size is taken off: 400 - 64 / 2 = 368 and 300 - 48 / 2 = 276.
    EXPECT_EQ(DrawnAt(400, 300), std::make_pair(368.0f, 276.0f));
    // Null puts the item down and brings the cursor back.
    cursors.SetCarriedItem(nullptr);
    EXPECT_EQ(DrawnAt(400, 300), std::make_pair(400.0f, 300.0f));
}

TEST_F(CursorTest, NothingIsDrawnWhileInputIsOff)
{
    ASSERT_TRUE(cursors.Load("system\\cursors\\cursors.xml"));
    TiledImage item;
    ASSERT_TRUE(item.Load("items\\key.kim"));
    item.Upload(true);
    cursors.SetInputEnabled(false);
    EXPECT_EQ(DrawnAt(100, 100), std::make_pair(-1.0f, -1.0f));
    // Turning input off hides a carried item as well as the cursor.
    cursors.SetCarriedItem(&item);
    EXPECT_EQ(DrawnAt(100, 100), std::make_pair(-1.0f, -1.0f));
}

TEST_F(CursorTest, WithoutACursorsFileNoCursorIsDrawn)
{
    EXPECT_FALSE(cursors.Load("system\\cursors\\none.xml"));
    // The XML breaks off inside an element, so the file exists but cannot be parsed.
    environment.Write("system\\cursors\\bad.xml", "<cursors><cursor");
    EXPECT_FALSE(cursors.Load("system\\cursors\\bad.xml"));
    EXPECT_EQ(DrawnAt(100, 100), std::make_pair(-1.0f, -1.0f));
    // Choosing a shape after a failed load must do no harm: there is no shape 0 to draw.
    cursors.SetCursor(0);
    EXPECT_EQ(DrawnAt(100, 100), std::make_pair(-1.0f, -1.0f));
}

}  // namespace
