#pragma once

#include "platform/Types.h"

// The time the movie players pace themselves by: seconds on a monotonic clock, and waits.
class IMovieClock {
public:
    virtual ~IMovieClock() = default;
    virtual f64 Now() const = 0;
    virtual void Sleep(u32 milliseconds) = 0;
};

// The high-resolution performance counter and the system's sleep.
class SystemMovieClock final : public IMovieClock {
public:
    f64 Now() const override;
    void Sleep(u32 milliseconds) override;
};

// The process-wide system clock of the players.
IMovieClock& GetSystemMovieClock();
