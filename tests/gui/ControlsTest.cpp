/*
 * Drives buttons, statics, planes, check boxes and containers through a GuiScreen and checks what
 * they draw and report. A test parses a page from XML text or adds a container by hand, feeds
 * mouse calls and messages to the page, then reads the results back from two records. The
 * recording device holds the draws, and the journal holds the calls made to handlers and recording
 * controls in the order they happened. Both grow until they are cleared, so a test clears them
 * before the step it wants to look at alone.
 */
#include "gui/ColourVertex.h"
#include "gui/GuiButton.h"
#include "gui/GuiCheckBox.h"
#include "gui/GuiContainer.h"
#include "gui/GuiPlane.h"
#include "gui/GuiScreen.h"
#include "gui/GuiStatic.h"
#include "tests/gui/GuiEnvironment.h"
#include "tests/gui/GuiTestControls.h"
#include "tests/gui/GuiTestFiles.h"
#include "tests/support/FakeClock.h"
#include "tests/support/PageTesting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace gui_test;

// The pictures must be written before Parse, since the controls take their sizes from them. Each
// picture has its own colour, so a drawn colour tells which picture was used, and down.kim is 32
// by 16 while the others are 40 by 20, so a size tells it too.
class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        environment.Write("pics\\up.kim", KimBytes(40, 20, kRed));
        environment.Write("pics\\down.kim", KimBytes(32, 16, kGreen));
        environment.Write("pics\\focus.kim", KimBytes(40, 20, kBlue));
        environment.Write("pics\\off.kim", KimBytes(40, 20, kWhite));
        // Five frames, of which only the last is blue, so a green draw shows that the animation
        // has not reached its end.
        environment.Write("pics\\press.kan", KanBytes(32, 16, 10, {kGreen, kGreen, kGreen, kGreen, kBlue}));
    }

    void Parse(const std::string& controls)
    {
        // A failed ASSERT in a helper returns from the helper only; the test that called Parse
        // goes on.
        ASSERT_TRUE(ParsePage(page, controls));
        // Drops what parsing and showing the page may have written, so expected lists start with
        // the test's own actions.
        journal.clear();
    }

    // The colours of the pictures drawn by one page draw (one entry for the tiles of a picture).
    std::vector<u32> DrawnColours()
    {
        // Forgets earlier draws so that the result covers this one page draw. The draw is not a
        // pure query: a pending button click is reported from within it.
        environment.device.ClearDraws();
        page.Draw();
        std::vector<u32> colours;
        for (const DrawRecord& draw : environment.device.Draws()) {
            const u32 colour = draw.texture != nullptr ? NearestSolid(draw.texture->PixelAt(0, 0)) : 0;
            // Untextured draws such as planes are left out, and neighbouring draws of one colour
            // merge into one entry. Two controls showing the same colour one after the other would
            // therefore also count once.
            if (draw.texture != nullptr && (colours.empty() || colours.back() != colour)) {
                colours.push_back(colour);
            }
        }
        return colours;
    }

    Journal Events() const { return EntriesOf(journal, "page:OnEvent"); }

    GuiEnvironment environment;
    FakeClock clock;
    Journal journal;
    // Members are built in order of declaration: the handler needs the journal and the page needs
    // the handler, so these three must keep their order.
    RecordingHandler* handler = new RecordingHandler("page", journal);
    GuiScreen page {*handler};
};

// Holds some odd entries on purpose: a type in capitals, an unknown type and a sound without an
// id. The tests expect the capitals to match, the size to stay 40 by 20 although the unknown type
// names the 32 by 16 picture, and no sound on release.
const char* const kFourPictureButton =
    "<button id=\"1\" pos=\"100,100\"><image type=\"UP\" src=\"up.kim\"/><image type=\"down\" src=\"down.kim\"/>"
    "<image type=\"focus\" src=\"focus.kim\"/><image type=\"disabled\" src=\"off.kim\"/>"
    "<image type=\"other\" src=\"down.kim\"/><sound type=\"focus\" id=\"3\"/><sound type=\"down\" id=\"5\"/>"
    "<sound type=\"up\"/></button>";

TEST_F(ControlsTest, AButtonShowsThePictureOfItsState)
{
    Parse(kFourPictureButton);
    GuiControl& button = *page.ControlById(1);
    EXPECT_EQ(button.Width(), 40);
    EXPECT_EQ(button.Height(), 20);
    EXPECT_EQ(DrawnColours(), std::vector<u32>{kRed});
    // The button covers 100 to 140 across and 100 to 120 down, so this point is inside it and
    // 500,500 is not.
    page.OnMouseMove(110, 110);
    EXPECT_EQ(DrawnColours(), std::vector<u32>{kBlue});
    page.OnMouseDown(1, 110, 110);
    EXPECT_EQ(DrawnColours(), std::vector<u32>{kGreen});
    page.OnMouseUp(110, 110);
    EXPECT_EQ(DrawnColours(), std::vector<u32>{kBlue});
    page.OnMouseMove(500, 500);
    EXPECT_EQ(DrawnColours(), std::vector<u32>{kRed});
    EXPECT_EQ(page.SendMessage(1, kButtonDisable, 0, 0), 0);
    EXPECT_EQ(DrawnColours(), std::vector<u32>{kWhite});
    EXPECT_FALSE(button.IsEnabled());
    // A second disable must leave the button disabled; the message sets the state and does not
    // toggle it.
    EXPECT_EQ(page.SendMessage(1, kButtonDisable, 0, 0), 0);
    EXPECT_EQ(DrawnColours(), std::vector<u32>{kWhite});
    // Hiding and showing the page resets the button to enabled. The mouse was last at 500,500, so
    // it comes back with the up picture and not the focus one.
    page.Hide();
    page.Show();
    EXPECT_TRUE(button.IsEnabled());
    EXPECT_EQ(DrawnColours(), std::vector<u32>{kRed});
}

TEST_F(ControlsTest, AButtonAsksForItsFocusAndDownSounds)
{
    Parse(kFourPictureButton);
    page.OnMouseMove(110, 110);
    // The sound is asked for before the event is reported. In these entries the second number is 1
    // when the mouse enters, 0 for a click and 2 when it leaves.
    EXPECT_EQ(journal, (Journal{"page:PlaySound(3)", "page:OnEvent(1,1)"}));
    journal.clear();
    page.OnMouseDown(1, 110, 110);
    page.OnMouseUp(110, 110);
    EXPECT_EQ(journal, (Journal{"page:PlaySound(5)", "page:OnEvent(1,0)"}));
    journal.clear();
    page.OnMouseMove(500, 500);
    EXPECT_EQ(journal, (Journal{"page:OnEvent(1,2)"}));
}

// The down picture's 32 by 16 replaces the written 5 by 5, while a button without pictures keeps
// its written size.
TEST_F(ControlsTest, AButtonWithOnlyADownPictureTakesItsSizeAndIdlesUnseen)
{
    Parse("<button id=\"1\" pos=\"10,10\" size=\"5,5\"><image type=\"down\" src=\"down.kim\"/></button>"
          "<button id=\"2\" pos=\"300,10\" size=\"5,6\"/>");
    EXPECT_EQ(page.ControlById(1)->Width(), 32);
    EXPECT_EQ(page.ControlById(1)->Height(), 16);
    EXPECT_EQ(page.ControlById(2)->Height(), 6);
    EXPECT_TRUE(DrawnColours().empty());
    // Pressed without a move before it. The point is 10 pixels into the button, outside the
    // written 5 by 5, so the hit test must use the picture's size as well.
    page.OnMouseDown(1, 20, 20);
    EXPECT_EQ(DrawnColours(), std::vector<u32>{kGreen});
}

// With an animated down picture the click is held back on release and reported by a later page
// draw, once the animation has run out.
TEST_F(ControlsTest, AClickIsReportedInTheFirstFrameAfterThePressAnimation)
{
    Parse("<button id=\"1\" pos=\"10,10\"><image type=\"up\" src=\"up.kim\"/>"
          "<image type=\"down\" src=\"press.kan\"/></button>");
    page.OnMouseMove(20, 20);
    page.OnMouseDown(1, 20, 20);
    clock.Advance(0.1);
    page.OnMouseUp(20, 20);
    // Only the enter event so far, although the button is already released.
    EXPECT_EQ(Events(), (Journal{"page:OnEvent(1,1)"}));
    EXPECT_TRUE(static_cast<GuiButton*>(page.ControlById(1))->IsClickPending());
    // Now 0.3 seconds after the press: a green frame is still showing and the click is still
    // waiting.
    clock.Advance(0.2);
    EXPECT_EQ(DrawnColours(), std::vector<u32>{kGreen});
    EXPECT_EQ(Events().size(), 1u);
    clock.Advance(0.2);
    // Called for the draw and not for the colours: at 0.5 seconds this draw is what reports the
    // click.
    DrawnColours();
    EXPECT_EQ(Events(), (Journal{"page:OnEvent(1,1)", "page:OnEvent(1,0)"}));
    clock.Advance(0.5);
    // One more draw proves that the waiting click was used up and is not reported twice.
    DrawnColours();
    EXPECT_EQ(Events().size(), 2u);
}

TEST_F(ControlsTest, AButtonFollowsItsGroup)
{
    Parse("<button id=\"1\" pos=\"10,10\" group=\"2\"><image type=\"up\" src=\"up.kim\"/></button>");
    page.SetGroupOffset(2, 30, 40);
    environment.device.ClearDraws();
    page.Draw();
    const std::vector<SpriteVertex> quad = environment.device.Draws().front().VerticesAs<SpriteVertex>();
    // The home position plus the group offset: 10 + 30 = 40 across and 10 + 40 = 50 down.
    EXPECT_EQ(quad[0].x, 40.0f);
    EXPECT_EQ(quad[0].y, 50.0f);
}

TEST_F(ControlsTest, AStaticTakesItsPictureSizeAndTint)
{
    Parse("<static id=\"1\" pos=\"10,20\"><image src=\"down.kim\"/><image src=\"up.kim\"/></static>");
    // The width of up.kim, so the last of several images wins over the 32 wide one before it.
    EXPECT_EQ(page.ControlById(1)->Width(), 40);
    EXPECT_EQ(DrawnColours(), std::vector<u32>{kRed});
    page.SendMessage(1, kStaticSetColour, 0, static_cast<intptr_t>(0x80FF0000u));
    environment.device.ClearDraws();
    page.Draw();
    const std::vector<SpriteVertex> quad = environment.device.Draws().front().VerticesAs<SpriteVertex>();
    EXPECT_EQ(quad[0].colour, 0x80FF0000u);
    EXPECT_EQ(quad[0].x, 10.0f);
    // The first quad ends at 20 + 16 = 36 although the picture is 20 high and would end at 40: a
    // picture may be split into several tiles, each with its own quad.
    EXPECT_EQ(quad[2].y, 36.0f);
}

// Unlike a button, a plane ignores its group's offset, so the corners stay where the page text put
// them.
TEST_F(ControlsTest, APlaneIsABlendedRectangleFixedAtLoad)
{
    Parse("<plane id=\"1\" pos=\"10,20\" size=\"100,50\" group=\"1\"><color rgba=\"0,0,0,128\"/></plane>"
          "<plane id=\"2\" pos=\"0,0\" size=\"10,10\"/>");
    page.SetGroupOffset(1, 5, 5);
    page.Draw();
    // The second plane has no colour element and must draw nothing, which leaves one draw.
    ASSERT_EQ(environment.device.Draws().size(), 1u);
    const DrawRecord& draw = environment.device.Draws()[0];
    EXPECT_EQ(draw.type, static_cast<u32>(PrimitiveType::TriangleStrip));
    EXPECT_EQ(draw.vertexFormat, kColourVertexFormat);
    EXPECT_EQ(draw.texture, nullptr);
    EXPECT_EQ(draw.alphaBlend, 1u);
    EXPECT_EQ(draw.blendSource, static_cast<u32>(BlendFactor::SrcAlpha));
    const std::vector<ColourVertex> corners = draw.VerticesAs<ColourVertex>();
    // Strip order: top left, top right, bottom left, bottom right. The far corner is 10 + 100 =
    // 110 and 20 + 50 = 70.
    const f32 expected[4][2] = {{10, 20}, {110, 20}, {10, 70}, {110, 70}};
    for (int corner = 0; corner < 4; ++corner) {
        EXPECT_EQ(corners[corner].x, expected[corner][0]);
        EXPECT_EQ(corners[corner].y, expected[corner][1]);
        EXPECT_EQ(corners[corner].colour, PackArgb(0, 0, 0, 128));
    }
    page.SendMessage(1, kPlaneSetColour, 0, static_cast<intptr_t>(0xFF102030u));
    environment.device.ClearDraws();
    page.Draw();
    EXPECT_EQ(environment.device.Draws()[0].VerticesAs<ColourVertex>()[3].colour, 0xFF102030u);
}

// Channels that do not fit a byte are clamped: not-a-number and minus infinity give 0, the two
// large values give 255. 2147483648 is one more than a signed 32-bit integer holds and 4294967295
// would wrap to -1, so clamping after a conversion to integer would give other results.
TEST_F(ControlsTest, APlaneColourOutOfRangeIsHeldAtTheNearestEnd)
{
    Parse("<plane id=\"1\" pos=\"0,0\" size=\"10,10\"><color rgba=\"nan,2147483648,-inf,4294967295\"/></plane>");
    page.Draw();
    ASSERT_EQ(environment.device.Draws().size(), 1u);
    EXPECT_EQ(environment.device.Draws()[0].VerticesAs<ColourVertex>()[0].colour, PackArgb(0, 255, 0, 255));
}

TEST_F(ControlsTest, ACheckBoxInvertsOnEveryClickAndDrawsItsMarkWhenChecked)
{
    Parse("<checkbox id=\"1\" pos=\"0,0\"><image src=\"up.kim\"/></checkbox>"
          "<checkbox id=\"2\" pos=\"100,0\"><image src=\"down.kim\"/><state checked=\"TRUE\"/></checkbox>");
    EXPECT_EQ(page.SendMessage(1, kCheckBoxIsChecked, 0, 0), 0);
    // The word TRUE in capitals counts as checked.
    EXPECT_EQ(page.SendMessage(2, kCheckBoxIsChecked, 0, 0), 1);
    EXPECT_EQ(DrawnColours(), std::vector<u32>{kGreen});
    for (int click = 0; click < 2; ++click) {
        page.OnMouseMove(5, 5);
        page.OnMouseDown(1, 5, 5);
        page.OnMouseUp(5, 5);
        // The first click turns the mark on and the second turns it off again.
        EXPECT_EQ(page.SendMessage(1, kCheckBoxIsChecked, 0, 0), click == 0 ? 1 : 0);
        if (click == 0) {
            EXPECT_EQ(DrawnColours(), (std::vector<u32>{kRed, kGreen}));
        }
    }
    // Only the clicks are reported; unlike a button, a check box sends no event when the mouse
    // enters.
    EXPECT_EQ(Events(), (Journal{"page:OnEvent(1,0)", "page:OnEvent(1,0)"}));
}

// A list-like container that writes its hooks to the journal.
class HookedContainer : public GuiContainer {
public:
    HookedContainer(Journal& journal, const i32 x, const i32 y, IGuiHandler* owner)
        : GuiContainer(x, y, 200, 200, 9, owner), journal(journal)
    {
        // Picture names given to AddSystemButton are looked up in this folder.
        SetFolder("pics\\");
    }

    // The container is the owner of its children, so their events end here; this override does not
    // pass them on to the page's handler.
    void OnEvent(const i32 childId, const i32 code) override
    {
        journal.push_back("box:OnEvent(" + std::to_string(childId) + "," + std::to_string(code) + ")");
    }

protected:
    // The hooks receive positions relative to the container's own corner.
    void OnMouseMoveSelf(const i32 x, const i32 y) override { journal.push_back(Args("box:MoveSelf", x, y)); }
    void OnMouseDownSelf(const i32 x, const i32 y) override { journal.push_back(Args("box:DownSelf", x, y)); }
    void OnMouseUpSelf(const i32 x, const i32 y) override { journal.push_back(Args("box:UpSelf", x, y)); }
    void OnShowSelf() override { journal.push_back("box:ShowSelf"); }
    void OnDrawSelf() override { journal.push_back("box:DrawSelf"); }

private:
    // A reference to the same journal the children write to, so the entries of both fall into one
    // order.
    Journal& journal;
};

// Children are placed in page coordinates and hear positions relative to themselves: a mouse at
// 155 is 55 for the box at 100 and 5 for the child at 150.
TEST_F(ControlsTest, AContainerRoutesTheMouseToItsChildrenAfterItsOwnHooks)
{
    auto* const box = new HookedContainer(journal, 100, 100, handler);
    box->AddChild(new RecordingControl("child", journal, 150, 150, 20, 20, 4, box));
    box->AddChild(new RecordingControl("over", journal, 160, 160, 20, 20, 5, box));
    page.AddControl(box);
    page.OnMouseMove(155, 155);
    page.OnMouseDown(1, 155, 155);
    page.OnMouseUp(156, 157);
    // On release the click, and the event it raises, come before the child's own Up call.
    EXPECT_EQ(journal, (Journal{"box:MoveSelf(55,55)", "child:Enter", "child:Move(5,5)", "box:DownSelf(55,55)",
                                "child:Press", "child:Down(5,5)", "box:UpSelf(56,57)", "child:Click",
                                "box:OnEvent(4,0)", "child:Up(6,7)"}));
    journal.clear();
    // Both children cover this point, the first up to 170 and the second from 160. The one added
    // later gets the mouse, and the first is left before the second is entered.
    page.OnMouseMove(165, 165);
    EXPECT_EQ(journal, (Journal{"box:MoveSelf(65,65)", "child:Leave", "over:Enter", "over:Move(5,5)"}));
    EXPECT_EQ(box->ChildAt(165, 165), box->ChildById(5));
    // An id that no child has gives 0.
    EXPECT_EQ(box->SendToChild(77, 1, 2, 3), 0);
}

TEST_F(ControlsTest, ASystemButtonShowsItsImageWhenPressed)
{
    auto* const box = new HookedContainer(journal, 100, 100, handler);
    ASSERT_TRUE(box->AddSystemButton(10, 20, 1, "down.kim"));
    // Without a picture name neither a system button nor a scroll bar is added.
    EXPECT_FALSE(box->AddSystemButton(0, 0, 2, nullptr));
    EXPECT_FALSE(box->AddScrollBar(3, nullptr));
    page.AddControl(box);
    GuiControl* const button = box->ChildById(1);
    ASSERT_NE(button, nullptr);
    // Here the position is relative to the container: 100 + 10 and 100 + 20. The size comes from
    // the picture.
    EXPECT_EQ(button->Left(), 110);
    EXPECT_EQ(button->Top(), 120);
    EXPECT_EQ(button->Width(), 32);
    EXPECT_EQ(button->Height(), 16);
    page.Show();
    // The image belongs to the pressed state only, so an idle system button is invisible.
    EXPECT_TRUE(DrawnColours().empty());
    page.OnMouseDown(1, 115, 125);
    EXPECT_EQ(DrawnColours(), std::vector<u32>{kGreen});
    page.OnMouseUp(115, 125);
    EXPECT_EQ(EntriesOf(journal, "box:OnEvent"), (Journal{"box:OnEvent(1,0)"}));
}

}  // namespace
