/*
 * Checks the star puzzle's rules without drawing: the start layout, picking, dragging, snapping to
 * slots and the solved state. Some tests play whole mouse gestures through Frame, which sets the
 * input and runs one Update; others place a piece with SetPiece, select it and call MovePiece
 * directly, to test the geometry alone. EnterStar must come first, as it creates the puzzle and
 * reads the level's slots and variables. The centre of the star is (401, 330), where the pivots of
 * all placed pieces meet.
 */
#include "tests/puzzles/StarFixture.h"

#include <cmath>

namespace {

using namespace star_test;

class StarPuzzleTest : public StarTest {};

TEST_F(StarPuzzleTest, EnterLaysThePiecesOutAndTakesTheItems)
{
    table.AddToInventory(table.FindItem("csillaglap"));
    table.AddToInventory(table.FindItem("lamp"));
    // One item is in the hand and not in the inventory, so both places must be emptied on
    // entering.
    table.TakeToHand(table.FindItem("deltoidok"));
    EnterStar();
    EXPECT_TRUE(star->IsActive());
    EXPECT_TRUE(star->HasSlots());
    // The order runs from the bottom piece to the top one, so piece 0 starts on top.
    EXPECT_EQ(star->Order(), (std::array<i32, 5>{3, 4, 1, 2, 0}));
    EXPECT_EQ(star->Piece(0).x, 315);
    EXPECT_EQ(star->Piece(0).y, 428);
    EXPECT_EQ(star->Piece(0).angle, -75.0f);
    EXPECT_EQ(star->Piece(4).angle, 120.0f);
    EXPECT_EQ(table.HeldItem(), nullptr);
    EXPECT_FALSE(table.FindItem("csillaglap")->inInventory);
    EXPECT_FALSE(table.FindItem("deltoidok")->inInventory);
    EXPECT_TRUE(table.FindItem("lamp")->inInventory);
    // The lamp stays in the inventory but does not move up into the first slot.
    EXPECT_EQ(table.SlotItemId(0), -1);
    EXPECT_EQ(game.played, (puzzle_test::Journal{"play csillag\\papirt_elovesz"}));
}

TEST_F(StarPuzzleTest, APieceTurnsAboutTheMiddleOfItsBottomEdge)
{
    EnterStar();
    struct Case {
        float angle;
        float topLeftX;
        float topLeftY;
    };
    // The image's top-left corner lies 20 left of and 120 above the pivot when upright.
    const Case cases[] = {{0.0f, 381.0f, 210.0f}, {90.0f, 521.0f, 310.0f}, {180.0f, 421.0f, 450.0f}, {-90.0f, 281.0f, 350.0f}};
    // The corner's offset (-20, -120) turns clockwise with the piece: at 90 degrees it becomes
    // (120, -20), so the corner lies at 401 + 120 = 521 and 330 - 20 = 310.
    for (const Case& c : cases) {
        star->SetPiece(1, 401, 330, c.angle);
        const SpriteVertex& corner = star->Piece(1).placed.Vertices()[0];
        EXPECT_NEAR(corner.x, c.topLeftX, 0.01f) << c.angle;
        EXPECT_NEAR(corner.y, c.topLeftY, 0.01f) << c.angle;
    }
}

TEST_F(StarPuzzleTest, TheHitTestSeesOpaquePixelsOfTheTopmostPiece)
{
    EnterStar();
    star->SetPiece(3, 200, 300, 0.0f);
    star->SetPiece(0, 200, 300, 0.0f);
    EXPECT_EQ(star->PieceAt(200, 240), 0) << "both cover the point: the later in the order wins";
    star->SetPiece(0, 200, 300, 90.0f);
    EXPECT_EQ(star->PieceAt(200, 240), 3) << "the upright piece's waist";
    EXPECT_EQ(star->PieceAt(260, 300), 0) << "the turned piece's waist";
    // The upright image starts at (180, 180), so this is its pixel (3, 5). There the kite is only
    // 2.5 pixels wide to each side of the middle, and the point lies outside it.
    EXPECT_EQ(star->PieceAt(183, 185), -1) << "a clear corner of the upright image";
    EXPECT_EQ(star->PieceAt(700, 100), -1);
}

TEST_F(StarPuzzleTest, NearTheCentreAPiecePointsAtTheMouse)
{
    EnterStar();
    struct Case {
        int mx;
        int my;
        float angle;
        int x;
        int y;
    };
    // The piece's middle (60 from its pivot) lies at the mouse, on the ray from the centre;
    // positions are truncated (cos 90 degrees in single precision is a hair below 0).
    const Case cases[] = {
        {401, 230, 0.0f, 401, 290}, {501, 330, 90.0f, 441, 329}, {401, 430, 180.0f, 401, 370},
        {301, 330, -90.0f, 361, 329}, {501, 430, 135.0f, 458, 387}, {301, 430, -135.0f, 343, 387},
    };
    // For the mouse at (501, 430) the ray points to 135 degrees and the pivot lies 60 back along
    // it: 501 - 42.4 = 458.6 and 430 - 42.4 = 387.6, cut to 458 and 387.
    for (const Case& c : cases) {
        star->SetPiece(2, 401, 330, 0.0f);
        // MovePiece acts on the selected piece, so a selection must exist before it; false as its
        // last argument means the piece is still being dragged and must not snap.
        star->SelectForTest(2);
        star->MovePiece(c.mx, c.my, false);
        EXPECT_NEAR(star->Piece(2).angle, c.angle, 0.001f) << c.mx << "," << c.my;
        EXPECT_EQ(star->Piece(2).x, c.x) << c.mx << "," << c.my;
        EXPECT_EQ(star->Piece(2).y, c.y) << c.mx << "," << c.my;
    }
}

TEST_F(StarPuzzleTest, TheMouseOnTheCentreKeepsTheAngle)
{
    EnterStar();
    star->SetPiece(2, 401, 330, 33.0f);
    star->SelectForTest(2);
    // On the centre itself the mouse gives no direction, so the old angle is kept. Letting go
    // there snaps from that angle: 33 is nearer to 0 than to 72.
    star->MovePiece(401, 330, false);
    EXPECT_EQ(star->Piece(2).angle, 33.0f);
    star->MovePiece(401, 330, true);
    EXPECT_EQ(star->Piece(2).angle, 0.0f) << "33 degrees snap to the slot at 0";
}

TEST_F(StarPuzzleTest, SnappingTakesTheNearestSlot)
{
    EnterStar();
    struct Case {
        double degrees;  // direction of the mouse from the centre
        float slot;
    };
    // Directions are taken round the full circle: -20 is 340, which is 20 from 360 and 52 from
    // 288. 180 lies 36 from both 144 and 216, and the lower slot wins.
    const Case cases[] = {{10.0, 0.0f}, {40.0, 72.0f}, {-20.0, 360.0f}, {100.0, 72.0f}, {200.0, 216.0f},
                          {330.0, 360.0f}, {-100.0, 288.0f}, {180.0, 144.0f}};
    for (const Case& c : cases) {
        star->SetPiece(4, 401, 330, 0.0f);
        star->SelectForTest(4);
        const double radians = c.degrees * 3.14159265358979 / 180.0;
        // 100 pixels from the centre is close enough to snap, and the pivot then jumps to the
        // centre whatever the mouse's distance.
        star->MovePiece(static_cast<int>(std::lround(401 + 100 * std::sin(radians))),
                        static_cast<int>(std::lround(330 - 100 * std::cos(radians))), true);
        EXPECT_EQ(star->Piece(4).angle, c.slot) << c.degrees;
        EXPECT_EQ(star->Piece(4).x, 401);
        EXPECT_EQ(star->Piece(4).y, 330);
    }
}

TEST_F(StarPuzzleTest, APieceDroppedFarFromTheStarStaysWhereItFell)
{
    EnterStar();
    int x = 0;
    int y = 0;
    AxisPoint(star->Piece(0), 80, x, y);
    Frame(x, y, false);
    Frame(x, y, true);
    EXPECT_EQ(star->Selected(), 0);
    // The piece keeps its offset from the pointer: 315 - 60 = 255 and 428 + 40 = 468. Its angle
    // stays, as this is too far from the centre to turn or snap.
    Frame(x - 60, y + 40, true);
    Frame(x - 60, y + 40, false);
    EXPECT_EQ(star->Piece(0).x, 255);
    EXPECT_EQ(star->Piece(0).y, 468);
    EXPECT_EQ(star->Piece(0).angle, -75.0f);
    EXPECT_EQ(star->Selected(), -1);
    EXPECT_EQ(star->Order().back(), 0);
    EXPECT_EQ(game.played.back(), "play csillag\\deltoidot_lerak");
}

TEST_F(StarPuzzleTest, APressOutsideEveryPiecePicksNothingUntilReleased)
{
    EnterStar();
    int x = 0;
    int y = 0;
    AxisPoint(star->Piece(0), 80, x, y);
    // The press lands on no piece. Moving onto one with the button still held must not pick it up;
    // only a new press may.
    Frame(700, 100, true);
    Frame(x, y, true);
    EXPECT_EQ(star->Selected(), -1);
    Frame(x, y, false);
    Frame(x, y, true);
    EXPECT_EQ(star->Selected(), 0);
}

TEST_F(StarPuzzleTest, APieceIsTakenWhereTheButtonWentDownAndLetGoWhereItCameUp)
{
    EnterStar();
    int x = 0;
    int y = 0;
    AxisPoint(star->Piece(0), 80, x, y);
    Frame(x, y, false);
    // The pointer has left the piece by the frame that sees the press.
    ASSERT_EQ(star->PieceAt(x - 40, y + 40), -1);
    // The button goes down at (x, y), but the pointer is already 40 pixels away when Update runs;
    // the pick must use the place of the press.
    puzzle_test::LateFrame(input, *star, x, y, true, x - 40, y + 40);
    EXPECT_EQ(star->Selected(), 0);
    EXPECT_EQ(star->Order().back(), 0);
    EXPECT_EQ(game.played.back(), "play csillag\\deltoidot_felvesz");
    Frame(x - 40, y + 40, true);
    EXPECT_EQ(star->Piece(0).x, 315 - 40) << "the piece follows the pointer from the press point";
    EXPECT_EQ(star->Piece(0).y, 428 + 40);
    // Let go 80 pixels from the centre toward its own slot; the pointer is far off by the frame.
    const double toward = 10.0 * 3.14159265358979 / 180.0;
    const int targetX = static_cast<int>(std::lround(StarPuzzle::kCentreX + 80.0 * std::sin(toward)));
    const int targetY = static_cast<int>(std::lround(StarPuzzle::kCentreY - 80.0 * std::cos(toward)));
    for (int step = 1; step <= 4; ++step) {
        // Starts from the pointer's present place, (x - 40, y + 40), and reaches the target
        // exactly at step 4.
        Frame(x - 40 + (targetX - x + 40) * step / 4, y + 40 + (targetY - y - 40) * step / 4, true);
    }
    // Seen from the centre, (700, 500) lies at about 120 degrees, so using the pointer's place at
    // the frame instead of the release point could not give the slot at 0.
    puzzle_test::LateFrame(input, *star, targetX, targetY, false, 700, 500);
    EXPECT_EQ(star->Selected(), -1);
    EXPECT_EQ(star->Piece(0).x, StarPuzzle::kCentreX);
    EXPECT_EQ(star->Piece(0).y, StarPuzzle::kCentreY);
    EXPECT_EQ(star->Piece(0).angle, star->SlotAngle(0)) << "snapped toward the release point";
}

TEST_F(StarPuzzleTest, EveryPieceInItsSlotSolvesThePuzzle)
{
    EnterStar();
    // Each piece is dropped 10 degrees off its slot, so exact angles below prove the snapping.
    SolveByDragging();
    for (int i = 0; i < StarPuzzle::kPieceCount; ++i) {
        EXPECT_EQ(star->Piece(i).x, 401) << i;
        EXPECT_EQ(star->Piece(i).angle, star->SlotAngle(i)) << i;
    }
    EXPECT_FALSE(star->IsActive());
    EXPECT_EQ(game.Variable("solved"), 1);
    EXPECT_EQ(game.played.back(), "play csillag\\csillag_megfejtve");
    int x = 0;
    int y = 0;
    AxisPoint(star->Piece(1), 80, x, y);
    // A fresh press on a piece's waist, which would pick it up if the puzzle were still active.
    Frame(x, y, true);
    EXPECT_EQ(star->Selected(), -1) << "a solved star takes no input";
}

TEST_F(StarPuzzleTest, PieceZeroIsSolvedAtEitherOfItsAngles)
{
    EnterStar();
    // The other pieces are already right, so the result depends on piece 0 alone. Its slot exists
    // twice, as 0 and as 360, because snapping can leave it at either; 72 belongs to piece 1.
    for (int i = 1; i < StarPuzzle::kPieceCount; ++i) {
        star->SetPiece(i, 401, 330, star->SlotAngle(i));
    }
    star->SetPiece(0, 401, 330, 72.0f);
    EXPECT_FALSE(star->CheckSolved());
    star->SetPiece(0, 401, 330, 360.0f);
    EXPECT_TRUE(star->CheckSolved());
}

TEST_F(StarPuzzleTest, ASolvedStarShowsItsSolutionAndIgnoresTheMouse)
{
    // Must be set before EnterStar, since entering decides whether the star is shown solved.
    game.SetVariable("star_ready", 1);
    table.AddToInventory(table.FindItem("csillaglap"));
    EnterStar();
    EXPECT_FALSE(star->IsActive());
    for (int i = 0; i < StarPuzzle::kPieceCount; ++i) {
        EXPECT_EQ(star->Piece(i).x, 401);
        EXPECT_EQ(star->Piece(i).y, 330);
        EXPECT_EQ(star->Piece(i).angle, star->SlotAngle(i));
    }
    EXPECT_FALSE(table.FindItem("csillaglap")->inInventory);
    // 80 pixels above the centre is the waist of piece 0, so the press does hit a piece and is
    // still ignored.
    Frame(401, 250, true);
    EXPECT_EQ(star->Selected(), -1);
}

TEST_F(StarPuzzleTest, WithoutUsableSlotsTheStarCannotBeSolved)
{
    // Among the refused lists are one with five angles, one whose sixth is not a full turn after
    // the first, one with a repeated angle and one without numbers. The last two sit at the limits
    // of 32 bits: 2147483647 + 360 would overflow, while -2147483288 is exactly 360 above
    // -2147483648.
    for (const char* const slots : {"", "0,72,144,216,288", "0,72,144,216,288,300", "0,72,72,216,288,360", "a,b",
                                    "2147483647,1,1,1,1,1", "-2147483648,0,1,2,3,-2147483288"}) {
        UseContent(std::string("<content><star slots=\"") + slots + "\"/></content>");
        EnterStar();
        EXPECT_FALSE(star->HasSlots()) << slots;
        // All pieces lie on the centre, so only the missing slots can keep the star unsolved.
        for (int i = 0; i < StarPuzzle::kPieceCount; ++i) {
            star->SetPiece(i, 401, 330, 0.0f);
        }
        EXPECT_FALSE(star->CheckSolved()) << slots;
        star->SelectForTest(1);
        star->SetPiece(1, 401, 330, 10.0f);
        // True asks for a snap, but without slots the piece keeps the angle it had.
        star->MovePiece(450, 250, true);
        EXPECT_EQ(star->Piece(1).angle, 10.0f) << "nothing to snap to";
        // The next pass makes a new puzzle in EnterStar, so this one is unloaded before it is
        // replaced.
        star->Unload();
    }
}

}  // namespace
