/*
 * Measures game time as performance-counter ticks since a start mark, and builds the global clock,
 * the free reading functions and the frame timer on it. Pausing freezes the elapsed ticks, and
 * resuming shifts the start mark so the held time drops out. The readers cope with a missing
 * clock, so they may run before CreateEngineClock or after DestroyEngineClock.
 */
#include "platform/EngineClock.h"

#include "compat/win32/Win32Time.h"

#include <new>

EngineClock* g_engineClock = nullptr;

namespace {

i64 CounterNow()
{
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

}  // namespace

EngineClock::EngineClock()
{
    LARGE_INTEGER counterFrequency{};
    QueryPerformanceFrequency(&counterFrequency);
    frequency = counterFrequency.QuadPart;
    start = CounterNow();
}

i64 EngineClock::Now() const
{
    if (paused != 0) {
        return elapsedAtPause;
    }
    return CounterNow() - start;
}

void EngineClock::Pause()
{
    if (paused != 0) {
        return;
    }
    // The reading first: a thread that sees the pause reads it.
    elapsedAtPause = CounterNow() - start;
    paused = 1;
}

void EngineClock::Resume()
{
    if (paused == 0) {
        return;
    }
    // With 400 ticks elapsed at the pause and the counter now at 1500, start becomes 1100 and Now
    // continues from 400. The flag is cleared last, so a thread that finds the clock running
    // subtracts the new start.
    start = CounterNow() - elapsedAtPause;
    paused = 0;
}

bool CreateEngineClock()
{
    if (g_engineClock == nullptr) {
        g_engineClock = new (std::nothrow) EngineClock();
    }
    return g_engineClock != nullptr;
}

void DestroyEngineClock()
{
    delete g_engineClock;
    g_engineClock = nullptr;
}

void ClockFrameTimer::Start()
{
    start = EngineClockNow();
    delta = 0.0f;
    last = 0.0f;
}

bool ClockFrameTimer::Tick()
{
    if (g_engineClock == nullptr) {
        return false;
    }
    const auto elapsed = static_cast<f32>(static_cast<f64>(g_engineClock->Now() - start)
                                          / static_cast<f64>(g_engineClock->Frequency()));
    // last holds seconds since Start, not a frame length: readings of 2.00 and then 2.25 give a
    // delta of 0.25. While the clock is paused the delta is 0 and Tick returns false.
    delta = elapsed - last;
    last = elapsed;
    return delta > 0.0f;
}

i64 EngineClockNow()
{
    return g_engineClock != nullptr ? g_engineClock->Now() : 0;
}

f64 EngineSecondsSince(const i64 ticks)
{
    if (g_engineClock == nullptr || g_engineClock->Frequency() <= 0) {
        return 0.0;
    }
    return static_cast<f64>(g_engineClock->Now() - ticks) / static_cast<f64>(g_engineClock->Frequency());
}
