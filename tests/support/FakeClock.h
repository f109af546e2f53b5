#pragma once

#include "compat/win32/Win32Time.h"
#include "platform/EngineClock.h"

#include <atomic>

// The engine clock on a counter that moves only when the test says so. Creates g_engineClock
// for its lifetime (header-only, so it links with whichever library holds the clock). The counter
// is atomic: movie decode threads read the clock while the test moves it.
class FakeClock {
public:
    static constexpr i64 kTicksPerSecond = 1000000000;

    FakeClock()
    {
        Ticks().store(1000 * kTicksPerSecond);
        previousSource = SetPerformanceCounterSource(&Counter);
        DestroyEngineClock();
        CreateEngineClock();
    }
    FakeClock(const FakeClock&) = delete;
    FakeClock& operator=(const FakeClock&) = delete;
    ~FakeClock()
    {
        DestroyEngineClock();
        SetPerformanceCounterSource(previousSource);
    }

    void Advance(const double seconds) { Ticks().fetch_add(static_cast<i64>(seconds * kTicksPerSecond)); }
    // How often the clock was read, on any thread: a test that reads it not itself sees when a
    // thread has seen the time it set.
    static i64 Reads() { return ReadCount().load(); }
    void Pause() { g_engineClock->Pause(); }
    void Resume() { g_engineClock->Resume(); }

private:
    static std::atomic<i64>& Ticks()
    {
        static std::atomic<i64> ticks {0};
        return ticks;
    }
    static std::atomic<i64>& ReadCount()
    {
        static std::atomic<i64> reads {0};
        return reads;
    }
    static LONGLONG Counter()
    {
        ReadCount().fetch_add(1);
        return Ticks().load();
    }

    PerformanceCounterSource previousSource = nullptr;
};
