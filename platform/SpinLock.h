#pragma once

#include <atomic>
#include <thread>

// A lock for critical sections of a few dozen instructions that never make a system call:
// waiters spin briefly, then yield. Constant-initialised, so it is ready before any static
// constructor runs.
class SpinLock {
public:
    constexpr SpinLock() = default;
    SpinLock(const SpinLock&) = delete;
    SpinLock& operator=(const SpinLock&) = delete;

    void lock()
    {
        while (held.exchange(true, std::memory_order_acquire)) {
            WaitWhileHeld();
        }
    }

    void unlock() { held.store(false, std::memory_order_release); }

private:
    void WaitWhileHeld() const
    {
        constexpr int kSpinsBeforeYield = 64;
        int spins = 0;
        while (held.load(std::memory_order_relaxed)) {
            if (++spins < kSpinsBeforeYield) {
#if defined(__x86_64__) || defined(__i386__)
                __builtin_ia32_pause();
#endif
                continue;
            }
            std::this_thread::yield();
        }
    }

    std::atomic<bool> held{false};
};
