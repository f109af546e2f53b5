/*
 * Checks a stand node without a page: which hotspot is under the mouse, when a release counts as a
 * click, and how the two cameras are set up. Each test loads a node from text and moves it on with
 * single updates. A click runs the hotspot's action list first and then reports the command, so
 * the journal shows the variable as the action left it.
 */
#include "graphics/Camera.h"
#include "tests/scene/StandNodeFixture.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using namespace stand_test;

// The two hotspots overlap from (150, 120) to (200, 150). Only hotspot 1 has an action, so a click
// on hotspot 2 reports the variable unchanged. The third element covers everything but is not a
// hotspot and must be ignored.
constexpr const char* kHotspots =
    R"(<hotspots><hotspot id="1" min="100,100" max="200,150" cur="talk"/>)"
    R"(<hotspot id="2" min="150,120" max="300,300"/><other id="9" min="0,0" max="799,599"/></hotspots>)"
    R"(<actions><action id="1"><cmd name="set_var" var="a" val="1"/></action></actions>)";

TEST_F(StandNodeTest, TheFirstEnabledHotspotContainingThePointIsHoveredBoundsInclusive)
{
    LoadNode(kHotspots);
    struct Case {
        i32 x;
        i32 y;
        i32 id;  // 0: none
    };
    // At (160, 130) both hotspots match and the earlier one wins. One step past its right edge,
    // (201, 150) falls to hotspot 2, while (201, 119) is just above that one and hits nothing.
    const Case cases[] = {
        {100, 100, 1}, {200, 150, 1}, {201, 150, 2}, {160, 130, 1}, {99, 100, 0},
        {100, 99, 0},  {300, 300, 2}, {301, 300, 0}, {201, 119, 0}, {0, 0, 0},
    };
    for (const Case& c : cases) {
        Frame(c.x, c.y, false);
        const StandHotspot* const hovered = node->Hovered();
        EXPECT_EQ(hovered != nullptr ? hovered->id : 0, c.id) << c.x << "," << c.y;
    }
    ASSERT_EQ(node->HotspotCount(), 2);
}

TEST_F(StandNodeTest, DisabledHotspotsAreSkippedAndStayDisabledOnTheNextVisit)
{
    LoadNode(kHotspots);
    // The arguments are ids and not positions: this turns off the hotspot with id 1, which is
    // first in the list.
    node->DisableHotspots(1, 1);
    // The same node is left and entered again without a new Load, which would build its hotspots
    // afresh.
    node->Leave();
    node->Unload();
    node->Enter();
    Frame(160, 130, false);
    ASSERT_NE(node->Hovered(), nullptr);
    EXPECT_EQ(node->Hovered()->id, 2);
    node->EnableHotspots(0, 5);
    Frame(160, 130, false);
    EXPECT_EQ(node->Hovered()->id, 1);
}

TEST_F(StandNodeTest, AReleaseAnywhereIsAClickOnTheHotspotUnderTheMouse)
{
    LoadNode(kHotspots);
    struct Case {
        i32 pressX;
        i32 pressY;
        i32 releaseX;
        i32 releaseY;
        Journal expected;
    };
    // The second case presses on empty ground and still clicks, so the press point plays no part.
    // The third releases on empty ground and gives nothing.
    const Case cases[] = {
        {110, 110, 110, 110, {"OnCommand(1,0) a=1"}},
        {500, 500, 110, 110, {"OnCommand(1,0) a=1"}},
        {110, 110, 500, 500, {}},
        {110, 110, 250, 250, {"OnCommand(2,0) a=0"}},
    };
    for (const Case& c : cases) {
        LoadNode(kHotspots);
        // The game outlives each node, so a value set by an earlier case would otherwise show up
        // in the next one.
        game.SetVariable("a", 0);
        journal.clear();
        PressAndRelease(c.pressX, c.pressY, c.releaseX, c.releaseY);
        EXPECT_EQ(journal, c.expected) << c.pressX << "," << c.pressY << " to " << c.releaseX << "," << c.releaseY;
    }
}

TEST_F(StandNodeTest, AReleaseIsJudgedWhereTheButtonCameUpNotWhereThePointerMovedSince)
{
    LoadNode(kHotspots);
    Frame(110, 110, true);
    input.SetButton(1, false);
    // The pointer is off every hotspot by the time the node updates, so the click can come only
    // from the position held when the button changed.
    input.MoveTo(500, 500);
    node->Update();
    EXPECT_EQ(journal, (Journal{"OnCommand(1,0) a=1"}));
}

TEST_F(StandNodeTest, AHeldButtonClicksOnlyOnceWhenReleased)
{
    LoadNode(kHotspots);
    Frame(110, 110, true);
    Frame(120, 120, true);
    Frame(130, 130, true);
    EXPECT_TRUE(journal.empty());
    Frame(130, 130, false);
    // A second update with the button up must add nothing, because a click belongs to the change
    // and not to the state.
    Frame(130, 130, false);
    EXPECT_EQ(journal, (Journal{"OnCommand(1,0) a=1"}));
}

TEST_F(StandNodeTest, AClickWhoseListDeletesTheNodeFinishesOnTheLiveNode)
{
    LoadNode(R"(<hotspots><hotspot id="4" min="0,0" max="10,10"/></hotspots>)"
             R"(<actions><action id="4"><cmd name="walk" node="tower"/>)"
             R"(<cmd name="set_var" var="a" val="4"/></action></actions>)");
    // The walk statement queues the node for deletion in the middle of its list. The 4 in the
    // journal shows that the rest of the list and the command still ran.
    PressAndRelease(5, 5, 5, 5);
    EXPECT_EQ(journal, (Journal{"OnCommand(4,0) a=4"}));
    // The pending list now owns the node. Keeping it in the pointer as well would delete it twice.
    node.release();
    SceneNode::DeletePending();
}

f32 Degrees(const f32 radians)
{
    return radians * 180.0f / std::numbers::pi_v<f32>;
}

TEST_F(StandNodeTest, TheFieldOfViewFollowsFovAndHasADefault)
{
    struct Case {
        std::string camera;
        f32 degrees;
    };
    // The result is not proportional to fov: 45 gives 34.65, a factor of 0.77, and 90 gives 73.8,
    // a factor of 0.82. A camera without fov and a node without a camera both get the result for
    // 45.
    const Case cases[] = {
        {R"(<camera fov="45"/>)", 34.65f},
        {R"(<camera fov="90"/>)", 73.8f},
        {R"(<camera pos="1,2,3"/>)", 34.65f},
        {"", 34.65f},
    };
    for (const Case& c : cases) {
        LoadNode(c.camera);
        EXPECT_NEAR(Degrees(node->GetCamera()->Fov()), c.degrees, 1e-3f) << c.camera;
        EXPECT_NEAR(Degrees(node->GetObjectCamera()->Fov()), c.degrees, 1e-3f) << c.camera;
        // Element 5 is the vertical scale of the projection, which a zero or invalid field of view
        // would make infinite or not a number.
        const f32 scaleY = node->GetCamera()->Projection().m[5];
        EXPECT_TRUE(std::isfinite(scaleY) && scaleY > 0.0f) << c.camera;
    }
}

TEST_F(StandNodeTest, TheViewCameraStandsAtPosAndTheObjectCameraAtTheOrigin)
{
    // The rotation is a quaternion for a quarter turn about the y axis.
    LoadNode(R"(<camera fov="60" pos="1,2,3" rot="0,0.7071068,0,0.7071068"/>)");
    const Matrix4& view = node->GetCamera()->World();
    const Matrix4& object = node->GetObjectCamera()->World();
    EXPECT_EQ(node->GetCamera()->Position(), Vec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(node->GetObjectCamera()->Position(), Vec3());
    EXPECT_EQ((Vec3{view.m[12], view.m[13], view.m[14]}), Vec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ((Vec3{object.m[12], object.m[13], object.m[14]}), Vec3());
    // The first twelve elements hold the rotation and must agree, while the position in 12 to 14
    // is where the cameras differ.
    for (int index = 0; index < 12; ++index) {
        EXPECT_FLOAT_EQ(view.m[index], object.m[index]) << index;
    }
    // A quarter turn puts 1 or -1 here and no rotation would leave 0, so this shows that the
    // rotation was really applied to both.
    EXPECT_NEAR(std::fabs(object.m[2]), 1.0f, 1e-5f);
}

}  // namespace
