// A play waits out a reader held as a stalled disk or a loaded machine holds it: the decode thread of
// the bell's movie on the gatehouse wall, and the reader of a talk's topic movie. Each is held
// until the step that waits on it has had all of its frames and more; the step then completes,
// since frames count against it only while no worker's start is awaited. Every step leaves a
// picture under artifacts/e2e/.

#include "scene/MovieEffect.h"
#include "tests/app/EndToEndScript.h"
#include "tests/support/ReadHold.h"

#include <functional>
#include <string>

namespace {

using namespace e2e;

// The frames each step may take from the waiting step on: more than what follows the reader's
// release needs, few enough to keep the hold short.
constexpr i32 kWaitingStepFrames = 250;
// The frames the waiting step is shown past its allowance before the reader goes on.
constexpr i32 kFramesPastTheAllowance = 50;

constexpr const char* kWaitingStep = "wait_for_the_held_reader";

// The guard at the far end, and the first menu of his talk: three topics, the bell's second, and
// "Quit...".
constexpr i32 kTalkHotspot = 6;
constexpr i32 kGuardsFirstLines = 4;
constexpr i32 kBellTopicRow = 1;

bool BellMovieShown()
{
    Scene* const scene = TheGame()->CurrentScene();
    SceneEffectEntry* const entry = scene != nullptr ? scene->FindEffect("bell_movie") : nullptr;
    const auto* const movie = entry != nullptr ? dynamic_cast<const MovieEffect*>(entry->effect.get()) : nullptr;
    return movie != nullptr && movie->Frame() != nullptr;
}

// The talk's choice list holds that many lines and has slid in.
bool InDialogueWithChoices(const i32 lineCount)
{
    return CurrentNodeName() == "dialogue" && ChoicesShown(lineCount);
}

struct HeldReader {
    const char* run;
    // A part of the disk path of the file whose readers are held.
    const char* diskPathPart;
    // The steps up to the waiting step, and what that step waits for.
    std::function<void(Playthrough& play)> addRoute;
    std::function<Playthrough::Tick(Playthrough& play)> wait;
};

class EndToEndHeldReaderGlTest : public EndToEndMoviePacedGlTest, public testing::WithParamInterface<HeldReader> {
public:
    // New game, and the walk into the gatehouse, whose movie starts with its scene.
    static void ToTheGatehouse(Playthrough& play)
    {
        AddNewGame(play);
        play.AimAndClick("walk_to_gatehouse", 3, [] { return StandingAt("scene_02", "n3"); }, kFadeFrames);
    }

    // New game, the walk to the far end and a talk with the guard: three topics and "Quit...".
    static void ToTheGuardsTopics(Playthrough& play)
    {
        AddNewGame(play);
        play.AimAndClick("walk_to_far_end", 1, [] { return StandingAt("scene_09", "n2"); }, 1);
        play.AimAndClick("talk", kTalkHotspot, [] { return InDialogueWithChoices(kGuardsFirstLines); }, 10);
    }
};

TEST_P(EndToEndHeldReaderGlTest, TheStepWaitsOutAWorkerWhoseReaderIsHeldPastAllItsFrames)
{
    const HeldReader& reader = GetParam();
    ReadHold hold(reader.diskPathPart);
    Playthrough play(reader.run);
    AddStartUp(play);
    reader.addRoute(play);
    play.Add("allowance", [&play, &hold] {
        play.SetStepFrameLimit(kWaitingStepFrames);
        play.Watch([&play, &hold, frames = 0]() mutable {
            if (play.CurrentStepName() != kWaitingStep || ++frames <= kWaitingStepFrames + kFramesPastTheAllowance) {
                return false;
            }
            hold.Release();
            return true;
        });
        return true;
    }, 1);
    play.Add(kWaitingStep, reader.wait(play));
    QuitAndRun(play);
    EXPECT_TRUE(hold.HasHeld()) << "the reader came to the hold";
}

INSTANTIATE_TEST_SUITE_P(
    Readers, EndToEndHeldReaderGlTest,
    testing::Values(
        // The movie on the gatehouse wall starts with its scene, without waiting.
        HeldReader {"held_bell_movie", "scene_02/bell.kmv", EndToEndHeldReaderGlTest::ToTheGatehouse,
                    [](Playthrough&) -> Playthrough::Tick { return BellMovieShown; }},
        // A topic's movie starts without waiting; the talk's choices come back when it ends.
        HeldReader {"held_topic_movie", "guard/Movie/bell.kmv", EndToEndHeldReaderGlTest::ToTheGuardsTopics,
                    [](Playthrough& play) {
                        return ChooseRow(play, kGuardsFirstLines, kBellTopicRow,
                                         [] { return InDialogueWithChoices(kGuardsFirstLines - 1); });
                    }}),
    [](const testing::TestParamInfo<HeldReader>& info) { return std::string(info.param.run); });

}  // namespace
