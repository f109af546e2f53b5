// A stand node's animated layers read from real pictures and driven by its script statements.

#include "gui/ColourVertex.h"
#include "scene/CommandList.h"
#include "scene/ScriptParser.h"
#include "tests/gui/GuiEnvironment.h"
#include "tests/gui/GuiTestFiles.h"
#include "tests/scene/StandNodeFixture.h"
#include "tests/support/FakeClock.h"

#include <string>

namespace {

using namespace stand_test;

constexpr u32 kRed = 0xFF0000;
constexpr u32 kGreen = 0x00FF00;
constexpr u32 kBlue = 0x0000FF;
constexpr u32 kWhite = 0xFFFFFF;

// The letter of a colour near one of the pictures' or the plane's colours; '?' for any other.
char ColourLetter(const u32 argb)
{
    const auto near = [argb](const u32 rgb) {
        for (int shift = 0; shift < 24; shift += 8) {
            const int got = static_cast<int>((argb >> shift) & 0xFF);
            const int want = static_cast<int>((rgb >> shift) & 0xFF);
            if (got < want - 24 || got > want + 24) {
                return false;
            }
        }
        return true;
    };
    const struct {
        u32 rgb;
        char letter;
    } known[] = {{kRed, 'R'}, {kGreen, 'G'}, {kBlue, 'B'}, {kWhite, 'W'}, {0xFFFF00, 'Y'}};
    for (const auto& entry : known) {
        if (near(entry.rgb)) {
            return entry.letter;
        }
    }
    return '?';
}

// A stand node whose back layers are a still white sign, a hidden three-frame animation at ten
// frames a second (red, green, blue) and a shown yellow plane.
class StandNodeLayersTest : public StandNodeTest {
protected:
    StandNodeLayersTest()
    {
        environment.Write("sign.kim", gui_test::KimBytes(16, 16, kWhite));
        environment.Write("clock.kan", gui_test::KanBytes(16, 16, 10, {kRed, kGreen, kBlue}));
        LoadNode(R"(<layers><back>)"
                 R"(<image name="sign" file="sign.kim" pos="0,0" vis="true"/>)"
                 R"(<image name="clock" file="clock.kan" pos="100,50"/>)"
                 R"(<plane name="shade" min="0,500" max="800,600" color="255,255,0,128" vis="true"/>)"
                 R"(</back></layers>)");
    }

    ~StandNodeLayersTest() override { node.reset(); }

    void Run(const std::string& statements)
    {
        TiXmlDocument document;
        document.Parse(("<list>" + statements + "</list>").c_str());
        CommandList list;
        ParseBlock(list, document.RootElement());
        node->RunCommands(&list);
    }

    // One frame drawn: a letter per draw, in drawing order (a picture by its texture's pixels, the
    // plane by its vertex colour).
    std::string Drawn()
    {
        environment.device.ClearDraws();
        node->Render();
        std::string letters;
        for (const DrawRecord& draw : environment.device.Draws()) {
            if (draw.texture != nullptr) {
                letters += ColourLetter(draw.texture->PixelAt(8, 8));
            } else if (draw.vertexFormat == kColourVertexFormat) {
                letters += ColourLetter(draw.VerticesAs<ColourVertex>()[0].colour);
            }
        }
        return letters;
    }

    FakeClock clock;
    gui_test::GuiEnvironment environment;
};

TEST_F(StandNodeLayersTest, PlayLayerShowsTheAnimationAndPlaysItOnTheEngineClock)
{
    EXPECT_EQ(Drawn(), "WY");
    Run(R"(<cmd name="play_layer" layer="CLOCK"/>)");
    EXPECT_EQ(Drawn(), "WRY");
    clock.Advance(0.15);
    EXPECT_EQ(Drawn(), "WGY");
    clock.Advance(0.1);
    EXPECT_EQ(Drawn(), "WBY");
    // Played once: the last frame stays.
    clock.Advance(0.2);
    EXPECT_EQ(Drawn(), "WBY");
    clock.Advance(1.0);
    EXPECT_EQ(Drawn(), "WBY");
}

TEST_F(StandNodeLayersTest, ALoopingLayerStartsAgainAfterItsLastFrame)
{
    Run(R"(<cmd name="play_layer" layer="clock" loop="true"/>)");
    clock.Advance(0.35);
    EXPECT_EQ(Drawn(), "WRY");
    clock.Advance(0.1);
    EXPECT_EQ(Drawn(), "WGY");
}

TEST_F(StandNodeLayersTest, SetFrameHoldsAFrameUntilTheLayerPlaysAgain)
{
    Run(R"(<cmd name="play_layer" layer="clock" loop="true"/><cmd name="set_frame" anim="clock" frame="2"/>)");
    EXPECT_EQ(Drawn(), "WBY");
    clock.Advance(0.15);
    EXPECT_EQ(Drawn(), "WBY");
    game.DeclareVariable("hour", 1);
    Run(R"(<cmd name="set_frame" anim="clock" frame="hour"/>)");
    EXPECT_EQ(Drawn(), "WGY");
    // A frame outside the animation changes nothing.
    Run(R"(<cmd name="set_frame" anim="clock" frame="3"/>)");
    EXPECT_EQ(Drawn(), "WGY");
    Run(R"(<cmd name="play_layer" layer="clock"/>)");
    EXPECT_EQ(Drawn(), "WRY");
}

TEST_F(StandNodeLayersTest, StoppingAStandNodesLayerLeavesItPlayingAndSetLayerHidesIt)
{
    Run(R"(<cmd name="play_layer" layer="clock" loop="true"/>)");
    clock.Advance(0.15);
    node->StopLayer("clock");
    EXPECT_EQ(Drawn(), "WGY");
    clock.Advance(0.1);
    EXPECT_EQ(Drawn(), "WBY");
    Run(R"(<cmd name="set_layer" layer="clock" active="false"/><cmd name="set_layer" layer="shade" active="false"/>)");
    EXPECT_EQ(Drawn(), "W");
    Run(R"(<cmd name="set_layer" layer="shade" active="true"/><cmd name="play_layer" layer="nothing"/>)");
    EXPECT_EQ(Drawn(), "WY");
}

TEST_F(StandNodeLayersTest, LeavingAndEnteringAgainReloadsThePictures)
{
    Run(R"(<cmd name="play_layer" layer="clock"/>)");
    clock.Advance(0.15);
    EXPECT_EQ(Drawn(), "WGY");
    node->Unload();
    EXPECT_EQ(Drawn(), "Y");
    node->Enter();
    EXPECT_EQ(Drawn(), "WRY");
}

}  // namespace
