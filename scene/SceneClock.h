#pragma once

#include "platform/EngineClock.h"
#include "platform/Types.h"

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
