/*
 * Drives the performance counter, both frame timers and the engine clock from one fake tick count,
 * so that elapsed times are exact and no test has to sleep. The fixture installs the fake source
 * before each test and puts the former one back afterwards. Tests move the count by hand, then
 * compare what the timers and the clock report.
 */
#include "platform/EngineClock.h"
#include "platform/PerfCounter.h"

#include "compat/win32/Win32Time.h"

#include <gtest/gtest.h>

namespace {

// The expected seconds come out right only if the code under test also counts this many ticks to a
// second.
constexpr i64 kTicksPerSecond = 1000000000;

i64 g_fakeTicks = 0;

LONGLONG FakeCounter()
{
    return g_fakeTicks;
}

// Runs every test on a counter that moves only when the test says so.
class ClocksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Starting far from zero exposes code that reports the raw count instead of the distance
        // from its start.
        g_fakeTicks = 1000 * kTicksPerSecond;
        previousSource = SetPerformanceCounterSource(&FakeCounter);
    }

    void TearDown() override
    {
        // CreateEngineClock keeps a clock that already exists, so one left over here would carry
        // its time into the next test.
        DestroyEngineClock();
        SetPerformanceCounterSource(previousSource);
    }

    static void Advance(const f64 seconds) { g_fakeTicks += static_cast<i64>(seconds * kTicksPerSecond); }

    static f64 Seconds(const EngineClock& clock)
    {
        return static_cast<f64>(clock.Now()) / static_cast<f64>(clock.Frequency());
    }

    PerformanceCounterSource previousSource = nullptr;
};

TEST_F(ClocksTest, PerfCounterMeasuresSecondsSinceItsStart)
{
    PerfCounter counter;
    counter.Start();
    Advance(0.25);
    EXPECT_DOUBLE_EQ(counter.Elapsed(), 0.25);
    counter.Restart();
    EXPECT_DOUBLE_EQ(counter.Elapsed(), 0.0);
    Advance(2.0);
    EXPECT_DOUBLE_EQ(counter.Elapsed(), 2.0);
}

TEST_F(ClocksTest, FrameTimerGivesTheDeltaAndNothingWithinTheSameTick)
{
    FrameTimer timer;
    timer.Start();
    Advance(0.5);
    EXPECT_TRUE(timer.Tick());
    EXPECT_FLOAT_EQ(timer.Delta(), 0.5f);
    EXPECT_FLOAT_EQ(timer.Last(), 0.5f);
    EXPECT_FALSE(timer.Tick());
    EXPECT_FLOAT_EQ(timer.Delta(), 0.0f);
    Advance(0.125);
    EXPECT_TRUE(timer.Tick());
    EXPECT_FLOAT_EQ(timer.Delta(), 0.125f);
}

// Ten seconds run, five paused and 1.5 run again must read 11.5, not 16.5.
TEST_F(ClocksTest, ResumeSkipsThePausedSpan)
{
    ASSERT_TRUE(CreateEngineClock());
    EngineClock& clock = *g_engineClock;
    Advance(10.0);
    clock.Pause();
    EXPECT_TRUE(clock.IsPaused());
    Advance(5.0);
    EXPECT_DOUBLE_EQ(Seconds(clock), 10.0);
    clock.Resume();
    EXPECT_FALSE(clock.IsPaused());
    EXPECT_DOUBLE_EQ(Seconds(clock), 10.0);
    Advance(1.5);
    EXPECT_DOUBLE_EQ(Seconds(clock), 11.5);
}

// The second Pause comes at 12 seconds and must not move the reading from 10. One Resume then
// skips all five paused seconds, and a further Resume changes nothing.
TEST_F(ClocksTest, PausesDoNotNestAndOneResumeEndsThem)
{
    ASSERT_TRUE(CreateEngineClock());
    EngineClock& clock = *g_engineClock;
    Advance(10.0);
    clock.Pause();
    Advance(2.0);
    clock.Pause();
    Advance(3.0);
    EXPECT_DOUBLE_EQ(Seconds(clock), 10.0);
    clock.Resume();
    EXPECT_FALSE(clock.IsPaused());
    Advance(1.0);
    EXPECT_DOUBLE_EQ(Seconds(clock), 11.0);
    clock.Resume();
    EXPECT_DOUBLE_EQ(Seconds(clock), 11.0);
}

TEST_F(ClocksTest, ClockFrameTimerStandsStillWhileTheClockIsPaused)
{
    ASSERT_TRUE(CreateEngineClock());
    ClockFrameTimer timer;
    timer.Start();
    Advance(1.0);
    EXPECT_TRUE(timer.Tick());
    EXPECT_FLOAT_EQ(timer.Delta(), 1.0f);

    g_engineClock->Pause();
    Advance(4.0);
    EXPECT_FALSE(timer.Tick());
    EXPECT_FLOAT_EQ(timer.Delta(), 0.0f);
    // Last holds the clock time of the latest tick, so it stays at 1.0 through the pause and
    // reaches 1.5 after another half second.
    EXPECT_FLOAT_EQ(timer.Last(), 1.0f);

    g_engineClock->Resume();
    Advance(0.5);
    EXPECT_TRUE(timer.Tick());
    EXPECT_FLOAT_EQ(timer.Delta(), 0.5f);
    EXPECT_FLOAT_EQ(timer.Last(), 1.5f);
}

TEST_F(ClocksTest, ClockFrameTimerWithoutAClockReportsNoTime)
{
    ClockFrameTimer timer;
    timer.Start();
    EXPECT_FALSE(timer.Tick());
    EXPECT_FLOAT_EQ(timer.Delta(), 0.0f);
}

TEST_F(ClocksTest, EngineClockIsCreatedOnceAndDestroyed)
{
    ASSERT_TRUE(CreateEngineClock());
    EngineClock* const first = g_engineClock;
    Advance(3.0);
    // The second call succeeds too, but keeps the same clock and its three seconds.
    ASSERT_TRUE(CreateEngineClock());
    EXPECT_EQ(g_engineClock, first);
    EXPECT_DOUBLE_EQ(Seconds(*g_engineClock), 3.0);
    DestroyEngineClock();
    EXPECT_EQ(g_engineClock, nullptr);
}

}  // namespace
