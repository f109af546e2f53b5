/*
 * Measures elapsed seconds on the performance counter; all counters share one frequency, and
 * FrameTimer turns the running time into deltas between ticks.
 */
#include "platform/PerfCounter.h"

#include "compat/win32/Win32Time.h"

#include <atomic>

namespace {

// Written once, by the first Start, before worker threads read it.
std::atomic<i64> g_counterFrequency{0};

i64 CounterNow()
{
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

}  // namespace

void PerfCounter::Start()
{
    if (g_counterFrequency.load(std::memory_order_acquire) == 0) {
        LARGE_INTEGER frequency{};
        QueryPerformanceFrequency(&frequency);
        g_counterFrequency.store(frequency.QuadPart, std::memory_order_release);
    }
    start = CounterNow();
}

void PerfCounter::Restart()
{
    start = CounterNow();
}

f64 PerfCounter::Elapsed() const
{
    const i64 frequency = g_counterFrequency.load(std::memory_order_acquire);
    if (frequency == 0) {
        return 0.0;
    }
    // Ticks divided by ticks per second: 5,000,000 at a frequency of 10,000,000 is 0.5.
    return static_cast<f64>(CounterNow() - start) / static_cast<f64>(frequency);
}

void FrameTimer::Start()
{
    counter.Start();
    delta = 0.0f;
    last = 0.0f;
}

bool FrameTimer::Tick()
{
    const auto elapsed = static_cast<f32>(counter.Elapsed());
    // Both readings count from Start: 1.00 and then 1.25 give a delta of 0.25, while equal
    // readings give 0 and a false result.
    delta = elapsed - last;
    last = elapsed;
    return delta > 0.0f;
}
