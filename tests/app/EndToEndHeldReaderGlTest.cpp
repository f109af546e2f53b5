// A play waits out a reader held as a stalled disk or a loaded machine holds it: the decode thread of
// the bell's movie on the gatehouse wall, and the reader of a talk's topic movie. Each is held
// until the step that waits on it has had all of its frames and more; the step then completes,
// since frames count against it only while no worker's start is awaited. A worker held for good
// fails the step past its guard, by its name, and a program whose thread blocks joining it ends
// the test process by the watch on its main loop. Every step leaves a picture under artifacts/e2e/.

#include "compat/win32/Win32TempFiles.h"
#include "scene/MovieEffect.h"
#include "tests/app/EndToEndScript.h"
#include "tests/support/ReadHold.h"

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>

#include <chrono>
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

// The routes to a held reader.
class HeldReaderPlay : public EndToEndMoviePacedGlTest {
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

class EndToEndHeldReaderGlTest : public HeldReaderPlay, public testing::WithParamInterface<HeldReader> {};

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
        HeldReader {"held_bell_movie", "scene_02/bell.kmv", HeldReaderPlay::ToTheGatehouse,
                    [](Playthrough&) -> Playthrough::Tick { return BellMovieShown; }},
        // A topic's movie starts without waiting; the talk's choices come back when it ends.
        HeldReader {"held_topic_movie", "guard/Movie/bell.kmv", HeldReaderPlay::ToTheGuardsTopics,
                    [](Playthrough& play) {
                        return ChooseRow(play, kGuardsFirstLines, kBellTopicRow,
                                         [] { return InDialogueWithChoices(kGuardsFirstLines - 1); });
                    }}),
    [](const testing::TestParamInfo<HeldReader>& info) { return std::string(info.param.run); });


// The bell's movie on the gatehouse wall, held for good by the tests below.
constexpr const char* kBellMovieFile = "scene_02/bell.kmv";
// The guard those tests shorten, once the movie's reader is held: the held worker outlasts it
// whatever its length, and the hold's own guard, three minutes from the reader's arrival, ends far
// later.
constexpr std::chrono::seconds kShortGuard {3};

// Takes the play's failures from the test, and lets the held readers go on at the first, so that
// the program can join its workers and end.
class FailuresReleasingTheHold : public testing::ScopedFakeTestPartResultReporter {
public:
    FailuresReleasingTheHold(ReadHold& readHold, testing::TestPartResultArray& failures)
        : ScopedFakeTestPartResultReporter(INTERCEPT_ONLY_CURRENT_THREAD, &failures), hold(readHold)
    {
    }
    void ReportTestPartResult(const testing::TestPartResult& result) override
    {
        ScopedFakeTestPartResultReporter::ReportTestPartResult(result);
        hold.Release();
    }

private:
    ReadHold& hold;
};

using EndToEndHeldWorkerGlTest = HeldReaderPlay;

// The step after the gatehouse is reached waits for the bell's movie, whose reader is held, past a
// short guard: it fails, naming the step and the movie awaited by kind and file.
TEST_F(EndToEndHeldWorkerGlTest, AStepAwaitingAHeldWorkerPastItsGuardFailsByTheWorkersName)
{
    ReadHold hold(kBellMovieFile);
    Playthrough play("held_bell_movie_past_the_guard");
    AddStartUp(play);
    ToTheGatehouse(play);
    play.Add("shorter_guard", [&play] {
        play.SetAwaitedStartLimit(kShortGuard);
        return true;
    }, 1);
    play.Add("wait_for_the_held_movie", BellMovieShown);
    testing::TestPartResultArray failures;
    {
        const FailuresReleasingTheHold reporter(hold, failures);
        RunProgram(play);
    }
    ASSERT_EQ(failures.size(), 1) << "the waiting step fails, and nothing else";
    EXPECT_THAT(failures.GetTestPartResult(0).message(),
                testing::AllOf(testing::HasSubstr("step \"wait_for_the_held_movie\" did not complete"),
                               testing::HasSubstr("awaited past its guard: movie "), testing::HasSubstr("bell.kmv")));
    EXPECT_EQ(play.CurrentStepName(), "wait_for_the_held_movie");
}

// The program's thread blocks as it quits, joining the movie's decode thread whose reader is held:
// no frame begins, and the watch on the main loop ends the test process with the step and the
// worker on standard error. The test process's folders go at its end.
TEST_F(EndToEndHeldWorkerGlTest, AProgramBlockedJoiningAHeldWorkerEndsTheTestProcessByTheStepAndTheWorker)
{
    // The child runs this test from its start, not from a fork of this process and its threads.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            RemoveFolderAtProcessEndForTesting(folder.Path().c_str());
            RemoveFolderAtProcessEndForTesting(user.Path().c_str());
            ReadHold hold(kBellMovieFile);
            Playthrough play("blocked_on_the_bell_movie");
            AddStartUp(play);
            ToTheGatehouse(play);
            play.Add("quit_while_the_movie_is_held", [&play] {
                play.MainLoop().SetLimit(kShortGuard);
                play.Abort();
                return false;
            });
            RunProgram(play);
        },
        testing::ExitedWithCode(MainLoopWatch::kStoppedStatus),
        "blocked_on_the_bell_movie: the program's main loop has begun no frame for [0-9]+ s, in step "
        "\"quit_while_the_movie_is_held\"; workers whose first result is awaited: (.*; )?movie [^;]*bell\\.kmv");
    GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace
