/*
 * Drives three timed puzzles, a slideshow, the closing credits and the demo's end pages, through a
 * hand-moved engine clock, and checks what they draw, which game calls they make and when they
 * end. Each test writes its pictures and sound, loads the node with LoadSequence, enters it, then
 * alternates clock.Advance with node->Render, since a sequence moves on only when a frame is
 * rendered. The credits also depend on their music, so their frames render an offline mix in step
 * with the clock. Files must be written before the node is loaded, and the puzzle accessors work
 * only after it.
 */
#include "audio/Sound.h"
#include "compat/win32/Win32Time.h"
#include "puzzles/CreditPuzzle.h"
#include "puzzles/EndDemoPuzzle.h"
#include "puzzles/SlideshowPuzzle.h"
#include "tests/audio/sound/OfflineMix.h"
#include "tests/puzzles/SequenceFixture.h"
#include "tests/support/HangGuard.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace puzzle_test;

// Leaves a trace the tests can read: running end_movie sets "ended" to 1, so a later change of
// that variable shows whether it ran again.
constexpr const char* kEndMovieFunction =
    R"(<functions><function name="end_movie"><cmd name="set_var" var="ended" val="1"/></function></functions>)";

class SlideshowTest : public SequenceTest {
protected:
    SlideshowTest() { game.DeclareVariable("ended", 0); }

    // The cast is unchecked, so it holds only after LoadSequence has made a "slideshow" node.
    SlideshowPuzzle* Slideshow() const { return static_cast<SlideshowPuzzle*>(node.get()); }
};

TEST_F(SlideshowTest, TheFramesReadTheirLengthsFadesAndEndTimes)
{
    // The note element between the frames is skipped, so three frames are counted. End times are
    // running sums of the lengths: 2, then 2 + 1 (the default) = 3, then 3 + 0.5 = 3.5.
    ASSERT_TRUE(LoadSequence("slideshow", R"(<frames><frame image="a.kim" length="2"/><note/>)"
                                          R"(<frame image="b.kim" fade="1.5"/><frame image="c.kim" length="0.5"/></frames>)"
                                          R"(<sound file="talk.mp3"/>)"));
    ASSERT_EQ(Slideshow()->FrameCount(), 3);
    EXPECT_FLOAT_EQ(Slideshow()->FrameAt(0).endTime, 2.0f);
    EXPECT_FLOAT_EQ(Slideshow()->FrameAt(1).length, 1.0f) << "the default length";
    EXPECT_FLOAT_EQ(Slideshow()->FrameAt(1).fade, 1.5f);
    EXPECT_FLOAT_EQ(Slideshow()->FrameAt(0).fade, 0.5f) << "the default fade";
    EXPECT_FLOAT_EQ(Slideshow()->FrameAt(2).endTime, 3.5f);
    EXPECT_STREQ(Slideshow()->FrameAt(2).image, "c.kim");
}

TEST_F(SlideshowTest, FramesChangeAtTheirEndTimesAndEndMovieRunsOnceAtTheLast)
{
    WritePicture("a.kim", 0xFF0000);
    WritePicture("b.kim", 0x00FF00);
    WriteTrack("talk.mp3", "narration.mp3");
    ASSERT_TRUE(LoadSequence("slideshow", std::string(kEndMovieFunction) +
                                              R"(<frames><frame image="a.kim" length="2"/><frame image="b.kim" length="1"/>)"
                                              R"(</frames><sound file="talk.mp3"/>)"));
    ASSERT_TRUE(node->Enter());
    // Entering pauses the game's music once for the narration; the matching ResumeMusic is
    // expected only after Unload.
    EXPECT_TRUE(CallCount("PauseMusic()") == 1);
    EXPECT_TRUE(Slideshow()->HasNextPicture()) << "the second frame is loaded at once";
    // The next picture fades in over the last half second as 1 - r (r the seconds left).
    const struct {
        f64 at;
        i32 frame;
        i32 ended;
        // Alphas of the textured pictures in drawing order: the current one at 255, then the next
        // one over it while it fades in. At 1.75 s, r is 0.25 and 0.75 * 255 gives 191; at 1.8 s,
        // 0.8 * 255 gives 204. At exactly 1.5 s the fade has not begun, and the last frame has no
        // successor, so it stays alone at 255 even after the end.
        std::vector<i32> alphas;
    } timeline[] = {{1.0, 0, 0, {255}},       {1.5, 0, 0, {255}}, {1.75, 0, 0, {255, 191}}, {1.8, 0, 0, {255, 204}},
                    {2.05, 1, 0, {255}},      {2.9, 1, 0, {255}}, {3.05, 1, 1, {255}},       {10.0, 1, 1, {255}}};
    f64 now = 0.0;
    // Drops whatever was drawn before the loop, so the first point compares only its own frame.
    device.ClearDraws();
    for (const auto& point : timeline) {
        // The table holds absolute times while Advance takes a difference: from 1.5 to 1.75 the
        // clock moves by 0.25.
        clock.Advance(point.at - now);
        now = point.at;
        node->Render();
        EXPECT_EQ(Slideshow()->CurrentFrame(), point.frame) << "at " << point.at;
        EXPECT_EQ(game.GetVariable("ended"), point.ended) << "at " << point.at;
        EXPECT_EQ(DrawnAlphas(), point.alphas) << "at " << point.at;
    }
    // 5 is a value end_movie never writes, so a second run would show as a 1.
    game.SetVariable("ended", 5);
    node->Render();
    EXPECT_EQ(game.GetVariable("ended"), 5) << "end_movie runs once";
    node->Unload();
    EXPECT_TRUE(CallCount("ResumeMusic()") == 1);
}

TEST_F(SlideshowTest, APauseOfTheEngineClockDelaysTheFrameChange)
{
    ASSERT_TRUE(LoadSequence("slideshow", R"(<frames><frame image="a.kim" length="2"/><frame image="b.kim"/></frames>)"));
    // No picture is written in this test: the frame index follows the clock alone.
    ASSERT_TRUE(node->Enter());
    clock.Advance(1.0);
    // The 5 s pass while the clock is paused, so the engine time is still 1.0 after Resume and the
    // 2 s frame stays. One more second brings it to exactly 2.0, and reaching the end time is
    // enough to change frames.
    clock.Pause();
    clock.Advance(5.0);
    clock.Resume();
    node->Render();
    EXPECT_EQ(Slideshow()->CurrentFrame(), 0);
    clock.Advance(1.0);
    node->Render();
    EXPECT_EQ(Slideshow()->CurrentFrame(), 1);
}

TEST_F(SlideshowTest, WithoutFramesOrPicturesNothingIsDrawnAndTheSequenceStillEnds)
{
    ASSERT_TRUE(LoadSequence("slideshow", kEndMovieFunction));
    ASSERT_TRUE(node->Enter()) << "no frames and no sound";
    node->Render();
    EXPECT_EQ(game.GetVariable("ended"), 1) << "a sequence without frames is over at once";
    EXPECT_TRUE(DrawnAlphas().empty());
    node->Unload();

    ASSERT_TRUE(LoadSequence("slideshow", std::string(kEndMovieFunction) +
                                              R"(<frames><frame image="gone.kim"/><frame image="late.kim"/></frames>)"));
    // The first half of the test left "ended" at 1; it must be cleared before the second sequence
    // can prove that it ends.
    game.SetVariable("ended", 0);
    ASSERT_TRUE(node->Enter());
    clock.Advance(0.1);
    node->Render();
    // Written after the first try: a picture that did not read is not read again every frame.
    WritePicture("late.kim", 0x00FF00);
    // Twenty frames of 0.1 s after the first one reach 2.1 s, past the two default lengths of 1 s
    // each, so the sequence must be over by then although no picture was ever shown.
    for (int frame = 0; frame < 20; ++frame) {
        clock.Advance(0.1);
        node->Render();
        EXPECT_FALSE(Slideshow()->HasNextPicture());
    }
    EXPECT_EQ(game.GetVariable("ended"), 1);
    EXPECT_TRUE(DrawnAlphas().empty());
}

class CreditTest : public SequenceTest {
protected:
    static constexpr int kListHeight = 1000;

    CreditPuzzle* Credits() const { return static_cast<CreditPuzzle*>(node.get()); }
    // Dereferences the credits' music, so it may be called only while Credits()->Music() is not
    // null: not after Unload, and not when the track failed to load.
    const Sound& Music() const { return *Credits()->Music()->sound; }

    void WriteCredits()
    {
        // File names count from 01 while the puzzle's background indices count from 0, so
        // background 0 is back__01.kim. Each gets its own grey, for example 0x303030 for the
        // third.
        for (int index = 1; index <= CreditPuzzle::kBackgroundCount; ++index) {
            char name[32];
            std::snprintf(name, sizeof name, "back__%02d.kim", index);
            WritePicture(name, 0x101010u * static_cast<u32>(index));
        }
        WritePicture("hosszu_lista.kim", 0xFFFFFF, 64, kListHeight);
        WriteTrack("credit.mp3", "credit.mp3");
    }

    // One frame with the music on the offline mix in step with the engine clock: renders that many
    // seconds of sound and waits until the music's thread has seen them, then moves the clock by
    // as much and renders the credits. False when the music's thread hung.
    bool FrameInStep(sound_test::OfflineMix& mix, const double seconds)
    {
        // The reference is kept for the whole frame, which is sound as long as the node is not
        // unloaded inside it.
        const Sound& music = Music();
        // A stream that has just started fills its first half before its voice runs.
        for (const HangGuard guard; music.IsPlaying() && !music.IsVoiceActive();) {
            // Without the guard a voice that never starts would hang the whole test run instead of
            // failing one test.
            if (guard.Expired()) {
                return false;
            }
            // Gives the music's thread time to fill the buffer and start the voice.
            Sleep(1);
        }
        // A mix step is 10 ms, so 0.25 s is 25 steps. The loop stops one short, at 24, and the
        // last one goes through StepAwaited below; a frame of 0.01 s skips the loop altogether.
        for (long step = std::lround(seconds * 100.0); step > 1; --step) {
            mix.Step();
        }
        if (!mix.StepAwaited([&music] { return music.IsPlaying(); })) {
            return false;
        }
        // The clock moves only after the sound has been rendered and seen, so when Render runs,
        // the music's state already belongs to the new time.
        clock.Advance(seconds);
        node->Render();
        return true;
    }

    // Every textured draw since the last clear is wholly transparent or above the screen's top.
    bool NothingShownSinceClear() const
    {
        for (const DrawRecord& draw : device.Draws()) {
            // Draws without a texture or without vertices show no picture and do not count.
            if (draw.texture == nullptr || draw.vertexCount == 0) {
                continue;
            }
            for (const SpriteVertex& vertex : draw.VerticesAs<SpriteVertex>()) {
                // The top byte of the colour is the alpha. One vertex that is not fully
                // transparent and lies below the top edge is enough to count as shown; a vertex at
                // exactly y 0 is not.
                if ((vertex.colour >> 24) != 0 && vertex.y > 0.0f) {
                    return false;
                }
            }
        }
        return true;
    }
};

TEST_F(CreditTest, TwentyStepsOfTheMusicCrossFadeTheBackgroundsAndTheGameEndsAtItsEnd)
{
    WriteCredits();
    ASSERT_TRUE(LoadSequence("credit", ""));
    ASSERT_TRUE(node->Enter());
    ASSERT_NEAR(Credits()->Duration(), 100.0f, 0.1f);
    node->Render();
    EXPECT_EQ(Credits()->Step(), 0);

    // The measured length may differ from 100 s by up to 0.1 s, so the times below are built from
    // it and not from a fixed 5 s.
    const f64 duration = Credits()->Duration();
    const f64 step = duration / 20.0;
    // Steps of 5 s: cross-fades over the last 2 s of each, the backgrounds again from step 10.
    const struct {
        // Input is the step and the time; the rest is the expected pair of backgrounds, with over
        // -1 when only one is drawn. The first fades in, so 1 s of 2 gives 128. In step 9 at 0.5 s
        // before its end, 1.5 s of 2 have passed: 0.75 * 255 = 191, with background 0 coming in
        // over 9. In the last step the picture fades out, with 1 s left again 128.
        i32 step;
        f64 at;
        i32 under;
        i32 underAlpha;
        i32 over;
        i32 overAlpha;
    } cases[] = {{0, 1.0, 0, 128, -1, 0},           {0, step - 2.5, 0, 255, -1, 0},
                 {0, step - 1.0, 0, 255, 1, 128},    {1, step + 0.5, 1, 255, -1, 0},
                 {9, 10.0 * step - 0.5, 9, 255, 0, 191}, {10, 10.0 * step + 0.5, 0, 255, -1, 0},
                 {19, 19.0 * step + 0.5, 9, 255, -1, 0}, {19, duration - 1.0, 9, 128, -1, 0}};
    for (const auto& point : cases) {
        const CreditPuzzle::Backgrounds shown = Credits()->BackgroundsAt(point.step, point.at);
        EXPECT_EQ(shown.under, point.under) << "at " << point.at;
        EXPECT_EQ(shown.underAlpha, point.underAlpha) << "at " << point.at;
        EXPECT_EQ(shown.over, point.over) << "at " << point.at;
        // With no second picture its alpha has no meaning and is not compared.
        if (point.over >= 0) {
            EXPECT_EQ(shown.overAlpha, point.overAlpha) << "at " << point.at;
        }
    }

    // Over the whole length the list travels the screen's 600 pixels plus its own 1000, so its top
    // ends at -1000.
    EXPECT_FLOAT_EQ(Credits()->ListTopAt(0.0), 600.0f) << "the list enters at the bottom";
    EXPECT_NEAR(Credits()->ListTopAt(duration) + kListHeight, 0.0f, 0.01f) << "and leaves at the top";

    sound_test::OfflineMix mix;
    f64 now = 0.0;
    i32 lastStep = 0;
    // The extra second bounds the loop, so credits that never end fail the checks below instead of
    // running forever.
    while (now < duration + 1.0 && !Credits()->HasEnded()) {
        // A step of 5 s spans 20 such frames, so one frame can never need to pass two steps.
        ASSERT_TRUE(FrameInStep(mix, 0.25)) << "the music's thread did not go on";
        now += 0.25;
        EXPECT_LE(Credits()->Step() - lastStep, 1) << "one step at a time";
        lastStep = Credits()->Step();
        // The ten backgrounds repeat: steps 10 to 18 show 0 to 8 again.
        if (Credits()->Step() >= 1 && Credits()->Step() < 19) {
            EXPECT_EQ(Credits()->BackgroundsAt(Credits()->Step(), now).under, Credits()->Step() % 10);
        }
    }
    EXPECT_TRUE(Credits()->HasEnded());
    // Allows for the 0.25 s frame in which the end is noticed.
    EXPECT_NEAR(now, duration, 0.3);
    EXPECT_EQ(CallCount("FinishLevel(false)"), 1);
    node->Render();
    EXPECT_EQ(CallCount("FinishLevel(false)"), 1) << "the game is ended once";
}

TEST_F(CreditTest, AMissingOrUndecodableTrackEndsTheCreditsAtTheFirstFrame)
{
    WriteCredits();
    for (const char* track : {"", "not a sound at all"}) {
        // An empty entry leaves no track file at all; any other entry becomes the file's content.
        if (track[0] == '\0') {
            data.Write("level_00/credits/credit.mp3", "");
            std::filesystem::remove(ProgramFolder() / "Data" / "level_00" / "credits" / "credit.mp3");
        } else {
            data.Write("level_00/credits/credit.mp3", track);
        }
        // The calls of the previous pass must go, or the count of FinishLevel below would add up
        // over the passes.
        game.ClearCalls();
        ASSERT_TRUE(LoadSequence("credit", ""));
        ASSERT_TRUE(node->Enter());
        // A track that cannot be played gives a length of 0, so the time of the last step has
        // already come at the first Render.
        EXPECT_EQ(Credits()->Duration(), 0.0f);
        node->Render();
        EXPECT_TRUE(Credits()->HasEnded());
        EXPECT_EQ(CallCount("FinishLevel(false)"), 1);
        node->Unload();
    }
}

// Every fixture holds 3.004 s of sound; the length estimated from its first frames is 1.88 s (VBR,
// its richest frames first), 3.004 s (CBR) or 4.39 s (VBR, its poorest first). The game ends at the
// last step's time; a music still playing then is heard to its end over the faded pictures, and
// the game ends with it.
TEST_F(CreditTest, TheGameEndsAtTheLastStepsTimeOnceTheMusicHasEnded)
{
    // One frame is one mix step, so an end is placed to the exact 10 ms in which it happens.
    constexpr double kFrameSeconds = 0.01;
    struct Case {
        const char* file;
        double endsAt;  // below 0: with the frame that found the music ended
    };
    WriteCredits();
    // The later of the two times decides. With an estimate of 1.88 s the game waits for the music,
    // so the expected end is the measured one. At 3.004 s the first frame past it is 3.01. With
    // 4.39 s the music is long over and the last step's time is awaited.
    for (const Case& c : {Case{"genvbr3s44s.mp3", -1.0}, Case{"gen3s44s.mp3", 3.01}, Case{"genvbrpoor3s44s.mp3", 4.39}}) {
        SCOPED_TRACE(c.file);
        WriteTrack("credit.mp3", c.file, "audio/sound");
        game.ClearCalls();
        ASSERT_TRUE(LoadSequence("credit", ""));
        ASSERT_TRUE(node->Enter());
        // Music() dereferences this pointer, so a failed load must stop the test here.
        ASSERT_NE(Credits()->Music(), nullptr);
        node->Render();
        sound_test::OfflineMix mix;
        double musicEndAt = -1.0;
        double endedAt = -1.0;
        // 600 frames are 6 s, beyond the longest expected end of 4.39 s.
        for (long frame = 1; frame <= 600 && endedAt < 0.0; ++frame) {
            // Cleared every frame, so NothingShownSinceClear judges this frame alone.
            device.ClearDraws();
            ASSERT_TRUE(FrameInStep(mix, kFrameSeconds)) << "the music's thread did not go on";
            // Multiplying instead of adding keeps rounding errors from piling up over hundreds of
            // frames.
            const double now = static_cast<double>(frame) * kFrameSeconds;
            // Records only the first frame without music.
            if (musicEndAt < 0.0 && !Music().IsPlaying()) {
                musicEndAt = now;
            }
            if (Credits()->HasEnded()) {
                endedAt = now;
                EXPECT_FALSE(Music().IsPlaying()) << "the game ended at " << now << " while the music still played";
            } else if (now > Credits()->Duration()) {
                // Past the estimated length the step stays on the last one rather than running
                // beyond it while the music goes on.
                EXPECT_EQ(Credits()->Step(), CreditPuzzle::kStepCount - 1);
                EXPECT_TRUE(NothingShownSinceClear()) << "the rest plays over black, at " << now;
            }
        }
        EXPECT_GE(musicEndAt, 3.0) << "heard whole";
        EXPECT_LT(musicEndAt, 3.05) << "ended with its last frame";
        // Half a frame of tolerance accepts only the very frame expected.
        EXPECT_NEAR(endedAt, c.endsAt >= 0.0 ? c.endsAt : musicEndAt, kFrameSeconds / 2.0);
        EXPECT_EQ(CallCount("FinishLevel(false)"), 1);
    }
}

// Past the last step's time of a music whose estimate is short (1.88 s of 3.004 s), the credits
// are left as any node is: the rest of the music goes silent at once and the game does not end.
TEST_F(CreditTest, CreditsLeftWhileTheRestOfTheMusicPlaysSilenceItAtOnce)
{
    WriteCredits();
    WriteTrack("credit.mp3", "genvbr3s44s.mp3", "audio/sound");
    ASSERT_TRUE(LoadSequence("credit", ""));
    ASSERT_TRUE(node->Enter());
    ASSERT_NE(Credits()->Music(), nullptr);
    node->Render();
    sound_test::OfflineMix mix;
    // 50 frames of 0.05 s reach 2.5 s, between the estimated end at 1.88 s and the real one at
    // 3.004 s. The assertions after the loop make sure the test is really in that gap.
    for (int frame = 0; frame < 50; ++frame) {
        ASSERT_TRUE(FrameInStep(mix, 0.05)) << "the music's thread did not go on";
    }
    ASSERT_GT(2.5, Credits()->Duration());
    ASSERT_EQ(Credits()->Step(), CreditPuzzle::kStepCount - 1);
    ASSERT_TRUE(Music().IsPlaying());
    EXPECT_GT(mix.LastPeak(), 0) << "the rest of the music is heard";
    node->Unload();
    EXPECT_EQ(Credits()->Music(), nullptr);
    // A plain Step, since the music is gone and there is nothing left to wait for; the very first
    // block after Unload must be silent.
    mix.Step();
    EXPECT_EQ(mix.LastPeak(), 0);
    EXPECT_EQ(CallCount("FinishLevel(false)"), 0);
}

class EndDemoTest : public SequenceTest {
protected:
    EndDemoPuzzle* EndDemo() const { return static_cast<EndDemoPuzzle*>(node.get()); }
};

// Each of the first five pages stands for 5 s and is followed by a 2 s fade, and the sixth stands
// for 5 s: 6 * 5 + 5 * 2 = 40. Fades start at 5, 12, 19, 26 and 33 s, so the last one ends at 35
// s.
TEST_F(EndDemoTest, SixPagesOfFiveSecondsWithTwoSecondFadesEndTheGameAfterFortySeconds)
{
    for (const char* page : {"enddemo.kim", "stablista-1.kim", "stablista-2.kim", "stablista-3.kim",
                             "stablista-4.kim", "stablista-5.kim"}) {
        WritePicture(page, 0x8080FF);
    }
    ASSERT_TRUE(LoadSequence("enddemo", ""));
    ASSERT_TRUE(node->Enter());
    // Pages are loaded one at a time: the second appears in the count only when its fade has
    // begun, at 5.05 s.
    EXPECT_EQ(EndDemo()->PagesLoaded(), 1);
    const struct {
        f64 at;
        i32 pages;
        bool fading;
    } timeline[] = {{4.95, 1, false}, {5.05, 2, true}, {6.95, 2, true}, {7.05, 2, false}, {12.05, 3, true},
                    {34.95, 6, true}, {35.05, 6, false}, {39.85, 6, false}};
    // Time is summed in steps of 0.05, which is not exact in binary; the 1e-9 in the loop
    // condition keeps a point from losing its last frame to that error.
    f64 now = 0.0;
    for (const auto& point : timeline) {
        // Frames of 0.05 s up to the time, as the game draws them.
        while (now + 0.05 <= point.at + 1e-9) {
            clock.Advance(0.05);
            now += 0.05;
            node->Render();
        }
        EXPECT_EQ(EndDemo()->PagesLoaded(), point.pages) << "at " << point.at;
        EXPECT_EQ(EndDemo()->IsFading(), point.fading) << "at " << point.at;
    }
    EXPECT_EQ(CallCount("FinishLevel(false)"), 0);
    // Stops at 45 s at the latest, so a sequence that never ends cannot loop forever.
    while (!EndDemo()->HasEnded() && now < 45.0) {
        clock.Advance(0.05);
        now += 0.05;
        node->Render();
    }
    EXPECT_NEAR(now, 40.0, 0.35) << "each change waits for the frame after its time";
    node->Render();
    EXPECT_EQ(CallCount("FinishLevel(false)"), 1);
}

TEST_F(EndDemoTest, MissingPagesDrawNothingAndTheGameStillEnds)
{
    ASSERT_TRUE(LoadSequence("enddemo", ""));
    ASSERT_TRUE(node->Enter());
    // 450 frames of 0.1 s are 45 s, past the 40 s of the whole sequence, so the frames after the
    // end also prove that FinishLevel is called just once.
    for (int frame = 0; frame < 450; ++frame) {
        clock.Advance(0.1);
        node->Render();
    }
    EXPECT_EQ(CallCount("FinishLevel(false)"), 1);
    EXPECT_TRUE(DrawnAlphas().empty());
}

}  // namespace
