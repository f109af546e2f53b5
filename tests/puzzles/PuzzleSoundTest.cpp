/*
 * Tests how a Puzzle opens, plays, waits for and releases its sounds, through a probe subclass
 * that exposes those calls. The probe's Enter opens three names against a recording game, whose
 * journals then show what was opened and played.
 */
#include "puzzles/Puzzle.h"
#include "tests/puzzles/PuzzleFixture.h"

namespace {

using namespace puzzle_test;

// A puzzle that opens "starts", "silent" and "missing" and plays them on request.
class SoundProbe final : public Puzzle {
public:
    static constexpr u32 kShortWaitMs = 5;

    bool Enter() override
    {
        OpenSounds({"starts.mp3", "silent.mp3", "missing.mp3"});
        return StandNode::Enter();
    }
    void Play(const i32 index) const { Sounds().Play(index); }
    bool PlayAndWait(const i32 index) const { return PlaySoundAndWait(index, kShortWaitMs); }
};

class PuzzleSoundTest : public PuzzleTest {
protected:
    PuzzleSoundTest()
    {
        game.missingFx = {{"missing", true}};
        probe.SetScene(&scene);
        probe.Enter();
        // This has to follow Enter, because the game creates the recording sound when it is opened
        // and FxSound returns null before that.
        game.FxSound("silent")->startsPlaying = false;
    }

    SoundProbe probe;
};

TEST_F(PuzzleSoundTest, WaitingForASoundToStartIsBounded)
{
    EXPECT_TRUE(probe.PlayAndWait(0));
    EXPECT_FALSE(probe.PlayAndWait(1)) << "a sound that never starts gives up";
    EXPECT_FALSE(probe.PlayAndWait(2)) << "an empty entry plays nothing";
    EXPECT_FALSE(probe.PlayAndWait(3));
    EXPECT_FALSE(probe.PlayAndWait(-1));
    // The silent sound was played although the wait for it failed.
    EXPECT_EQ(game.played, (Journal{"play starts", "play silent"}));
}

TEST_F(PuzzleSoundTest, UnloadReleasesTheSoundsAndEnterOpensThemAgain)
{
    probe.Unload();
    probe.Play(0);
    EXPECT_TRUE(game.played.empty());
    probe.Enter();
    probe.Play(0);
    EXPECT_EQ(game.played, (Journal{"play starts"}));
    // Two Enter calls with three names each; the missing one is journalled too.
    EXPECT_EQ(game.opened.size(), 6u);
}

}  // namespace
