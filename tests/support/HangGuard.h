#pragma once

#include <chrono>

// The limit of a test's wait on something that runs in real time (a decode or reader thread), late
// on a loaded machine: a minute from its making, long past any result, so that it only guards
// against a hang and never decides one.
class HangGuard {
public:
    bool Expired() const { return std::chrono::steady_clock::now() > end; }
    // For a wait that takes its limit as a moment (std::future::wait_until).
    std::chrono::steady_clock::time_point End() const { return end; }

private:
    std::chrono::steady_clock::time_point end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
};
