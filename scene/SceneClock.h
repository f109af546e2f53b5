#pragma once

#include "platform/EngineClock.h"
#include "platform/Types.h"

// The engine clock as the scene reads it: 0 and no time at all without a clock.
inline i64 SceneClockNow()
{
    return g_engineClock != nullptr ? g_engineClock->Now() : 0;
}

inline f64 SceneSecondsSince(const i64 ticks)
{
    if (g_engineClock == nullptr || g_engineClock->Frequency() <= 0) {
        return 0.0;
    }
    return static_cast<f64>(g_engineClock->Now() - ticks) / static_cast<f64>(g_engineClock->Frequency());
}

// Holds the engine clock while a node enters, and leaves it paused when it was paused before.
class SceneClockHold {
public:
    SceneClockHold() : wasPaused(g_engineClock == nullptr || g_engineClock->IsPaused())
    {
        if (g_engineClock != nullptr) {
            g_engineClock->Pause();
        }
    }
    SceneClockHold(const SceneClockHold&) = delete;
    SceneClockHold& operator=(const SceneClockHold&) = delete;
    ~SceneClockHold()
    {
        if (!wasPaused && g_engineClock != nullptr) {
            g_engineClock->Resume();
        }
    }

private:
    bool wasPaused;
};
