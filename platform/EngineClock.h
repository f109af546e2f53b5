#pragma once

#include "platform/Types.h"

#include <atomic>

// The game clock: performance-counter ticks that stand still while the game is held.
// Pauses do not nest: one Resume ends any number of Pause calls. Other threads may read Now()
// while the main thread pauses and resumes it.
class EngineClock {
public:
    EngineClock();

    // Ticks of game time; divide by Frequency() for seconds.
    i64 Now() const;
    i64 Frequency() const { return frequency; }
    bool IsPaused() const { return paused.load() != 0; }
    void Pause();
    void Resume();

private:
    i64 frequency = 0;
    std::atomic<i64> start {0};
    std::atomic<i64> elapsedAtPause {0};
    std::atomic<u32> paused {0};
};

extern EngineClock* g_engineClock;

// Game time now in ticks; 0 without a clock.
i64 EngineClockNow();
// Seconds of game time since a reading of EngineClockNow; 0 without a clock.
f64 EngineSecondsSince(i64 ticks);

// Creates g_engineClock (kept when it exists already); false when memory is refused.
bool CreateEngineClock();
void DestroyEngineClock();

// Frame-delta stopwatch in game time, on g_engineClock.
class ClockFrameTimer {
public:
    // Times from the game time now, with a delta and a last reading of 0.
    void Start();
    // Takes the game time since the last tick; true when it advanced. False without a clock.
    bool Tick();
    f32 Delta() const { return delta; }
    f32 Last() const { return last; }

private:
    i64 start = 0;
    f32 delta = 0.0f;
    f32 last = 0.0f;
};
