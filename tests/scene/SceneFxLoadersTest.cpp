/*
 * Loads small scene files and checks which effects and warps come out of their elements. The
 * constructor writes the model, water and shore files that the elements name. The tests then read
 * the result through the scene: effects by count and index, warps by name. Two things matter
 * throughout: elements take effect in file order, and a warp's visibility and restart state follow
 * calls by name, node changes and drawn frames.
 */
#include "scene/ClothEffect.h"
#include "scene/MirrorEffect.h"
#include "scene/OceanEffect.h"
#include "scene/SceneFxLoaders.h"
#include "scene/WinRainEffect.h"
#include "tests/graphics/math/MathExpect.h"
#include "tests/scene/SceneFxFixture.h"

#include <tinyxml.h>

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

namespace {

using namespace scene_fx_test;

class SceneFxLoadersTest : public WalkTest {
protected:
    SceneFxLoadersTest()
    {
        data.Write("level_00/Models/cube.kms", CubeBytes());
        data.Write("level_00/Models/figure.kmd", "<model><animations><anim name='Idle' kms='cube.kms'/></animations></model>");
        WriteNode("water.kms", WaterGridBytes(4));
        WriteNode("shore.xml", "<shore>" + Vectors({"0,0,0", "200,0,0"}) + "</shore>");
    }

    void LoadParticles(const std::string& particles)
    {
        LoadWalkScene("<objects><object name='Figure' file='figure.kmd'/></objects><particles>" + particles +
                      "</particles>");
    }
};

TEST_F(SceneFxLoadersTest, EachElementMakesItsEffectOrNone)
{
    const std::string square = Vectors({"0,1,10", "0,0,10", "1,0,10", "1,1,10"});
    // A null type means the element must make nothing. Object names match in any letter case,
    // element names do not: 'FIGURE' finds 'Figure', but an element spelled Mirror makes no
    // effect. An ocean is made even without its files, while a cloth needs two different points.
    const std::vector<std::pair<std::string, const char*>> cases = {
        {"<mirror object='figure' eye='1.5'>" + square + "</mirror>", typeid(MirrorEffect).name()},
        {"<mirror2 object='FIGURE'>" + square + "</mirror2>", typeid(Mirror2Effect).name()},
        {"<mirror>" + square + "</mirror>", nullptr},
        {"<mirror object='nobody'>" + square + "</mirror>", nullptr},
        {"<win_rain size='0.1' density='10' speed='5' dir='0,-1,0'>" + square + "</win_rain>",
         typeid(WinRainEffect).name()},
        {"<ocean surface='water.kms' shoreline='shore.xml' color='1,0.5,0'/>", typeid(OceanEffect).name()},
        {"<ocean/>", typeid(OceanEffect).name()},
        {"<cloth texture='cloth.jpg' wind='1,0,0'>" + Vectors({"0,0,10", "23,0,10"}) + "</cloth>",
         typeid(ClothEffect).name()},
        {"<cloth texture='cloth.jpg'/>", nullptr},
        {"<cloth><!-- no points --></cloth>", nullptr},
        {"<cloth>" + Vectors({"1,1,1"}) + "</cloth>", nullptr},
        {"<cloth>" + Vectors({"1,1,1", "1,1,1"}) + "</cloth>", nullptr},
        {"<Mirror object='figure'>" + square + "</Mirror>", nullptr},
    };
    for (const auto& [element, effectType] : cases) {
        SCOPED_TRACE(element);
        LoadParticles(element);
        if (effectType == nullptr) {
            EXPECT_EQ(scene->EffectCount(), 0);
            continue;
        }
        ASSERT_EQ(scene->EffectCount(), 1);
        // Going through a reference to the base class makes typeid report the class actually made.
        // Each load starts afresh, so the single effect is the one from this element.
        const SceneEffect& effect = *scene->EffectAt(0).effect;
        EXPECT_STREQ(typeid(effect).name(), effectType);
        EXPECT_EQ(scene->EffectAt(0).visible, 1) << "effects are visible unless the file says otherwise";
    }
}

TEST_F(SceneFxLoadersTest, AMirrorBeforeItsObjectIsNeverMade)
{
    // Here the particles come first, so no object has the name yet; loading does not go back to
    // the mirror when the figure arrives.
    LoadWalkScene("<particles><mirror object='figure'>" + Vectors({"0,1,10", "0,0,10", "1,0,10", "1,1,10"}) +
                  "</mirror></particles><objects><object name='figure' file='figure.kmd'/></objects>");
    EXPECT_EQ(scene->EffectCount(), 0);
}

TEST_F(SceneFxLoadersTest, ALaterObjectsElementTakesTheMirrorsOfTheFiguresItReplaces)
{
    // A mirror draws a figure it does not own. The second objects element replaces the figures, so
    // a mirror kept past that point would refer to a freed one.
    LoadWalkScene("<objects><object name='figure' file='figure.kmd'/></objects><particles><mirror object='figure'>" +
                  Vectors({"0,1,10", "0,0,10", "1,0,10", "1,1,10"}) + "</mirror><win_rain size='0.1' density='1'" +
                  " speed='1' dir='0,-1,0'>" + Vectors({"0,1,10", "0,0,10", "1,0,10", "1,1,10"}) +
                  "</win_rain></particles><objects><object name='figure' file='figure.kmd'/></objects>");
    ASSERT_EQ(scene->EffectCount(), 1) << "the rain stays, the mirror of a freed figure goes";
    EXPECT_NE(dynamic_cast<const WinRainEffect*>(scene->EffectAt(0).effect.get()), nullptr);
    // Draws once with what is left, which would touch the old figure had its mirror stayed.
    FrameAfter(0.1);
}

TEST_F(SceneFxLoadersTest, CornersAreTheFirstFourVectorsInOrder)
{
    TiXmlDocument document;
    // The note is skipped, and the empty vector still takes a place, as zeros. The corners are
    // therefore 1,2,3, then zeros, then 4,5,6 and 7,8,9; the fifth vector is left out.
    document.Parse("<mirror><vector xyz='1,2,3'/><note xyz='9,9,9'/><vector/><vector xyz='4,5,6'/>"
                   "<vector xyz='7,8,9'/><vector xyz='5,5,5'/></mirror>");
    Vec3 corners[4];
    ReadCorners(*document.RootElement(), corners);
    ExpectVecNear(corners[0], {1.0f, 2.0f, 3.0f});
    ExpectVecNear(corners[1], {}, 0.0f);
    ExpectVecNear(corners[2], {4.0f, 5.0f, 6.0f});
    ExpectVecNear(corners[3], {7.0f, 8.0f, 9.0f});
}

TEST_F(SceneFxLoadersTest, WarpsComeFromCommonFx)
{
    LoadWalkScene("<commonfx><warp name='Haze'/><other/><warp name='dream' vis='false'/></commonfx>");
    ASSERT_EQ(scene->WarpCount(), 2);
    ASSERT_NE(scene->FindWarp("HAZE"), nullptr);
    EXPECT_EQ(scene->FindWarp("haze")->visible, 1);
    EXPECT_EQ(scene->FindWarp("dream")->visible, 0);
    EXPECT_EQ(scene->FindWarp("dream")->defaultVisible, 0);
    EXPECT_TRUE(scene->FindWarp("dream")->ripple->IsPending()) << "a warp restarts when it is added";
    scene->SetVisibleByName("DREAM", true);
    scene->SetVisibleByName("haze", false);
    EXPECT_EQ(scene->FindWarp("dream")->visible, 1);
    EXPECT_EQ(scene->FindWarp("haze")->visible, 0);
    // The calls above left both warps opposite to their file settings, so this change of node must
    // flip both back.
    scene->JumpToNode("desk", false);
    EXPECT_EQ(scene->FindWarp("dream")->visible, 0) << "a node change gives warps their default visibility";
    EXPECT_EQ(scene->FindWarp("haze")->visible, 1);

    LoadWalkScene("<commonfx><warp name='a'/></commonfx><commonfx><warp name='b'/></commonfx>");
    ASSERT_EQ(scene->WarpCount(), 1) << "a later commonfx replaces the earlier one's warps";
    EXPECT_NE(scene->FindWarp("b"), nullptr);
}

TEST_F(SceneFxLoadersTest, AWarpShownAgainRestartsAndANameFoundEarlierLeavesTheWarps)
{
    LoadWalkScene("<objects><object name='shared' file='figure.kmd' vis='false'/></objects><particles>"
                  "<cloth name='veil'>" + Vectors({"0,0,10", "23,0,10"}) + "</cloth></particles>"
                  "<commonfx><warp name='dream'/><warp name='shared' vis='false'/><warp name='veil' vis='false'/>"
                  "</commonfx>");
    ASSERT_EQ(scene->WarpCount(), 3);
    // A name is looked for among the objects and effects before the warps, and the search ends at
    // the first match. Both warps start hidden, so a value of 1 would show that it went on.
    scene->SetVisibleByName("shared", true);
    scene->SetVisibleByName("veil", true);
    EXPECT_EQ(scene->FindWarp("shared")->visible, 0) << "the object of that name was found first";
    EXPECT_EQ(scene->FindWarp("veil")->visible, 0) << "the effect of that name was found first";

    // Drawing a frame starts the pending warp and clears its pending state, which the checks below
    // need as their starting point.
    FrameAfter(0.1);
    RippleTransition& dream = *scene->FindWarp("dream")->ripple;
    ASSERT_FALSE(dream.IsPending());
    scene->SetVisibleByName("dream", true);
    EXPECT_FALSE(dream.IsPending()) << "showing a visible warp changes nothing";
    scene->SetVisibleByName("dream", false);
    scene->SetVisibleByName("dream", true);
    EXPECT_TRUE(dream.IsPending()) << "a warp shown again ripples from its start";
}

TEST_F(SceneFxLoadersTest, AWarpHiddenByAScriptRestartsWhenANodeChangeShowsItAgain)
{
    LoadWalkScene("<commonfx><warp name='haze'/><warp name='dream' vis='false'/></commonfx>");
    FrameAfter(0.1);
    RippleTransition& haze = *scene->FindWarp("haze")->ripple;
    ASSERT_FALSE(haze.IsPending());
    scene->JumpToNode("desk", false);
    EXPECT_FALSE(haze.IsPending()) << "a warp that stays visible keeps rippling";
    scene->SetVisibleByName("haze", false);
    scene->SetVisibleByName("dream", true);
    // The warp dream became pending when it was shown. This frame starts it, so a pending state
    // after the next node change could come only from that change.
    FrameAfter(0.1);
    RippleTransition& dream = *scene->FindWarp("dream")->ripple;
    ASSERT_FALSE(dream.IsPending());
    // The defaults now swap the two: haze goes from hidden to shown and restarts, dream from shown
    // to hidden.
    scene->JumpToNode("shelf", false);
    EXPECT_TRUE(haze.IsPending()) << "the node change's default visibility shows it again";
    EXPECT_FALSE(dream.IsPending()) << "a warp hidden by the node change is not restarted";
}

TEST_F(SceneFxLoadersTest, AVisibleWarpCapturesAndDrawsOverTheNode)
{
    LoadWalkScene("<commonfx><warp name='haze'/><warp name='off' vis='false'/></commonfx>");
    FrameAfter(0.1);
    EXPECT_TRUE(scene->FindWarp("haze")->ripple->HasCapture());
    EXPECT_FALSE(scene->FindWarp("off")->ripple->HasCapture());
    bool gridDrawn = false;
    for (const DrawRecord& draw : device.Draws()) {
        // One strip of the 16 x 16 warp grid joins two rows of 16 vertices, hence 32.
        gridDrawn = gridDrawn || (draw.vertexFormat == 0x11 && draw.vertexCount == 32);
    }
    EXPECT_TRUE(gridDrawn);
}

}  // namespace
