/*
 * Plays mouse input to a panorama node frame by frame and checks the clicks, cursor and turning
 * that come of it. A press starts a drag, whose distance from the press sets the turning speed.
 * The release ends the drag and also counts as a click if the pointer has hardly moved. Commands
 * run by a click show up in the call list of the fake game.
 */
#include "tests/scene/PanoNodeFixture.h"

namespace {

// The hotspot fills the whole north face, so small moves around the middle of the screen stay on
// it.
const std::string kClickable = R"(<hotspots><hotspot id="4" side="N" min="0,0" max="768,768" cur="talk"/></hotspots>)"
                               R"(<actions><action id="4"><cmd name="set_var" var="clicked" val="1"/></action></actions>)";

// Offset of the release from the press, in pixels, and whether a click is expected.
struct ClickCase {
    i32 dx;
    i32 dy;
    bool click;
};

// Names the case in test listings, instead of its raw bytes.
[[maybe_unused]] void PrintTo(const ClickCase& testCase, std::ostream* os)
{
    *os << "dx=" << testCase.dx << " dy=" << testCase.dy << " click=" << static_cast<int>(testCase.click);
}

class PanoClickTest : public PanoNodeFixture, public testing::WithParamInterface<ClickCase> {};

TEST_P(PanoClickTest, AReleaseCloserThanFivePixelsBothWaysClicks)
{
    // With no speed the view stays still during the drag, and just the distance decides.
    settings.transSpeed = 0.0f;
    LoadPano(kClickable);
    Frame(400, 300, true);
    Frame(400 + GetParam().dx, 300 + GetParam().dy, true);
    Frame(400 + GetParam().dx, 300 + GetParam().dy, false);
    EXPECT_EQ(game.WasCalled("SetVariable(clicked,1)"), GetParam().click)
        << GetParam().dx << "," << GetParam().dy;
    EXPECT_FALSE(pano->IsDragging());
}

// Each axis is judged alone: -4,4 clicks although it is more than five pixels away in a straight
// line, while 4,-5 fails on y.
INSTANTIATE_TEST_SUITE_P(Distances, PanoClickTest,
                         testing::Values(ClickCase{0, 0, true}, ClickCase{4, 0, true}, ClickCase{0, -4, true},
                                         ClickCase{-4, 4, true}, ClickCase{5, 0, false}, ClickCase{0, 5, false},
                                         ClickCase{-5, 0, false}, ClickCase{4, -5, false}));

// Press and release as the button messages placed them, then the pointer where it was read in the
// frame that sees the release.
struct LatchedCase {
    i32 pressX;
    i32 pressY;
    i32 releaseX;
    i32 releaseY;
    i32 readX;
    i32 readY;
    bool click;
};

TEST_F(PanoNodeFixture, AClickIsJudgedWhereTheButtonWentDownAndCameUp)
{
    // The hotspot is small, so the far positions where the pointer is read lie outside it. A click
    // there would be missed if the read position were used.
    const std::string kSmall = R"(<hotspots><hotspot id="4" side="N" min="284,284" max="484,484"/></hotspots>)"
                               R"(<actions><action id="4"><cmd name="set_var" var="clicked" val="1"/></action></actions>)";
    settings.transSpeed = 0.0f;
    // In the last case the pointer is read back at the press, but the button came up ten pixels
    // away, so there is no click.
    const LatchedCase cases[] = {
        {400, 300, 400, 300, 700, 500, true},
        {400, 300, 402, 301, 100, 300, true},
        {400, 300, 400, 300, 400, 300, true},
        {400, 300, 410, 300, 400, 300, false},
    };
    for (const LatchedCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "press " << c.pressX << "," << c.pressY << " release " << c.releaseX
                                        << "," << c.releaseY << " read " << c.readX << "," << c.readY);
        // The same node and game serve all cases. The list is cleared after the variable is set,
        // so that neither this call nor one from the case before is found below.
        game.SetVariable("clicked", 0);
        game.ClearCalls();
        LoadPano(kSmall);
        input.MoveTo(c.pressX, c.pressY);
        // The button takes the position set just before it, so the order of MoveTo and SetButton
        // matters.
        input.SetButton(1, true);
        // The pointer had moved on before the frame read the press.
        input.MoveTo(c.pressX + 30, c.pressY);
        pano->Update();
        input.MoveTo(c.releaseX, c.releaseY);
        input.SetButton(1, false);
        input.MoveTo(c.readX, c.readY);
        pano->Update();
        EXPECT_EQ(game.WasCalled("SetVariable(clicked,1)"), c.click);
        EXPECT_FALSE(pano->IsDragging());
    }
}

// The action belongs to id 4 and the hotspot has id 5, so the click finds nothing to run.
TEST_F(PanoNodeFixture, AClickOnAHotspotWithoutAnActionDoesNothing)
{
    LoadPano(R"(<hotspots><hotspot id="5" side="N" min="0,0" max="768,768"/></hotspots>)"
             R"(<actions><action id="4"><cmd name="set_var" var="clicked" val="1"/></action></actions>)");
    Frame(400, 300, true);
    Frame(400, 300, false);
    EXPECT_TRUE(game.Calls().empty());
}

TEST_F(PanoNodeFixture, WithAnItemInHandTheClickRunsTheUseTestOfThatItem)
{
    LoadItems(R"(<item name="lamp" id="1"/><item name="rope" id="2"/>)");
    LoadPano(R"(<hotspots><hotspot id="4" side="N" min="0,0" max="768,768"/></hotspots>)"
             R"(<actions><action id="4"><cmd name="set_var" var="plain" val="1"/>)"
             R"(<use_test item="lamp"><cmd name="set_var" var="lamp" val="1"/></use_test></action></actions>)");
    items.TakeToHand(items.FindItem("lamp"));
    Frame(400, 300, true);
    Frame(400, 300, false);
    // The exact list shows that the plain command of the action is not run as well.
    EXPECT_EQ(game.Calls(), std::vector<std::string>{"SetVariable(lamp,1)"});
}

// The call needs no pointer and no view of the hotspots: they lie on opposite sides, and the
// shared action runs once for each.
TEST_F(PanoNodeFixture, ClickHotspotRunsTheActionOfEveryHotspotWithTheId)
{
    LoadPano(R"(<hotspots><hotspot id="4" side="N" min="0,0" max="100,100"/><hotspot id="4" side="S" )"
             R"(min="0,0" max="100,100"/></hotspots>)"
             R"(<actions><action id="4"><cmd name="set_var" var="clicked" val="1"/></action></actions>)");
    pano->ClickHotspot(4);
    EXPECT_EQ(game.Calls(), (std::vector<std::string>{"SetVariable(clicked,1)", "SetVariable(clicked,1)"}));
}

TEST_F(PanoNodeFixture, TheCursorIsTheHotspotsOverItAndTheArrowElsewhere)
{
    settings.transSpeed = 0.0f;
    LoadPano(R"(<hotspots><hotspot id="4" side="N" min="0,0" max="384,768" cur="talk"/></hotspots>)");
    Frame(100, 300, false);
    EXPECT_EQ(cursors.CurrentId(), CursorIdByName("talk"));
    EXPECT_TRUE(pano->IsOverHotspot());
    Frame(700, 300, false);
    // The arrow has id 1.
    EXPECT_EQ(cursors.CurrentId(), 1);
    EXPECT_FALSE(pano->IsOverHotspot());
}

TEST_F(PanoNodeFixture, DraggingTurnsAtTheDistanceFromThePressTimesTheTransSpeed)
{
    settings.transSpeed = 0.01f;
    LoadPano("");
    Frame(400, 300, true);
    Frame(500, 300, true);
    EXPECT_FLOAT_EQ(pano->YawSpeed(), 1.0f);
    EXPECT_FLOAT_EQ(pano->PitchSpeed(), 0.0f);
    // Starts the sums below from a known rotation. The speed set by the drag stays.
    const f32 still[3] = {0.0f, 0.0f, 0.0f};
    pano->SetRotation(still);
    pano->Advance(1.0f);
    EXPECT_FLOAT_EQ(pano->GetRotation()[1], 1.0f);
    pano->Advance(0.5f);
    EXPECT_FLOAT_EQ(pano->GetRotation()[1], 1.5f);
    Frame(500, 300, false);
    EXPECT_FLOAT_EQ(pano->YawSpeed(), 0.0f);
}

struct PitchCase {
    i32 toY;
    f32 limit;
};

// Names the case in test listings, instead of its raw bytes.
[[maybe_unused]] void PrintTo(const PitchCase& testCase, std::ostream* os)
{
    *os << "toY=" << testCase.toY << " limit=" << testCase.limit;
}

class PanoPitchTest : public PanoNodeFixture, public testing::WithParamInterface<PitchCase> {};

// The 300 pixels of the drag give a pitch speed of 3 up or down, so 50 advances would add 150
// without a limit. Dragging down ends at the maximum.
TEST_P(PanoPitchTest, ThePitchStopsAtItsLimit)
{
    settings.transSpeed = 0.01f;
    LoadPano("");
    Frame(400, 300, true);
    Frame(400, GetParam().toY, true);
    for (i32 i = 0; i < 50; ++i) {
        pano->Advance(1.0f);
    }
    EXPECT_FLOAT_EQ(pano->GetRotation()[0], GetParam().limit);
}

INSTANTIATE_TEST_SUITE_P(Limits, PanoPitchTest,
                         testing::Values(PitchCase{600, PanoNode::kMaxPitch}, PitchCase{0, PanoNode::kMinPitch}));

TEST_F(PanoNodeFixture, APressOverTheViewStartsADragOnlyOnce)
{
    LoadPano("");
    Frame(400, 300, true);
    Frame(450, 320, true);
    EXPECT_TRUE(pano->IsDragging());
    settings.transSpeed = 0.02f;
    Frame(460, 320, true);
    // Still measured from the first press at 400,300: 60 and 20 pixels at 0.02. A drag begun anew
    // at 450,320 would give 0.2 and 0.
    EXPECT_FLOAT_EQ(pano->YawSpeed(), 1.2f);
    EXPECT_FLOAT_EQ(pano->PitchSpeed(), 0.4f);
}

}  // namespace
