/*
 * Follows a walk from node to node through its stages: an optional turn toward the clicked
 * hotspot, the target's entry, a cross-fade, and finally the old node's leaving and unloading.
 * Jumps and sub views take shorter paths and are checked for what they leave out. The tests step
 * the fake clock frame by frame and read node rotations, the game's recorded calls and the cursor
 * state. The sound tests use the same steps to check footsteps, volume ramps and the mixed output.
 */
#include "audio/Sound.h"
#include "audio/SoundManager.h"
#include "compat/dsound/DSoundTest.h"
#include "tests/scene/SceneSoundFixture.h"
#include "tests/scene/WalkFixture.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

TEST_F(WalkTest, AClickTurnsAQuarterTurnInTwoSecondsThenCrossFades)
{
    LoadWalkScene();
    // The click runs the hotspot's walk command at once, so the target and the back node are set
    // before a frame has passed.
    Node("hall")->ClickHotspot(1);
    EXPECT_EQ(scene->WalkTarget(), Node("yard"));
    EXPECT_STREQ(scene->BackNodeName(), "hall");
    EXPECT_TRUE(Called("OnGoToNode()"));

    FrameAfter(0.0);
    EXPECT_FALSE(cursors.IsInputEnabled()) << "the cursor is hidden while the view turns";
    FrameAfter(1.0);
    EXPECT_NEAR(Yaw("hall"), 45.0f * kDegree, 1e-3f);
    // The turn runs at an even speed: 90 degrees * 1.99 / 2 = 89.55 degrees.
    FrameAfter(0.99);
    EXPECT_NEAR(Yaw("hall"), 89.55f * kDegree, 1e-3f);
    EXPECT_FALSE(Called("SetVariable(yard_entered,1)")) << "still turning after 1.99 s";

    // At 2.01 s the turn ends and the target enters at the start of the cross-fade. The old node
    // stays current and is left only when the fade is over.
    FrameAfter(0.02);
    EXPECT_TRUE(Called("SetVariable(yard_entered,1)"));
    EXPECT_NEAR(Yaw("hall"), 90.0f * kDegree, 1e-5f);
    EXPECT_NEAR(Yaw("yard"), 90.0f * kDegree, 1e-5f) << "the target takes the old view's rotation";
    EXPECT_EQ(scene->CurrentNode(), Node("hall"));

    FrameAfter(1.5);
    EXPECT_EQ(scene->CurrentNode(), Node("hall")) << "the cross-fade lasts the step time";
    // Exactly 1.5 s still belongs to the fade; the walk completes on the first frame beyond it.
    FrameAfter(0.01);
    EXPECT_EQ(scene->CurrentNode(), Node("yard"));
    EXPECT_EQ(scene->WalkTarget(), nullptr);
    EXPECT_TRUE(Called("SetVariable(hall_left,1)"));
    EXPECT_TRUE(cursors.IsInputEnabled());
    EXPECT_EQ(Node("hall")->GetPanorama()->LayerCount(), 0) << "the old node is unloaded";
}

TEST_F(WalkTest, AZeroLengthTurnEndsAtOnceAndTheWalkGoesOn)
{
    LoadWalkScene();
    // Hotspot 2 lies straight ahead, so both the angle and the duration of the turn are zero. The
    // finite checks catch a progress worked out as zero divided by zero.
    Node("hall")->ClickHotspot(2);
    FrameAfter(0.0);
    EXPECT_TRUE(Called("SetVariable(yard_entered,1)")) << "turn, enter and first cross-fade frame in one frame";
    EXPECT_TRUE(std::isfinite(Yaw("hall")));
    EXPECT_TRUE(std::isfinite(Pitch("hall")));
    EXPECT_FLOAT_EQ(Yaw("yard"), 0.0f);
}

TEST_F(WalkTest, AStepTimeOfZeroEndsTheCrossFadeAtOnce)
{
    // The nodes name step 0, and its time sets the length of the cross-fade; zero must finish the
    // walk in the same frame.
    LoadWalkScene("<sounds><step id=\"0\" file=\"none.mp3\" time=\"0\"/></sounds>");
    ASSERT_TRUE(scene->GoToNode("yard"));
    FrameAfter(0.0);
    EXPECT_EQ(scene->CurrentNode(), Node("yard"));
    EXPECT_TRUE(Called("SetVariable(hall_left,1)"));
}

TEST_F(WalkTest, AWalkWithoutAHoveredHotspotDoesNotTurnAndRearmsTheTurn)
{
    LoadWalkScene();
    // Switches the turn off for the coming walk only. After the way back to the hall, the same
    // click turns the view again, reaching 45 degrees after one second.
    scene->SetAutoTurn(false);
    Node("hall")->ClickHotspot(1);
    FrameAfter(0.0);
    EXPECT_TRUE(Called("SetVariable(yard_entered,1)")) << "no turn: the target enters at once";
    EXPECT_FLOAT_EQ(Yaw("hall"), 0.0f);
    FrameAfter(1.6);
    ASSERT_EQ(scene->CurrentNode(), Node("yard"));
    ASSERT_TRUE(scene->GoToNode("hall"));
    FrameAfter(0.0);
    FrameAfter(1.6);
    ASSERT_EQ(scene->CurrentNode(), Node("hall"));
    Node("hall")->ClickHotspot(1);
    FrameAfter(0.0);
    FrameAfter(1.0);
    EXPECT_NEAR(Yaw("hall"), 45.0f * kDegree, 1e-3f) << "the next walk turns again";
}

TEST_F(WalkTest, AWalkOrJumpToTheCurrentNodeDoesNothing)
{
    LoadWalkScene();
    // "desk" serves as a marker: a walk that really started would overwrite it with "hall". The
    // upper-case name below also shows that the comparison with the current node ignores case.
    scene->SetBackNode("desk");
    EXPECT_TRUE(scene->GoToNode("HALL"));
    EXPECT_EQ(scene->WalkTarget(), nullptr);
    scene->JumpToNode("hall", false);
    FrameAfter(0.1);
    EXPECT_EQ(scene->CurrentNode(), Node("hall"));
    // Unloading the old node after a jump to itself would empty the very panorama on screen.
    EXPECT_GT(Node("hall")->GetPanorama()->LayerCount(), 0) << "the node stays loaded";
    EXPECT_FALSE(Called("SetVariable(hall_left,1)"));
    EXPECT_STREQ(scene->BackNodeName(), "desk");
}

TEST_F(WalkTest, MissingNodesFailCleanly)
{
    LoadWalkScene();
    EXPECT_FALSE(scene->GoToNode("cellar"));
    EXPECT_EQ(scene->WalkTarget(), nullptr);
    scene->JumpToNode("cellar", true);
    EXPECT_EQ(scene->CurrentNode(), Node("hall"));
    EXPECT_FALSE(scene->OpenSubView("cellar"));
    // A name that climbs out of the shared folder is refused like a missing one, although it ends
    // in the name of an existing node.
    EXPECT_FALSE(scene->OpenSubView("..\\..\\scene_01\\hall"));
    EXPECT_EQ(scene->CurrentNode(), Node("hall"));
    FrameAfter(0.1);
    EXPECT_EQ(scene->CurrentNode(), Node("hall"));
}

TEST_F(WalkTest, AJumpEntersAtOnceAndUnloadsWithoutLeaving)
{
    LoadWalkScene();
    // Element 0 is the pitch and element 1 the yaw, so 0.2 is what the yard must show after the
    // jump.
    Node("hall")->SetRotation(std::array<float, 3>{0.1f, 0.2f, 0.0f}.data());
    scene->JumpToNode("yard", true);
    EXPECT_EQ(scene->CurrentNode(), Node("yard"));
    EXPECT_FLOAT_EQ(Yaw("yard"), 0.2f);
    // The game is told through this call, while the hall's own leave commands do not run even
    // though the hall is unloaded.
    EXPECT_TRUE(Called("OnSpecialNodeLeft()"));
    EXPECT_FALSE(Called("SetVariable(hall_left,1)"));
    EXPECT_EQ(Node("hall")->GetPanorama()->LayerCount(), 0);
}

TEST_F(WalkTest, ASubViewOpensFromTheLevelsSharedFolderAndStepsBack)
{
    // Sub views are looked up in a folder shared by the level's scenes, not in the node list, so
    // this file appears nowhere in the scene's XML.
    data.Write("level_00/Scene_xx/closeup.xml", StandNodeFile("closeup"));
    LoadWalkScene();
    ASSERT_TRUE(scene->OpenSubView("closeup"));
    ASSERT_EQ(scene->CurrentNode(), scene->SubView());
    EXPECT_STREQ(scene->BackNodeName(), "hall");
    EXPECT_TRUE(Called("CloseInventory()"));
    EXPECT_GT(Node("hall")->GetPanorama()->LayerCount(), 0) << "the old node is neither left nor unloaded";
    // The hall kept its panorama while the sub view was open, so stepping back finds it still
    // loaded.
    scene->StepBack();
    EXPECT_EQ(scene->CurrentNode(), Node("hall"));
}

TEST_F(WalkTest, AWalkToANodeThatDoesNotEnterIsAbandoned)
{
    // The node file itself can be read, but its panorama is missing, so the failure comes only
    // when the turn is over and the yard tries to enter.
    WriteNode("yard.xml", "<node type=\"pano\"><panorama file=\"missing.kpn\"/></node>");
    LoadWalkScene();
    Node("hall")->ClickHotspot(1);
    FrameAfter(0.0);
    // 2.1 s is past the turn. The failed entry must clear the target and give back the cursor,
    // otherwise the player would be stuck in the hall without input.
    FrameAfter(2.1);
    EXPECT_EQ(scene->WalkTarget(), nullptr);
    EXPECT_EQ(scene->CurrentNode(), Node("hall"));
    EXPECT_TRUE(cursors.IsInputEnabled()) << "the cursor hidden for the turn shows again";
    EXPECT_FALSE(Called("SetVariable(hall_left,1)"));
    FrameAfter(0.1);
    EXPECT_EQ(scene->CurrentNode(), Node("hall"));
}

TEST_F(WalkTest, AWalkAskedForDuringACrossFadeEndsTheRunningOneFirst)
{
    LoadWalkScene();
    ASSERT_TRUE(scene->GoToNode("yard"));
    FrameAfter(0.0);
    FrameAfter(0.5);
    // Comes 0.5 s into a 1.5 s fade. The call itself completes the first walk before starting the
    // second, so the hall is left, the yard becomes current and the back node is the yard, all
    // without another frame.
    ASSERT_TRUE(scene->GoToNode("desk"));
    EXPECT_EQ(scene->CurrentNode(), Node("yard"));
    EXPECT_TRUE(Called("SetVariable(hall_left,1)"));
    EXPECT_STREQ(scene->BackNodeName(), "yard");
    FrameAfter(0.0);
    FrameAfter(1.6);
    EXPECT_EQ(scene->CurrentNode(), Node("desk"));
    EXPECT_TRUE(Called("SetVariable(yard_left,1)"));
}

TEST_F(WalkTest, ASubViewThatDoesNotEnterReportsTheFailureAndChangesNothing)
{
    data.Write("level_00/Scene_xx/broken.xml", "<node type=\"pano\"><panorama file=\"missing.kpn\"/></node>");
    LoadWalkScene();
    scene->SetBackNode("desk");
    EXPECT_FALSE(scene->OpenSubView("broken"));
    EXPECT_EQ(scene->CurrentNode(), Node("hall"));
    EXPECT_STREQ(scene->BackNodeName(), "desk");
    // The old node counts as left only once the sub view has entered, so a failed opening sends no
    // such call.
    EXPECT_FALSE(Called("OnSpecialNodeLeft()"));
}

TEST_F(SceneSoundTest, AOneSecondStepInAOneAndAHalfSecondCrossFadeStartsHalfASecondIn)
{
    LoadSceneWithFootstep();
    ASSERT_NEAR(StepSeconds(), 1.0f, 0.07f) << "a second of tone and the encoder's padding";
    // The step is timed to end together with the cross-fade. A length of 1.05 s, for example,
    // starts it at 0.45 s. Using the measured length keeps the encoder's padding out of the
    // result, and the checks lie 0.02 s on either side of the start.
    const double startsAt = 1.5 - StepSeconds();
    ASSERT_TRUE(scene->GoToNode("yard"));
    FrameAfter(0.0);
    EXPECT_FALSE(StepPlays());
    FrameAfter(startsAt - 0.02);
    EXPECT_FALSE(StepPlays());
    FrameAfter(0.04);
    EXPECT_TRUE(StepPlays());
}

TEST_F(SceneSoundTest, AWalkBetweenTwoStandNodesPlaysNoStep)
{
    LoadSceneWithFootstep();
    // Jumps to a stand node first, because the scene is entered at a panorama and the rule
    // concerns walks with stand nodes at both ends.
    scene->JumpToNode("desk", false);
    ASSERT_TRUE(scene->GoToNode("shelf"));
    // Twenty frames of 0.1 s cover 2 s, more than the whole 1.5 s cross-fade, so a step at any
    // point of the walk would be noticed.
    for (int frame = 0; frame < 20; ++frame) {
        FrameAfter(0.1);
        EXPECT_FALSE(StepPlays()) << "frame " << frame;
    }
    EXPECT_EQ(scene->CurrentNode(), Node("shelf"));
}

TEST_F(SceneSoundTest, AWalkFromAPanoramaToAStandNodePlaysTheStandNodesStep)
{
    LoadSceneWithFootstep();
    ASSERT_TRUE(scene->GoToNode("desk"));
    FrameAfter(0.0);
    // A step of about one second starts near 0.5 s, and at 0.57 s even if it is as short as 0.93
    // s, so it is playing by now.
    FrameAfter(0.6);
    EXPECT_TRUE(StepPlays());
}

TEST_F(SceneSoundTest, ASoundFadeTakesTheMusicToSilenceAndTheAmbientToHalfOverOneAndAHalfSeconds)
{
    LoadSceneWithFootstep("<music file=\"step.mp3\"/><ambient id=\"0\" file=\"step.mp3\"/>");
    ASSERT_NE(scene->Music(), nullptr);
    ASSERT_NE(scene->Ambient(), nullptr);
    const float music = static_cast<float>(g_soundManager->GetCategoryVolume(kSoundMusic));
    const float noise = static_cast<float>(g_soundManager->GetCategoryVolume(kSoundNoise));
    scene->FadeOutSounds();
    // Half of the 1.5 s ramp: the music is halfway to silence, while the ambient, heading for half
    // volume, has lost a quarter.
    FrameAfter(0.75);
    EXPECT_NEAR(scene->Music()->volume, music * 0.5f, 1.0f);
    EXPECT_NEAR(scene->Ambient()->volume, noise * 0.75f, 1.0f);
    FrameAfter(0.8);
    EXPECT_EQ(scene->Music()->volume, 0);
    EXPECT_NEAR(scene->Ambient()->volume, noise * 0.5f, 1.0f);
    scene->FadeInSounds();
    // 1.6 s is beyond the ramp, so both are back at their category volumes and not at the lowered
    // ones.
    FrameAfter(1.6);
    EXPECT_NEAR(scene->Music()->volume, music, 1.0f);
    EXPECT_NEAR(scene->Ambient()->volume, noise, 1.0f);
}

TEST_F(SceneSoundTest, PausingTheMusicFadesOnlyTheMusic)
{
    LoadSceneWithFootstep("<music file=\"step.mp3\"/><ambient id=\"0\" file=\"step.mp3\"/>");
    const i32 ambient = scene->Ambient()->volume;
    scene->PauseMusic();
    FrameAfter(1.6);
    EXPECT_EQ(scene->Music()->volume, 0);
    // Compared with the volume read before the pause, so even a one-step change in the ambient
    // fails.
    EXPECT_EQ(scene->Ambient()->volume, ambient);
    scene->ResumeMusic();
    FrameAfter(0.75);
    EXPECT_NEAR(scene->Music()->volume, static_cast<float>(g_soundManager->GetCategoryVolume(kSoundMusic)) * 0.5f, 1.0f);
}

TEST_F(SceneSoundTest, AWalkCrossFadesTheAmbientsOfTheTwoNodes)
{
    // Gives the yard an ambient of its own; if both nodes used the same one, there would be
    // nothing to cross-fade.
    WriteNode("yard.xml", PanoNodeFile("yard", "<ambient id=\"1\"/>"));
    LoadSceneWithFootstep("<ambient id=\"0\" file=\"step.mp3\"/><ambient id=\"1\" file=\"step.mp3\"/>");
    SoundSlot* const hallAmbient = scene->Ambient();
    ASSERT_NE(hallAmbient, nullptr);
    const float noise = static_cast<float>(g_soundManager->GetCategoryVolume(kSoundNoise));
    ASSERT_TRUE(scene->GoToNode("yard"));
    FrameAfter(0.0);
    SoundSlot* const yardAmbient = scene->Ambient();
    ASSERT_NE(yardAmbient, hallAmbient);
    EXPECT_EQ(scene->AmbientId(), 1);
    // The new ambient is already the current one but starts silent, so the change cannot be heard
    // as a jump.
    EXPECT_EQ(yardAmbient->volume, 0);
    // 0.375 s is half of the first 0.75 s, in which the new ambient rises while the old one holds
    // its full volume.
    FrameAfter(0.375);
    EXPECT_NEAR(yardAmbient->volume, noise * 0.5f, 1.0f) << "the new ambient rises in the first half";
    EXPECT_NEAR(hallAmbient->volume, noise, 1.0f);
    // At 1.125 s the old ambient is 0.375 s into its 0.75 s fall, which leaves it at half.
    FrameAfter(0.75);
    EXPECT_NEAR(hallAmbient->volume, noise * 0.5f, 1.0f) << "the old one falls in the second half";
    FrameAfter(0.5);
    EXPECT_EQ(scene->CurrentNode(), Node("yard"));
    EXPECT_NEAR(scene->Ambient()->volume, noise, 1.0f);
}

// The loudest sample the offline mixer gives over more than a second, after a short render that
// lets a volume just set take hold.
int PeakOfTheNextSecond()
{
    // 4096 frames of two 16-bit channels, interleaved.
    std::vector<std::int16_t> out(4096 * 2);
    // The samples of this render are overwritten before the peak is measured.
    RenderDirectSoundOffline(out.data(), 4096);
    int peak = 0;
    // 16 renders of 4096 frames make 65536 frames, more than a second at 44.1 or 48 kHz.
    for (int chunk = 0; chunk < 16; ++chunk) {
        RenderDirectSoundOffline(out.data(), 4096);
        for (const std::int16_t sample : out) {
            // Widened to int first, because the magnitude of -32768 does not fit into 16 bits.
            peak = std::max(peak, std::abs(static_cast<int>(sample)));
        }
    }
    return peak;
}

// A scripted fade darkens the screen alone, unless it is told to fade the sounds too: then they are
// heard lower as it darkens.
TEST_F(SceneSoundTest, AScriptedFadeLowersTheSoundsOnlyWhenItFadesTheSound)
{
    LoadSceneWithFootstep();
    SoundSlot* const step = scene->StepSound(0);
    step->sound->Play(true);
    FrameAfter(0.0);
    const int full = PeakOfTheNextSecond();
    // Without an audible level here, the equal peaks expected below would also hold for silence.
    ASSERT_GT(full, 1000);
    scene->StartFade(false, nullptr, nullptr, false, 1.0f);
    for (int frame = 0; frame < 4; ++frame) {
        FrameAfter(0.25);
        // Rendering does not move the fake clock, so the fade stands still while its loudness is
        // measured.
        EXPECT_EQ(PeakOfTheNextSecond(), full) << "a fade without sound, frame " << frame;
    }
    // Brings the screen back over a full second, so that the next fade also starts from a lit
    // picture.
    scene->StartFade(true, nullptr, nullptr, false, 1.0f);
    FrameAfter(1.0);
    scene->StartFade(false, nullptr, nullptr, true, 1.0f);
    FrameAfter(0.5);
    // Halfway through the fade the peak need only be below three quarters of full, which proves
    // the drop without fixing an exact volume curve.
    EXPECT_LT(PeakOfTheNextSecond(), full * 3 / 4) << "a fade with its sound, halfway";
}

}  // namespace
