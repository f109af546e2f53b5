/*
 * Exercises a Scene from the reading of its XML to its first frames: nodes, light sets, sounds,
 * shadow colour, start node, fades and sub-views. The fixture writes a few numbered node files
 * beforehand; a test then writes the scene description, loads it, and reads the outcome from the
 * scene, the game variables and the calls recorded by the device. Files have to be written before
 * the load that reads them. Tests of timed behaviour advance the clock by hand and then run a
 * frame, because the scene acts on elapsed time in Frame.
 */
#include "tests/scene/SceneTestWorld.h"

#include "scene/Callback.h"

#include <gtest/gtest.h>

namespace {

// Counts completion and cancellation apart, so a test can tell a fade that ran to its end from one
// that was replaced or went down with its scene.
class CountingCallback final : public ICallback {
public:
    void Notify(void*) override { ++notified; }
    void Cancel(void*) override { ++cancelled; }

    int notified = 0;
    int cancelled = 0;
};

class SceneLoadTest : public SceneTest {
protected:
    SceneLoadTest()
    {
        // Starts at 0, a number no node file here carries, so any other value shows that a node's
        // function ran and which node it was.
        game.DeclareVariable("runner", 0);
        // Starts at 5 so that the 0 found after entering a node must have been written by the
        // scene.
        game.DeclareVariable("jump_map", 5);
        WriteNode("a.xml", NodeNamedBy(1));
        WriteNode("sub/b.xml", NodeNamedBy(2));
        WriteNode("c.xml", NodeNamedBy(3));
    }

    // Gives an empty string while no node is current, so the name can be compared without first
    // checking the pointer.
    std::string CurrentName() const
    {
        return scene->CurrentNode() != nullptr ? scene->CurrentNode()->Name() : "";
    }
};

TEST_F(SceneLoadTest, NodesComeFromNodeElementsAndTheEntryRunsOnTheFirst)
{
    // The entry list stands before the nodes in the file but still finds the first node, so it has
    // to run after all nodes are read. The remark and the light element between the nodes must not
    // count as nodes. The start node is b, yet the entry list runs on A.
    WriteScene("<entry><cmd name=\"call\" func=\"who\"/></entry>"
               "<nodes><node name=\"A\" file=\"a.xml\" rot=\"90,180,0\"/><!-- a remark --><light/>"
               "<node name=\"b\" file=\"sub\\b.xml\"/><node name=\"c\" file=\"c.xml\"/></nodes><start node=\"b\"/>");
    ASSERT_TRUE(LoadScene());
    ASSERT_EQ(scene->NodeCount(), 3);
    EXPECT_STREQ(scene->NodeAt(0)->Name(), "A");
    // The folder is the scene's own plus the folder part of the file attribute, with the closing
    // backslash kept: sub\b.xml gives ...\scene_01\sub\.
    EXPECT_STREQ(scene->NodeAt(1)->Dir(), "level_00\\scene_01\\sub\\");
    EXPECT_STREQ(scene->NodeAt(2)->Dir(), "level_00\\scene_01\\");
    // Rotations are written in degrees and held in radians: 90 becomes 1.5707963 and 180 becomes
    // 3.1415926.
    EXPECT_NEAR(scene->NodeAt(0)->GetRotation()[0], 1.5707963f, 1e-5f);
    EXPECT_NEAR(scene->NodeAt(0)->GetRotation()[1], 3.1415926f, 1e-5f);
    EXPECT_EQ(scene->NodeAt(1)->Scene(), scene.get());
    EXPECT_EQ(game.Variable("runner"), 1) << "the entry list runs on the first node";
    EXPECT_EQ(scene->CurrentNode(), nullptr) << "before any node is entered";
    EXPECT_TRUE(GameWasCalled("EnableMap(false)"));
    // The node is named "A" in the file, so this lookup also shows that case is ignored.
    EXPECT_EQ(scene->FindNode("a"), scene->NodeAt(0));
    EXPECT_EQ(scene->FindNode("d"), nullptr);
}

TEST_F(SceneLoadTest, NodeFilesThatGiveNoNodeAreSkipped)
{
    // Each file fails for its own reason: this one has a type that makes no node, and the next one
    // ends inside its tag.
    WriteNode("odd.xml", "<node type=\"movie\"/>");
    WriteNode("broken.xml", "<node type=\"stand\"");
    // This file exists and is well formed, so only the ".." in its path can be the reason that it
    // gives no node.
    data.Write("level_00/outside.xml", NodeNamedBy(9));
    WriteScene("<nodes><node name=\"gone\" file=\"missing.xml\"/><node name=\"odd\" file=\"odd.xml\"/>"
               "<node name=\"broken\" file=\"broken.xml\"/><node name=\"out\" file=\"..\\outside.xml\"/>"
               "<node name=\"nameless\"/><node name=\"c\" file=\"c.xml\"/></nodes>"
               "<entry><cmd name=\"call\" func=\"who\"/></entry>");
    ASSERT_TRUE(LoadScene());
    ASSERT_EQ(scene->NodeCount(), 1);
    EXPECT_STREQ(scene->NodeAt(0)->Name(), "c");
    // The value 3 comes from c.xml: the entry list runs on the first node that loaded, not on the
    // first one listed.
    EXPECT_EQ(game.Variable("runner"), 3);
}

TEST_F(SceneLoadTest, LightSetsAreReadSetZeroIsAppliedAndScriptsSwitchSets)
{
    // The second element has no set number and so becomes set 0, the one in force after loading,
    // although set 1 comes first in the file. Set 5 is present too, so the later request for it is
    // not ignored merely for want of an element.
    WriteScene("<nodes><node name=\"c\" file=\"c.xml\"/></nodes>"
               "<lights set=\"1\" ambient=\"0,0,1\"><point pos=\"1,2,3\"/><point/></lights>"
               "<lights ambient=\"1,0,0\"><dir lnorm=\"0,-1,0\"/></lights>"
               "<lights set=\"5\"><dir lnorm=\"0,-1,0\"/></lights>");
    ASSERT_TRUE(LoadScene());
    ASSERT_EQ(scene->GetLightSet(), scene->LightSetAt(0));
    // An ambient part of 1 becomes 255; for "1,0,0" that is the first argument, red.
    EXPECT_EQ(device.State(RenderState::Ambient), PackArgb(255, 0, 0, 0));
    ASSERT_EQ(device.LightCalls().size(), 1u);
    EXPECT_EQ(device.LightCalls()[0].light->type, static_cast<u32>(kLightDirectional));
    device.ClearLightCalls();
    scene->SetLightSet(1);
    // One call switches off the single directional light of set 0 and two switch on the point
    // lights of set 1, which makes three.
    ASSERT_EQ(device.LightCalls().size(), 3u);
    EXPECT_FALSE(device.LightCalls()[0].light.has_value()) << "the old set is switched off first";
    EXPECT_EQ(device.LightCalls()[2].index, 1u);
    EXPECT_EQ(device.LightCalls()[1].light->position, Vec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(device.State(RenderState::Ambient), PackArgb(0, 0, 255, 0));
    device.ClearLightCalls();
    // Asking for the current set again, for 5 or for -1 must send nothing to the device and leave
    // set 1 in force.
    scene->SetLightSet(1);
    scene->SetLightSet(5);
    scene->SetLightSet(-1);
    EXPECT_TRUE(device.LightCalls().empty());
    EXPECT_EQ(scene->GetLightSet(), scene->LightSetAt(1));
    scene.reset();
    EXPECT_EQ(device.LightCalls().size(), 3u) << "a freed scene switches its lights off";
}

TEST_F(SceneLoadTest, AMissingOrBrokenSceneFileLoadsNothing)
{
    // No scene file has been written yet, so this is the missing case; the unclosed nodes element
    // below is the broken one.
    scene = std::make_unique<Scene>(&game);
    EXPECT_FALSE(scene->Load("level_00\\scene_01"));
    WriteScene("<nodes>");
    EXPECT_FALSE(LoadScene());
    EXPECT_EQ(scene->NodeCount(), 0);
    // A successful load makes this call, so its absence shows that a failed load stops before
    // touching the game's map.
    EXPECT_FALSE(GameWasCalled("EnableMap(false)"));
}

TEST_F(SceneLoadTest, TheFirstAmbientOfAnIdIsKeptAndIdsAreRangeChecked)
{
    // Covers a repeated id, an element without an id, which counts as 0, and ids on both sides of
    // the accepted range.
    WriteScene("<sounds><ambient id=\"3\" file=\"rain.mp3\"/><ambient id=\"3\" file=\"wind.mp3\"/>"
               "<ambient file=\"zero.mp3\"/><ambient id=\"15\" file=\"far.mp3\"/><ambient id=\"-1\" file=\"neg.mp3\"/>"
               "<music file=\"theme.mp3\" delay=\"10\"/><step id=\"99\" time=\"4\"/></sounds>");
    ASSERT_TRUE(LoadScene());
    EXPECT_STREQ(scene->AmbientFile(3), "rain.mp3");
    EXPECT_STREQ(scene->AmbientFile(0), "zero.mp3");
    EXPECT_EQ(scene->AmbientFile(14), nullptr);
    EXPECT_EQ(scene->AmbientFile(15), nullptr);
    EXPECT_EQ(scene->AmbientFile(-1), nullptr);
    // The delay is kept even though the music file itself cannot be opened.
    EXPECT_EQ(scene->MusicDelay(), 10);
    EXPECT_EQ(scene->Music(), nullptr) << "a sound that cannot be opened leaves its slot empty";
    EXPECT_FLOAT_EQ(scene->CrossFadeTime(), 1.5f) << "an out-of-range step is ignored, its time too";
    // Reading ambient elements does not select one of them; the current id stays -1.
    EXPECT_EQ(scene->AmbientId(), -1);
}

// The steps are raw XML placed inside the sounds element, and the seconds are the cross-fade time
// expected after loading.
struct CrossFadeCase {
    const char* steps;
    f32 seconds;
};

class SceneCrossFadeTest : public SceneLoadTest, public testing::WithParamInterface<CrossFadeCase> {};

TEST_P(SceneCrossFadeTest, TheLastStepElementSetsTheCrossFade)
{
    WriteScene(std::string("<sounds>") + GetParam().steps + "</sounds>");
    ASSERT_TRUE(LoadScene());
    EXPECT_FLOAT_EQ(scene->CrossFadeTime(), GetParam().seconds);
}

// With no step the time is 1.5. Otherwise the last step decides: 2 followed by 0.5 gives 0.5, and
// a last step without a time gives 1.5 again instead of keeping the earlier 2.
INSTANTIATE_TEST_SUITE_P(Cases, SceneCrossFadeTest, testing::Values(
    CrossFadeCase{"", 1.5f},
    CrossFadeCase{"<step id=\"0\" file=\"s.mp3\" time=\"2\"/><step id=\"1\" file=\"t.mp3\" time=\"0.5\"/>", 0.5f},
    CrossFadeCase{"<step id=\"0\" file=\"s.mp3\" time=\"2\"/><step id=\"1\" file=\"t.mp3\"/>", 1.5f}));

TEST_F(SceneLoadTest, TheShadowColourIsReadInBytes)
{
    WriteScene("<shadow color=\"255,128,0\"/>");
    ASSERT_TRUE(LoadScene());
    EXPECT_FLOAT_EQ(scene->ShadowColor()[0], 1.0f);
    // Each byte is divided by 255, so 128 becomes 0.50196. The file gives no fourth part, and it
    // reads as 1.
    EXPECT_NEAR(scene->ShadowColor()[1], 0.50196f, 1e-5f);
    EXPECT_FLOAT_EQ(scene->ShadowColor()[2], 0.0f);
    EXPECT_FLOAT_EQ(scene->ShadowColor()[3], 1.0f);

    // Without a colour attribute the green part is 1 after the reload, so the 0.50196 of the
    // previous load does not carry over.
    WriteScene("<shadow/>");
    ASSERT_TRUE(LoadScene());
    EXPECT_FLOAT_EQ(scene->ShadowColor()[1], 1.0f);
}

TEST_F(SceneLoadTest, EnterFallsBackToTheStartNode)
{
    // The start node is written "B" while the node is "b", so the start name is matched ignoring
    // case as well.
    WriteScene("<nodes><node name=\"a\" file=\"a.xml\"/><node name=\"b\" file=\"sub\\b.xml\"/></nodes>"
               "<start node=\"B\"/>");
    ASSERT_TRUE(LoadScene());
    EXPECT_TRUE(scene->Enter(nullptr));
    EXPECT_EQ(CurrentName(), "b");
    EXPECT_EQ(game.Variable("jump_map"), 0);
    EXPECT_TRUE(GameWasCalled("OnNodeEntered(b)"));
    EXPECT_TRUE(scene->Enter("A"));
    EXPECT_EQ(CurrentName(), "a");
    // A null, unknown or empty name leads to the start node; here the scene leaves a for b.
    EXPECT_TRUE(scene->Enter("nowhere"));
    EXPECT_EQ(CurrentName(), "b");
    EXPECT_TRUE(scene->Enter(""));
    EXPECT_EQ(CurrentName(), "b");

    WriteScene("<nodes><node name=\"a\" file=\"a.xml\"/></nodes><start node=\"missing\"/>");
    ASSERT_TRUE(LoadScene());
    // When neither the requested name nor the start name exists, entering fails and no node
    // becomes current.
    EXPECT_FALSE(scene->Enter("nowhere"));
    EXPECT_EQ(scene->CurrentNode(), nullptr);
    // A frame without a current node has to be harmless; there is nothing to check except that it
    // returns.
    scene->Frame();
}

TEST_F(SceneLoadTest, TheCaptureTextureShrinksThenDropsItsFlag)
{
    WriteScene("");
    ASSERT_TRUE(LoadScene());
    EXPECT_EQ(scene->CaptureSize(), 512);
    // From here texture creation fails. The load must still succeed, with the size halved from 512
    // to 256.
    device.FailTextureCreation(true);
    ASSERT_TRUE(LoadScene());
    EXPECT_EQ(scene->CaptureSize(), 256);
}

TEST_F(SceneLoadTest, AScriptedFadeTellsItsCallbackOnceAndADeletedSceneCancelsIt)
{
    WriteScene("<nodes><node name=\"a\" file=\"a.xml\"/></nodes><start node=\"a\"/>");
    ASSERT_TRUE(LoadScene());
    ASSERT_TRUE(scene->Enter(nullptr));
    CountingCallback callback;
    scene->StartFade(false, &callback, nullptr, false, 2.0f);
    EXPECT_TRUE(scene->IsInputLocked());
    // Half of the 2 seconds have passed, so the callback must not have been told yet.
    clock.Advance(1.0);
    scene->Frame();
    EXPECT_EQ(callback.notified, 0);
    // This brings the total to 2.1 seconds, past the end. The second frame afterwards shows that
    // the finished fade does not tell its callback again.
    clock.Advance(1.1);
    scene->Frame();
    scene->Frame();
    EXPECT_EQ(callback.notified, 1);
    EXPECT_FALSE(scene->IsInputLocked());

    scene->StartFade(true, &callback, nullptr, false, 2.0f);
    scene->StartFade(true, &callback, nullptr, false, 2.0f);
    EXPECT_EQ(callback.cancelled, 1) << "a replaced fade gives back its callback";
    // The scene still holds the address of the callback on this stack, so it is destroyed while
    // the callback is alive. Its running fade gives the second cancellation.
    scene.reset();
    EXPECT_EQ(callback.cancelled, 2);
    EXPECT_EQ(callback.notified, 1);
}

TEST_F(SceneLoadTest, TheSceneFadeEndsBlackAfterOneSecond)
{
    WriteScene("<nodes><node name=\"a\" file=\"a.xml\"/></nodes><start node=\"a\"/>");
    ASSERT_TRUE(LoadScene());
    ASSERT_TRUE(scene->Enter(nullptr));
    scene->StartSceneFade(false);
    EXPECT_TRUE(scene->IsFadingOut());
    clock.Advance(0.5);
    scene->Frame();
    EXPECT_FALSE(scene->FadeOutDone());
    // The fade has now run 1.1 seconds, just over its full length of one second.
    clock.Advance(0.6);
    // Earlier draws are dropped so that the last draw below belongs to the frame that finished the
    // fade.
    device.ClearDraws();
    scene->Frame();
    EXPECT_TRUE(scene->FadeOutDone());
    EXPECT_FALSE(scene->IsFadingOut());
    ASSERT_FALSE(device.Draws().empty());
    // Must match the layout of the drawn vertices byte for byte, three floats and then a 32-bit
    // colour, because the recorded data is read back as this type.
    struct FadeVertex {
        f32 x, y, z;
        u32 colour;
    };
    const std::vector<FadeVertex> quad = device.Draws().back().VerticesAs<FadeVertex>();
    ASSERT_EQ(quad.size(), 4u);
    // The top byte of the colour is its alpha; 255 means the quad covers the picture completely.
    EXPECT_EQ(quad[0].colour >> 24, 255u);
}

TEST_F(SceneLoadTest, ASubViewComesFromTheLevelsSharedFolder)
{
    // Sub-views are looked up by name in Scene_xx beside the scene's own folder, with .xml added
    // to the name.
    data.Write("level_00/Scene_xx/star.xml", NodeNamedBy(7));
    data.Write("level_00/Scene_xx/moon.xml", NodeNamedBy(8));
    WriteScene("<nodes><node name=\"a\" file=\"a.xml\"/></nodes><start node=\"a\"/>");
    ASSERT_TRUE(LoadScene());
    ASSERT_TRUE(scene->Enter(nullptr));
    ASSERT_TRUE(scene->OpenSubView("star"));
    EXPECT_EQ(scene->CurrentNode(), scene->SubView());
    EXPECT_EQ(CurrentName(), "star");
    EXPECT_STREQ(scene->BackNodeName(), "a");
    EXPECT_FALSE(scene->OpenSubView("moon")) << "a sub-view is not opened over the sub-view";
    EXPECT_FALSE(scene->OpenSubView("..\\..\\escape"));
    // Jumping to a node leaves the sub-view, which is what allows the next one to be opened.
    scene->JumpToNode("a", false);
    EXPECT_EQ(CurrentName(), "a");
    ASSERT_TRUE(scene->OpenSubView("moon"));
    EXPECT_EQ(CurrentName(), "moon");
    EXPECT_STREQ(scene->SubView()->Name(), "moon");
    SceneNode::DeletePending();
}

}  // namespace
