/*
 * Draws the star puzzle through a real GL device and checks the colours read back from the frame.
 * Draw renders one scene and stores it in `frame`; At and Waist then sample that picture, so they
 * describe the last Draw and not the puzzle's present state. The input and the dragging come from
 * the base fixture.
 */
#include "tests/puzzles/StarFixture.h"
#include "graphics/Matrix4.h"
#include "tests/support/GlTestWindow.h"

#include <cmath>

namespace {

using namespace star_test;

struct Colour {
    int r;
    int g;
    int b;
};

class StarPuzzleGlTest : public StarTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(screen.Open()); }
    // The puzzle is released while the device is still open. The base destructor runs later and
    // then finds star null, so it does not unload it again.
    void TearDown() override
    {
        if (star != nullptr) {
            star->Unload();
        }
        star.reset();
        screen.Close();
    }

    void Draw(const std::string& name)
    {
        RenderDevice& device = *screen.Device();
        device.BeginScene();
        device.Clear(0.0f, 0.0f, 0.0f);
        // The 2D space the GUI root sets before a stand node draws.
        Matrix4 projection;
        // One unit is one pixel of an 800 by 600 screen, so piece coordinates can index the frame
        // directly.
        MatrixOrthoOffCenter(projection, 0.0f, 0.0f, 800.0f, 600.0f, -1.0f, 1.0f);
        const Matrix4 identity;
        device.SetState(RenderState::Lighting, 0);
        device.SetState(RenderState::ZEnable, 0);
        device.SetTransform(TransformKind::World, &identity);
        device.SetTransform(TransformKind::View, &identity);
        device.SetTransform(TransformKind::Projection, &projection);
        star->Render();
        device.EndScene();
        ASSERT_TRUE(gl_test::ReadFrame(device, frame, "puzzles", name));
    }

    Colour At(const int x, const int y) const
    {
        // Pixels are stored blue first, so the order is turned round for Colour.
        const u8* const pixel = frame.Pixels() + y * frame.Pitch() + x * (frame.Bpp() / 8);
        return {pixel[2], pixel[1], pixel[0]};
    }

    // The colour at the piece's waist, well inside the kite.
    Colour Waist(const int index) const
    {
        int x = 0;
        int y = 0;
        // 120 - 40 - 10 = 70 pixels from the pivot, just below the waist, where the kite still
        // reaches 17.5 pixels to either side.
        AxisPoint(star->Piece(index), kPieceHeight - kWaist - 10, x, y);
        return At(x, y);
    }

    gl_test::GlTestWindow screen;
    Bitmap frame;
};

TEST_F(StarPuzzleGlTest, TheKitesLieOutAtTheStartAndFormTheStarWhenSolved)
{
    EnterStar();
    Draw("star_start.bmp");
    const Colour red = Waist(0);
    EXPECT_GT(red.r, 150);
    EXPECT_LT(red.g, 90);
    const Colour green = Waist(1);
    EXPECT_GT(green.g, 150);
    EXPECT_LT(green.r, 90);
    // Once solved, the red kite covers this point on its axis.
    const Colour centre = At(StarPuzzle::kCentreX, StarPuzzle::kCentreY - 60);
    EXPECT_LT(centre.r + centre.g + centre.b, 30) << "the star's place is empty";

    SolveByDragging();
    ASSERT_EQ(game.Variable("solved"), 1);
    Draw("star_solved.bmp");
    const Colour up = Waist(0);
    EXPECT_GT(up.r, 150) << "the red kite points up";
    EXPECT_LT(up.b, 90);
    const Colour right = Waist(1);
    EXPECT_GT(right.g, 150) << "the green kite at 72 degrees";
    const Colour lowerLeft = Waist(3);
    EXPECT_GT(lowerLeft.r, 150) << "the yellow kite at 216 degrees";
    EXPECT_GT(lowerLeft.g, 150);
    EXPECT_LT(lowerLeft.b, 90);
    // This is 60 pixels up the axis of piece 0 at its start: from (315, 428) at -75 degrees, 315 -
    // 58 = 257 and 428 - 15.5 gives 412.
    const Colour oldPlace = At(257, 412);
    EXPECT_LT(oldPlace.r + oldPlace.g + oldPlace.b, 30) << "nothing is left where the red kite lay";
}

TEST_F(StarPuzzleGlTest, ADraggedKiteCastsAShadow)
{
    EnterStar();
    int x = 0;
    int y = 0;
    AxisPoint(star->Piece(0), kPieceHeight - kWaist, x, y);
    // A frame with the button up first, so the next one is a fresh press; the button is then still
    // held while the scene is drawn.
    Frame(x, y, false);
    Frame(x, y, true);
    Draw("star_dragging.bmp");
    EXPECT_GT(Waist(0).r, 150);
}

}  // namespace
