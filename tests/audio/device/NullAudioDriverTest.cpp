#include "audio/NullAudioDriver.h"

#include "tests/support/FakeClock.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

// One second of 16-bit stereo at 1000 Hz: 4000 bytes.
constexpr u32 kRate = 1000;
constexpr u32 kSecondBytes = kRate * 4;

class NullAudioDriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(driver.OpenAudio(nullptr), kAudioOk);
        ASSERT_EQ(driver.OpenVoices(kAudioMaxVoices), kAudioOk);
    }
    void TearDown() override { driver.CloseAudio(); }

    AudioWave Wave(const u16 flags) const
    {
        AudioWave wave;
        wave.length = kSecondBytes;
        wave.rate = kRate;
        wave.format = static_cast<u16>(kAudioFormat16Bit | kAudioFormatStereo | flags);
        return wave;
    }

    void Play(const u32 voice, AudioWave& wave)
    {
        ASSERT_EQ(driver.PrimeVoice(voice, &wave), kAudioOk);
        ASSERT_EQ(driver.SetVoiceFrequency(voice, wave.rate), kAudioOk);
        ASSERT_EQ(driver.StartVoice(voice), kAudioOk);
    }

    u32 Position(const u32 voice)
    {
        u32 position = 12345;
        EXPECT_EQ(driver.GetVoicePosition(voice, &position), kAudioOk);
        return position;
    }

    bool Stopped(const u32 voice)
    {
        bool stopped = false;
        EXPECT_EQ(driver.GetVoiceStatus(voice, &stopped), kAudioOk);
        return stopped;
    }

    FakeClock clock;
    NullAudioDriver driver;
};

TEST_F(NullAudioDriverTest, AVoicePlaysForItsLengthOnTheEngineClockThenStopsAtTheStart)
{
    AudioWave wave = Wave(0);
    EXPECT_TRUE(Stopped(0)) << "a voice never started is stopped";
    Play(0, wave);
    EXPECT_FALSE(Stopped(0));
    EXPECT_EQ(Position(0), 0u);
    clock.Advance(0.25);
    EXPECT_EQ(Position(0), kSecondBytes / 4);
    EXPECT_FALSE(Stopped(0));
    clock.Advance(0.74);
    EXPECT_FALSE(Stopped(0));
    clock.Advance(0.02);
    EXPECT_TRUE(Stopped(0)) << "the length has passed";
    EXPECT_EQ(Position(0), 0u);
    ASSERT_EQ(driver.StartVoice(0), kAudioOk);
    EXPECT_FALSE(Stopped(0)) << "started again from the start";
    clock.Advance(0.5);
    EXPECT_EQ(Position(0), kSecondBytes / 2);
}

TEST_F(NullAudioDriverTest, ALoopingVoiceWrapsAndNeverEnds)
{
    AudioWave wave = Wave(kAudioFormatLoop);
    Play(3, wave);
    clock.Advance(10.5);
    EXPECT_FALSE(Stopped(3));
    EXPECT_EQ(Position(3), kSecondBytes / 2);
}

TEST_F(NullAudioDriverTest, StopHoldsThePositionAndAPausedClockHoldsTheVoice)
{
    AudioWave wave = Wave(0);
    Play(1, wave);
    clock.Advance(0.2);
    ASSERT_EQ(driver.StopVoice(1), kAudioOk);
    clock.Advance(5.0);
    EXPECT_TRUE(Stopped(1));
    EXPECT_EQ(Position(1), kSecondBytes / 5);
    ASSERT_EQ(driver.StartVoice(1), kAudioOk);
    clock.Advance(0.3);
    EXPECT_EQ(Position(1), kSecondBytes / 2) << "it goes on where it stopped";

    clock.Pause();
    clock.Advance(5.0);
    EXPECT_EQ(Position(1), kSecondBytes / 2);
    EXPECT_FALSE(Stopped(1));
    clock.Resume();
    clock.Advance(0.6);
    EXPECT_TRUE(Stopped(1));
}

TEST_F(NullAudioDriverTest, PositionAndFrequencyMoveThePlayingVoice)
{
    AudioWave wave = Wave(0);
    Play(2, wave);
    ASSERT_EQ(driver.SetVoicePosition(2, kSecondBytes / 2 + 1), kAudioOk);
    EXPECT_EQ(Position(2), kSecondBytes / 2) << "whole sample frames only";
    EXPECT_EQ(driver.SetVoicePosition(2, kSecondBytes), kAudioOk);
    EXPECT_EQ(Position(2), kSecondBytes / 2) << "a position past the end is refused";
    ASSERT_EQ(driver.SetVoiceFrequency(2, kRate * 2), kAudioOk);
    clock.Advance(0.2);
    EXPECT_EQ(Position(2), kSecondBytes / 2 + 2 * kSecondBytes / 5);
    clock.Advance(0.06);
    EXPECT_TRUE(Stopped(2));
}

// The time before a frequency change is counted at the old pace, the time after it at the new.
TEST_F(NullAudioDriverTest, AFrequencyChangeKeepsThePositionPlayedAtTheOldPace)
{
    AudioWave wave = Wave(0);
    Play(2, wave);
    clock.Advance(0.2);
    ASSERT_EQ(driver.SetVoiceFrequency(2, kRate * 2), kAudioOk);
    EXPECT_EQ(Position(2), kSecondBytes / 5);
    clock.Advance(0.1);
    EXPECT_EQ(Position(2), kSecondBytes / 5 + 2 * kSecondBytes / 10);
    ASSERT_EQ(driver.SetVoiceFrequency(2, kRate / 2), kAudioOk);
    clock.Advance(0.2);
    EXPECT_EQ(Position(2), kSecondBytes / 5 + 2 * kSecondBytes / 10 + kSecondBytes / 10);
}

// Setting the frequency or the position of a voice that has played to its end does not start it
// again: it stays stopped, and its position moves no more.
TEST_F(NullAudioDriverTest, AVoiceAtItsEndStaysStoppedWhenItIsChanged)
{
    struct Case {
        const char* change;
        AudioError (*apply)(NullAudioDriver& driver);
        u32 position;  // where the stopped voice then stands
    };
    const Case cases[] = {
        {"frequency", [](NullAudioDriver& d) { return d.SetVoiceFrequency(0, kRate * 2); }, 0},
        {"same frequency", [](NullAudioDriver& d) { return d.SetVoiceFrequency(0, kRate); }, 0},
        {"position", [](NullAudioDriver& d) { return d.SetVoicePosition(0, kSecondBytes / 2); }, kSecondBytes / 2},
        {"position at the start", [](NullAudioDriver& d) { return d.SetVoicePosition(0, 0); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        AudioWave wave = Wave(0);
        Play(0, wave);
        clock.Advance(1.5);
        ASSERT_TRUE(Stopped(0));
        ASSERT_EQ(c.apply(driver), kAudioOk);
        EXPECT_TRUE(Stopped(0));
        EXPECT_EQ(Position(0), c.position);
        clock.Advance(0.25);
        EXPECT_TRUE(Stopped(0));
        EXPECT_EQ(Position(0), c.position);
    }
}

// A counter that moves on by a step at every reading, as a real one does between two readings.
std::atomic<LONGLONG> g_creepingTicks {0};
constexpr LONGLONG kCreepStep = FakeClock::kTicksPerSecond / 1000;

LONGLONG CreepingCounter()
{
    return g_creepingTicks.fetch_add(kCreepStep);
}

// A change made as the voice crosses its end sees one instant: the voice had either ended, or it
// goes on from where it was and ends a moment later; it never starts over.
TEST_F(NullAudioDriverTest, AChangeAsTheVoiceCrossesItsEndSeesOneInstant)
{
    AudioWave wave = Wave(0);
    Play(0, wave);
    const i64 startedAt = g_engineClock->Now();
    g_creepingTicks = 1000 * FakeClock::kTicksPerSecond + startedAt + FakeClock::kTicksPerSecond - kCreepStep / 2;
    const PerformanceCounterSource fakeCounter = SetPerformanceCounterSource(&CreepingCounter);
    ASSERT_EQ(driver.SetVoiceFrequency(0, kRate), kAudioOk);
    const bool stopped = Stopped(0);
    const u32 position = Position(0);
    SetPerformanceCounterSource(fakeCounter);
    EXPECT_TRUE(stopped) << "the voice started over at its end";
    EXPECT_EQ(position, 0u) << "a voice played to its end stands at its start";
}

TEST_F(NullAudioDriverTest, BadVoicesAndNullOutputsAreRefusedAndCloseForgetsTheVoices)
{
    AudioWave wave = Wave(0);
    EXPECT_EQ(driver.PrimeVoice(kAudioMaxVoices, &wave), kAudioBadHandle);
    EXPECT_EQ(driver.PrimeVoice(0, nullptr), kAudioBadHandle);
    EXPECT_EQ(driver.StartVoice(kAudioMaxVoices), kAudioBadHandle);
    EXPECT_EQ(driver.GetVoicePosition(0, nullptr), kAudioInvalidParameter);
    EXPECT_EQ(driver.GetVoiceStatus(0, nullptr), kAudioInvalidParameter);
    EXPECT_EQ(driver.OpenVoices(kAudioMaxVoices + 1), kAudioInvalidParameter);
    ASSERT_EQ(driver.StartVoice(4), kAudioOk);
    EXPECT_TRUE(Stopped(4)) << "a voice with nothing primed does not start";
    Play(4, wave);
    driver.CloseAudio();
    EXPECT_TRUE(Stopped(4));
}

// Each change reads the clock once: on a counter that moves at every reading, many changes at one
// frequency lose none of the time between them, and the position is the time passed.
TEST_F(NullAudioDriverTest, ManyChangesAtASteadyFrequencyLoseNoTime)
{
    AudioWave wave = Wave(0);
    Play(0, wave);
    // From the voice's start, one sample frame (1 ms at 1000 Hz) passes at each reading.
    const LONGLONG startedAt = 1000 * FakeClock::kTicksPerSecond + g_engineClock->Now();
    g_creepingTicks = startedAt;
    const PerformanceCounterSource fakeCounter = SetPerformanceCounterSource(&CreepingCounter);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(driver.SetVoiceFrequency(0, kRate), kAudioOk);
    }
    u32 position = 0;
    EXPECT_EQ(driver.GetVoicePosition(0, &position), kAudioOk);
    SetPerformanceCounterSource(fakeCounter);
    // The last reading was the position's.
    const LONGLONG framesPassed = (g_creepingTicks - kCreepStep - startedAt) / kCreepStep;
    EXPECT_GE(framesPassed, 200);
    EXPECT_EQ(position, static_cast<u32>(framesPassed) * (kSecondBytes / kRate));
}

} // namespace
