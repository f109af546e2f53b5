#pragma once

#include "platform/Types.h"

// Real-time stopwatch on the high-resolution performance counter.
class PerfCounter {
public:
    // Fetches the process-wide counter frequency on the first call, then starts.
    void Start();
    void Restart();
    // Seconds since the start; 0 while no counter of the process has started.
    f64 Elapsed() const;

private:
    i64 start = 0;
};

// Frame-delta stopwatch in real time.
class FrameTimer {
public:
    // Starts the counter with a delta and a last reading of 0.
    void Start();
    // Takes the time since the last tick; true when it advanced.
    bool Tick();
    f32 Delta() const { return delta; }
    f32 Last() const { return last; }

private:
    PerfCounter counter;
    f32 delta = 0.0f;
    f32 last = 0.0f;
};
