#pragma once

#include "platform/EngineClock.h"
#include "platform/Types.h"

// One reading of the engine clock, taken once per frame; all zero without a clock.
struct GameTime {
    i64 now = 0;
    i64 frequency = 0;

    static GameTime Read()
    {
        if (g_engineClock == nullptr) {
            return {};
        }
        return {g_engineClock->Now(), g_engineClock->Frequency()};
    }

    // 0 without a clock.
    f64 SecondsSince(const i64 start) const
    {
        return frequency > 0 ? static_cast<f64>(now - start) / static_cast<f64>(frequency) : 0.0;
    }
};
