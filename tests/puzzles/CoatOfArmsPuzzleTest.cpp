/*
 * Drives the coat of arms board without drawing it, through command numbers and simulated pointer
 * frames. The fixture writes the masks and pictures and declares two variables, the node text
 * supplies parts, figures and functions, and a content entry, where a test sets one, supplies the
 * answer. Tests then read the board's state directly, or send the closing command and see from the
 * variables which functions ran. An answer has to be set before the board is entered.
 */
#include "puzzles/CoatOfArmsPuzzle.h"
#include "tests/gui/GuiTestFiles.h"
#include "tests/puzzles/PuzzleFilesFixture.h"

#include <string>

namespace {

using namespace puzzle_test;

constexpr const char* kParts[] = {"sisakdisz", "sisak", "takaro", "figura", "alap", "banner"};

// Six parts of two pictures each, three figures, and the functions "puzzle_ready" and "exit".
std::string BoardNode(const bool withFigures = true)
{
    std::string text = "<parts>";
    for (const char* const name : kParts) {
        text += std::string("<part name=\"") + name + "\" pos=\"10,10\"><image file=\"part.kim\" shift=\"0,0\"/>"
                "<image file=\"part.kim\" shift=\"5,5\"/></part>";
    }
    // A part without a position and an element of another kind; the board must still count six
    // parts.
    text += "<part name=\"nopos\"/><note/></parts>";
    if (withFigures) {
        text += "<figures>";
        for (int i = 0; i < 3; ++i) {
            text += "<figure icon=\"icon.kim\" image=\"figure.kim\"/>";
        }
        text += "</figures>";
    }
    text += R"(<functions><function name="puzzle_ready"><cmd name="set_var" var="arms" val="1"/></function>)"
            R"(<function name="exit"><cmd name="set_var" var="left" val="1"/></function></functions>)";
    return text;
}

// The state that BuildTheAnswer produces: colours 4, 2 and 5 belong to regions 2, 3 and 4 of
// pattern 0, and the three figures to slots 0, 1 and 8.
constexpr const char* kAnswer =
    R"(<coat_of_arms parts="1,0,-1,-1,-1,-1" colours="4,2,5" shape="1" pattern="0" figures="1,0,1"/>)";

class CoatOfArmsTest : public PuzzleFilesTest {
protected:
    CoatOfArmsTest()
    {
        // One variable for each function, both starting at 0, so a test can tell a solved exit
        // from a plain one.
        game.DeclareVariable("arms", 0);
        game.DeclareVariable("left", 0);
        // A 64 x 64 shield with a one-pixel margin; the pattern: region 2 on the left half, 3 top
        // right, 4 bottom right. Pattern 5 holds only region number 9.
        const Bitmap outline = gui_test::PaintedBitmap(64, 64, [](const i32 x, const i32 y) {
            return x > 0 && y > 0 && x < 63 && y < 63 ? 0xFFFFFFu : 0u;
        });
        const Bitmap pattern = gui_test::PaintedBitmap(64, 64, [](const i32 x, const i32 y) {
            return x < 32 ? 2u : (y < 32 ? 3u : 4u);
        });
        const Bitmap strange = gui_test::PaintedBitmap(64, 64, [](i32, i32) { return 9u; });
        // These are the only masks on disk: shape 1 and patterns 0 and 5. Choosing another number
        // exercises the path of a missing file.
        data.Write("level_00/arms/shild_01.bmp", BmpBytes(outline));
        data.Write("level_00/arms/pattern_00.bmp", BmpBytes(pattern));
        data.Write("level_00/arms/pattern_05.bmp", BmpBytes(strange));
        data.Write("level_00/arms/part.kim", gui_test::KimBytes(20, 20, 0x808080));
        data.Write("level_00/arms/icon.kim", gui_test::KimBytes(100, 100, 0x00FF00));
        data.Write("level_00/arms/figure.kim", gui_test::KimBytes(100, 100, 0xFF00FF));
    }

    // Gives null when loading does not yield this kind of board, so callers assert the result
    // before using it.
    CoatOfArmsPuzzle* EnterBoard(const bool withFigures = true)
    {
        CoatOfArmsPuzzle* const board = LoadPuzzle<CoatOfArmsPuzzle>("coat_of_arms", "arms", BoardNode(withFigures));
        if (board != nullptr) {
            board->Enter();
        }
        return board;
    }

    // Drags the chooser's figure onto the point.
    void PlaceFigure(const i32 x, const i32 y) { Drag(600, 140, x, y); }

    // Starts from a freshly entered board, since several commands step from the current state.
    // Command 2 sent twice takes part 0 from none to picture 0 and then 1, and command 4 takes
    // part 1 to picture 0. Shape, pattern and paint are chosen before the clicks that depend on
    // them. Commands 14 and 13 step the chooser forward and back, so the figures laid are 1, 0 and
    // 1.
    void BuildTheAnswer(CoatOfArmsPuzzle& board)
    {
        board.OnCommand(2, 0);
        board.OnCommand(2, 0);
        board.OnCommand(4, 0);
        board.OnCommand(201, 0);
        board.OnCommand(400, 0);
        board.OnCommand(604, 0);
        Click(300, 300);
        board.OnCommand(602, 0);
        Click(450, 300);
        board.OnCommand(605, 0);
        Click(450, 450);
        board.OnCommand(14, 0);
        PlaceFigure(326, 324);
        board.OnCommand(13, 0);
        PlaceFigure(410, 324);
        board.OnCommand(14, 0);
        PlaceFigure(368, 388);
    }
};

TEST_F(CoatOfArmsTest, TheNodeFileGivesTheNamedPartsAndTheFigures)
{
    CoatOfArmsPuzzle* const board = EnterBoard();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->PartCount(), 6);
    EXPECT_EQ(board->FigureCount(), 3);
    EXPECT_EQ(board->ChooserFigure(), 0);
    EXPECT_EQ(board->PartAt(0).Current(), -1);
    board->OnCommand(1, 0);
    EXPECT_EQ(board->PartAt(0).Current(), 1) << "back from none is the last picture";
    board->OnCommand(2, 0);
    EXPECT_EQ(board->PartAt(0).Current(), -1) << "forward after the last is none";
}

TEST_F(CoatOfArmsTest, AFigureIsTakenWhereThePressWasAndLaidWhereTheReleaseWas)
{
    CoatOfArmsPuzzle* const board = EnterBoard();
    ASSERT_NE(board, nullptr);
    // By the frames that see the button change the pointer lies off the chooser and the shield.
    Frame(600, 140, false);
    // The press happens at 600, 140, but the frame that notices it already sees the pointer at
    // 720, 560. A board that used the current pointer would take nothing here.
    LateFrame(input, *node, 600, 140, true, 720, 560);
    EXPECT_EQ(board->CarriedFigure(), 0) << "taken from the chooser";
    Frame(330, 330, true);
    LateFrame(input, *node, 326, 324, false, 720, 560);
    EXPECT_EQ(board->CarriedFigure(), -1);
    EXPECT_EQ(board->SlotFigure(0), 0) << "laid on the slot nearest the release";
    // The same press on a filled slot lifts its figure and leaves the slot empty at once, before
    // any release.
    LateFrame(input, *node, 326, 324, true, 720, 560);
    EXPECT_EQ(board->CarriedFigure(), 0) << "taken from the shield";
    EXPECT_EQ(board->SlotFigure(0), -1);
    Frame(400, 330, true);
    LateFrame(input, *node, 410, 324, false, 720, 560);
    EXPECT_EQ(board->SlotFigure(1), 0);
}

TEST_F(CoatOfArmsTest, TheAnswerRunsPuzzleReadyBeforeExit)
{
    SetContent(kAnswer);
    CoatOfArmsPuzzle* const board = EnterBoard();
    ASSERT_NE(board, nullptr);
    BuildTheAnswer(*board);
    EXPECT_EQ(board->SlotFigure(0), 1);
    EXPECT_EQ(board->SlotFigure(1), 0);
    // The third figure of the answer is compared with slot 8, not with slot 2.
    EXPECT_EQ(board->SlotFigure(8), 1);
    EXPECT_TRUE(board->Canvas().HasPixels());
    EXPECT_TRUE(board->Check());
    board->OnCommand(99, 0);
    EXPECT_EQ(game.Variable("arms"), 1);
    EXPECT_EQ(game.Variable("left"), 1);
}

TEST_F(CoatOfArmsTest, AnyDifferenceOnlyExits)
{
    SetContent(kAnswer);
    CoatOfArmsPuzzle* const board = EnterBoard();
    ASSERT_NE(board, nullptr);
    BuildTheAnswer(*board);
    // Repaints region 4 with colour 1 where the answer wants 5. This single difference must fail
    // the check, yet command 99 still runs "exit".
    board->OnCommand(601, 0);
    Click(450, 450);
    EXPECT_FALSE(board->Check());
    board->OnCommand(99, 0);
    EXPECT_EQ(game.Variable("arms"), 0);
    EXPECT_EQ(game.Variable("left"), 1);
}

TEST_F(CoatOfArmsTest, WithoutItsContentEntryTheBoardCannotBeSolvedAndSaysSo)
{
    // The capture spans both loading and entering, because the message about the missing entry is
    // written during one of them.
    testing::internal::CaptureStderr();
    CoatOfArmsPuzzle* const board = EnterBoard();
    const std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_NE(board, nullptr);
    EXPECT_NE(errors.find("coat_of_arms"), std::string::npos) << errors;
    BuildTheAnswer(*board);
    board->OnCommand(99, 0);
    EXPECT_EQ(game.Variable("arms"), 0);
    EXPECT_EQ(game.Variable("left"), 1);
}

TEST_F(CoatOfArmsTest, OnlyTheTopmostFigureUnderThePressIsTaken)
{
    CoatOfArmsPuzzle* const board = EnterBoard();
    ASSERT_NE(board, nullptr);
    PlaceFigure(326, 388);  // slot 6, drawn at half size: 301..351 x 363..413
    PlaceFigure(368, 388);  // slot 8, full size: 318..418 x 338..438, drawn later
    ASSERT_EQ(board->SlotFigure(6), 0);
    ASSERT_EQ(board->SlotFigure(8), 0);
    // The frame with the button up comes first, so that the next one counts as a new press. The
    // point 330, 380 lies inside both figures' rectangles.
    Frame(330, 380, false);
    Frame(330, 380, true);
    EXPECT_EQ(board->CarriedFigure(), 0);
    EXPECT_EQ(board->SlotFigure(8), -1);
    EXPECT_EQ(board->SlotFigure(6), 0);
    // The figure does not go back to slot 8, where it came from.
    Frame(700, 50, false);
    EXPECT_EQ(board->CarriedFigure(), -1) << "released off the shield the figure is dropped";
    EXPECT_EQ(board->SlotFigure(8), -1);
}

TEST_F(CoatOfArmsTest, AFigureGoesToTheNearestSlot)
{
    CoatOfArmsPuzzle* const board = EnterBoard();
    ASSERT_NE(board, nullptr);
    struct Case {
        i32 x;
        i32 y;
        i32 slot;
    };
    // On equal whole-pixel distances (389, 324 lies 21 from slots 1 and 4) the earlier slot wins.
    const Case cases[] = {{330, 330, 0}, {388, 324, 4}, {389, 324, 1}, {405, 440, 3}, {368, 390, 8}, {250, 500, 2}};
    for (const Case& c : cases) {
        board->Enter();
        PlaceFigure(c.x, c.y);
        EXPECT_EQ(board->SlotFigure(c.slot), 0) << c.x << "," << c.y;
    }
}

TEST_F(CoatOfArmsTest, PaintingAtTheCanvasEdgeAndOutOfRangeRegionsStaysInBounds)
{
    CoatOfArmsPuzzle* const board = EnterBoard();
    ASSERT_NE(board, nullptr);
    board->OnCommand(201, 0);
    board->OnCommand(400, 0);
    board->OnCommand(604, 0);
    Click(496, 516);
    EXPECT_EQ(board->RegionColour(4).r, 0.8f) << "the corner of the square is the pattern's last pixel";
    // Pattern 5 holds region 9 at every pixel, so the click lands on the shield but names a region
    // the board has no colour for. The loop then makes sure that the new paint reached none of the
    // real regions.
    board->OnCommand(405, 0);
    board->OnCommand(603, 0);
    Click(300, 300);
    for (i32 region = 0; region < coat_of_arms::kRegionCount; ++region) {
        EXPECT_NE(board->RegionColour(region).g, 0.5450981f) << region;
    }
}

TEST_F(CoatOfArmsTest, PaintingNeedsAPatternAndAColour)
{
    CoatOfArmsPuzzle* const board = EnterBoard();
    ASSERT_NE(board, nullptr);
    board->OnCommand(201, 0);
    // No colour has been chosen yet, and no pattern either; the second click has a colour but
    // still no pattern. Region 2 must stay white after both, so its green is still 1.
    Click(300, 300);
    board->OnCommand(604, 0);
    Click(300, 300);
    EXPECT_EQ(board->RegionColour(2).g, 1.0f);
    board->OnCommand(202, 0);
    EXPECT_EQ(board->Shape(), 2) << "a missing mask still sets the shape";
    EXPECT_TRUE(board->Canvas().HasPixels()) << "the previous outline stays";
}

TEST_F(CoatOfArmsTest, ABoardWithoutFiguresOffersNone)
{
    CoatOfArmsPuzzle* const board = EnterBoard(false);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->FigureCount(), 0);
    // Stepping through an empty list has to leave the chooser at -1 in both directions, and a drag
    // from the chooser's place must then pick up nothing.
    board->OnCommand(13, 0);
    board->OnCommand(14, 0);
    EXPECT_EQ(board->ChooserFigure(), -1);
    Drag(600, 140, 368, 388);
    EXPECT_EQ(board->CarriedFigure(), -1);
    EXPECT_EQ(board->SlotFigure(8), -1);
}

}  // namespace
