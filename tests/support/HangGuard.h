#pragma once

#include <chrono>

// The limit of a test's wait on something that runs in real time (a decode or reader thread), late
// on a loaded machine: a minute from its making, long past any result, so that it only guards
// against a hang and never decides one.
class HangGuard {
public:
    static constexpr std::chrono::minutes kLimit {1};

    HangGuard() = default;
    // A guard of another length: several limits, for a wait that guards made at about the same
    // moment must see end first, or a shorter one where a test makes a hang on purpose.
    explicit HangGuard(const std::chrono::steady_clock::duration limit)
        : end(std::chrono::steady_clock::now() + limit)
    {
    }

    bool Expired() const { return std::chrono::steady_clock::now() > end; }
    // For a wait that takes its limit as a moment (std::future::wait_until).
    std::chrono::steady_clock::time_point End() const { return end; }

private:
    std::chrono::steady_clock::time_point end = std::chrono::steady_clock::now() + kLimit;
};
