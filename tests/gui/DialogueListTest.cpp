/*
 * Tests a scrolling list of dialogue choices that shows three lines at a time. Choices go in
 * through a page message, the mouse goes through the page or straight to the list, and results
 * come from the recorded draws, the list's getters and the handler's journal. Two numberings meet
 * here: a hovered line is a row on display, while events and Line use the index in the whole list,
 * which is the row plus the first line shown. The global font table has to be set before choices
 * are sent, or the lines get no glyphs.
 */
#include "gui/FontTable.h"
#include "gui/GuiADialogue.h"
#include "gui/GuiScreen.h"
#include "tests/gui/GuiEnvironment.h"
#include "tests/gui/GuiTestControls.h"
#include "tests/gui/GuiTestFiles.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>
#include <vector>

namespace {

using namespace gui_test;

// The list is 64 pixels high, room for four rows of 16, yet it shows three, at 400, 416 and 432.
constexpr i32 kLineHeight = 16;
constexpr i32 kLeft = 100;
constexpr i32 kTop = 400;
// The scroll picture is 16 pixels wide at the right edge of a 300 x 64 list.
constexpr i32 kOnPictureX = kLeft + 290;
// The picture's halves meet at 32 pixels below the top, so 50 is in the lower half and 10 in the
// upper.
constexpr i32 kLowerHalfY = kTop + 50;
constexpr i32 kUpperHalfY = kTop + 10;

// Each text has a different length, so the number of glyphs drawn tells which choice a line shows.
const char* const kFiveChoices[] = {"a", "bb", "ccc", "dddd", "eeeee"};

// A visible line as drawn: its glyph count (the choice's length) and its y.
struct ShownLine {
    i32 glyphs = 0;
    i32 y = 0;
    bool operator==(const ShownLine&) const = default;
};

// Lets a failed comparison print the lines in readable form.
std::ostream& operator<<(std::ostream& out, const ShownLine& line)
{
    return out << "{" << line.glyphs << " at " << line.y << "}";
}

class DialogueListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FontDesign design;
        design.width = 10;
        design.height = kLineHeight;
        environment.Write("fonts\\plain.kfn", FontBytes(design));
        environment.Write("fonts\\fonts.xml", RepeatedFontList(4, "plain.kfn"));
        environment.Write("pics\\scroll.kim", KimBytes(16, 64, 0x808080));
        ASSERT_TRUE(table.Load("fonts\\fonts.xml"));
        g_fontTable = &table;
        TiXmlDocument document;
        // The page sits at 0,0, so the list's position is also its position on the screen. The
        // text does not name the scroll picture; the list finds it in the page's folder.
        document.Parse(
            "<page pos=\"0,0\" size=\"800,600\"><adialogue id=\"9\" pos=\"100,400\" size=\"300,64\"/></page>");
        ASSERT_TRUE(page.ParseRoot(document.RootElement(), "pics\\"));
        page.Show();
        list = dynamic_cast<GuiADialogue*>(page.ControlById(9));
        ASSERT_NE(list, nullptr);
    }
    // The table is a member of the fixture, so the global pointer must be cleared before the
    // fixture is destroyed.
    void TearDown() override { g_fontTable = nullptr; }

    void SetChoices(const i32 count, const char* const* texts)
    {
        // The array of texts travels through the message as an integer, with the count beside it.
        EXPECT_EQ(page.SendMessage(9, kADialogueSetChoices, count, reinterpret_cast<intptr_t>(texts)), 0);
    }

    // The text lines of one draw; the scroll picture is drawn last.
    std::vector<ShownLine> Shown()
    {
        environment.device.ClearDraws();
        list->Draw();
        const std::vector<DrawRecord>& draws = environment.device.Draws();
        EXPECT_FALSE(draws.empty());
        std::vector<ShownLine> shown;
        // Written as index + 1 so that an empty list of draws does not wrap the unsigned size
        // below zero. The last draw is skipped because it is the picture.
        for (std::size_t index = 0; index + 1 < draws.size(); ++index) {
            const std::vector<SpriteVertex> vertices = draws[index].VerticesAs<SpriteVertex>();
            shown.push_back({static_cast<i32>(vertices.size() / 4), static_cast<i32>(vertices[0].y)});
        }
        if (!draws.empty()) {
            // The width confirms that the draw left out above was the scroll picture and not a
            // text line.
            EXPECT_EQ(draws.back().texture->width, 16);
        }
        return shown;
    }

    void Click(const i32 x, const i32 y)
    {
        page.OnMouseMove(x, y);
        page.OnMouseDown(1, x, y);
        page.OnMouseUp(x, y);
    }

    Journal Events() const { return EntriesOf(journal, "page:OnEvent"); }

    GuiEnvironment environment;
    FontTable table;
    Journal journal;
    RecordingHandler* handler = new RecordingHandler("page", journal);
    GuiScreen page {*handler};
    GuiADialogue* list = nullptr;
};

TEST_F(DialogueListTest, TheLowerHalfOfTheScrollPictureScrollsFiveChoicesDown)
{
    SetChoices(5, kFiveChoices);
    EXPECT_EQ(Shown(), (std::vector<ShownLine>{{1, 400}, {2, 416}, {3, 432}}));
    Click(kOnPictureX, kLowerHalfY);
    EXPECT_EQ(Shown(), (std::vector<ShownLine>{{2, 400}, {3, 416}, {4, 432}}));
    Click(kOnPictureX, kLowerHalfY);
    EXPECT_EQ(Shown(), (std::vector<ShownLine>{{3, 400}, {4, 416}, {5, 432}}));
    // Five choices with three shown allow a first line of 2 at most, so a third click changes
    // nothing.
    Click(kOnPictureX, kLowerHalfY);
    EXPECT_EQ(list->FirstLine(), 2);
    EXPECT_EQ(Shown(), (std::vector<ShownLine>{{3, 400}, {4, 416}, {5, 432}}));
    // A click on the picture scrolls and must not choose a line.
    EXPECT_TRUE(Events().empty());

    Click(kOnPictureX, kUpperHalfY);
    EXPECT_EQ(Shown(), (std::vector<ShownLine>{{2, 400}, {3, 416}, {4, 432}}));
    // The first line is 1 here: one click brings it to 0 and the next must leave it there.
    Click(kOnPictureX, kUpperHalfY);
    Click(kOnPictureX, kUpperHalfY);
    EXPECT_EQ(list->FirstLine(), 0);
    // The exact middle scrolls neither way.
    Click(kOnPictureX, kTop + 32);
    EXPECT_EQ(list->FirstLine(), 0);
}

TEST_F(DialogueListTest, AClickReportsTheIndexOfTheChosenText)
{
    SetChoices(5, kFiveChoices);
    Click(kOnPictureX, kLowerHalfY);
    Click(kOnPictureX, kLowerHalfY);
    ASSERT_EQ(list->FirstLine(), 2);
    // 20 pixels down is row 20 / 16 = 1; with the first line at 2 the chosen index is 1 + 2 = 3.
    Click(150, kTop + 20);
    EXPECT_EQ(list->HoveredLine(), 1);
    EXPECT_EQ(Events(), Journal{"page:OnEvent(9,3)"});
    EXPECT_EQ(list->Line(3).Vertices()[0].colour, PackArgb(243, 218, 100, 255));
    // The highlight moves with the mouse: the line left behind turns white again, and row 0, which
    // is index 2, takes the colour.
    page.OnMouseMove(150, kTop + 5);
    EXPECT_EQ(list->Line(3).Vertices()[0].colour, PackArgb(255, 255, 255, 255));
    EXPECT_EQ(list->Line(2).Vertices()[0].colour, PackArgb(243, 218, 100, 255));
    page.OnMouseMove(kOnPictureX, kTop + 5);
    EXPECT_EQ(list->HoveredLine(), -1);
    EXPECT_EQ(list->Line(2).Vertices()[0].colour, PackArgb(255, 255, 255, 255));
}

// A press works out the row under it anew and does not rely on the last move. Row 1 is still
// hovered when the picture is pressed, and must not be chosen.
TEST_F(DialogueListTest, APressWithoutAMoveBeforeItChoosesWhatLiesUnderIt)
{
    SetChoices(5, kFiveChoices);
    page.OnMouseMove(150, kTop + 20);
    ASSERT_EQ(list->HoveredLine(), 1);
    page.OnMouseDown(1, kOnPictureX, kLowerHalfY);
    page.OnMouseUp(kOnPictureX, kLowerHalfY);
    EXPECT_EQ(list->FirstLine(), 1);
    EXPECT_TRUE(Events().empty());

    // 36 / 16 gives row 2, and with the first line at 1 that is choice 3.
    page.OnMouseDown(1, 150, kTop + 36);
    page.OnMouseUp(150, kTop + 36);
    EXPECT_EQ(Events(), Journal{"page:OnEvent(9,3)"});
}

TEST_F(DialogueListTest, OnlyShownExistingLinesAreHovered)
{
    SetChoices(2, kFiveChoices);
    // 40 pixels down is row 2, but two choices fill only rows 0 and 1.
    Click(150, kTop + 40);
    EXPECT_EQ(list->HoveredLine(), -1);
    EXPECT_TRUE(Events().empty());

    SetChoices(5, kFiveChoices);
    // The fourth row lies inside the control but below the three lines shown.
    Click(150, kTop + 3 * kLineHeight + 4);
    EXPECT_EQ(list->HoveredLine(), -1);
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(list->Line(3).Vertices()[0].colour, PackArgb(255, 255, 255, 255));
}

TEST_F(DialogueListTest, APressOnTheScrollPictureLeavesNoRowHighlighted)
{
    SetChoices(5, kFiveChoices);
    page.OnMouseMove(150, kTop + 20);
    // Called on the list itself, so the position is relative to it: the same spot as kOnPictureX
    // and kLowerHalfY.
    list->OnMouseDown(290, 50);
    EXPECT_EQ(list->FirstLine(), 1);
    EXPECT_EQ(list->HoveredLine(), -1);
    // Index 1 was highlighted before the scroll and index 2 has moved into its row; neither may
    // keep or take the colour.
    EXPECT_EQ(list->Line(1).Vertices()[0].colour, PackArgb(255, 255, 255, 255));
    EXPECT_EQ(list->Line(2).Vertices()[0].colour, PackArgb(255, 255, 255, 255));
    list->OnClick();
    EXPECT_TRUE(Events().empty());
}

TEST_F(DialogueListTest, AtMostSeventyLinesAreKept)
{
    std::vector<std::string> texts(100, "choice");
    std::vector<const char*> pointers;
    for (const std::string& text : texts) {
        pointers.push_back(text.c_str());
    }
    // A null text keeps its place as an empty line, so the indices of later choices do not shift.
    pointers[3] = nullptr;
    SetChoices(100, pointers.data());
    EXPECT_EQ(list->LineCount(), kADialogueMaxLines);
    EXPECT_TRUE(list->Line(3).IsEmpty());
    // More presses than there are lines, to run into the end of the list.
    for (int press = 0; press < 100; ++press) {
        list->OnMouseDown(290, 50);
    }
    EXPECT_EQ(list->FirstLine(), kADialogueMaxLines - kADialogueVisibleLines);
    EXPECT_EQ(Shown().size(), 3u);
    // A negative count, like a null array further down, leaves an empty list.
    SetChoices(-4, pointers.data());
    EXPECT_EQ(list->LineCount(), 0);
    SetChoices(5, nullptr);
    EXPECT_EQ(list->LineCount(), 0);
    EXPECT_TRUE(Shown().empty());
}

// Lines set while there is no font table have no font to take a height from. A click that would
// otherwise land on row 1 must then find no row and report nothing.
TEST_F(DialogueListTest, WithoutALineHeightNothingIsHovered)
{
    g_fontTable = nullptr;
    SetChoices(5, kFiveChoices);
    Click(150, kTop + 20);
    EXPECT_EQ(list->HoveredLine(), -1);
    EXPECT_TRUE(Events().empty());
}

TEST_F(DialogueListTest, AGroupOffsetMovesTheShownLinesAndThePicture)
{
    SetChoices(5, kFiveChoices);
    list->OnMouseDown(290, 50);
    // The offset and OnMoved go together: the second call lets the list move its lines and picture
    // to the new place.
    list->OffsetFromHome(10, -100);
    list->OnMoved();
    EXPECT_EQ(Shown(), (std::vector<ShownLine>{{2, 300}, {3, 316}, {4, 332}}));
    const std::vector<SpriteVertex> picture = environment.device.Draws().back().VerticesAs<SpriteVertex>();
    // 100 + 300 - 16 + 10 = 394: the picture keeps to the right edge. Its top is 400 - 100 + 2,
    // two pixels below the list's own.
    EXPECT_EQ(picture[0].x, 394.0f);
    EXPECT_EQ(picture[0].y, 302.0f);
}

}  // namespace
