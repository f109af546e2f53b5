#pragma once

// Holds presented frames to the display's refresh where the swap does not wait for it (vertical
// sync refused or ignored: software GL, virtual displays, no display). Frames are released on a
// fixed grid of refresh periods, so the rate does not drift; a swap that waited re-anchors the
// grid to the display, which then does the pacing alone.

#include <cstdint>

class D3D8FramePacer {
public:
    // Refresh rates out of this range are taken as unknown.
    static constexpr int kDefaultRate = 60;
    static constexpr int kLowestRate = 20;
    static constexpr int kHighestRate = 1000;

    // Sets the refresh rate in Hz; 0 or a rate outside the range above means 60.
    void SetRate(int hertz);
    std::int64_t Period() const { return period; }

    // Times in nanoseconds of a monotonic clock: when the swap began and when it returned. The
    // answer is the time to sleep until, or 0 for no sleep.
    std::int64_t AfterSwap(std::int64_t swapStart, std::int64_t swapEnd);

    // Present: swaps through the function given, timed, then sleeps as AfterSwap says.
    template <typename Swap>
    void Present(Swap&& swap)
    {
        const std::int64_t start = Now();
        swap();
        SleepUntil(AfterSwap(start, Now()));
    }

    static std::int64_t Now();
    static void SleepUntil(std::int64_t time);

private:
    std::int64_t period = 1'000'000'000 / kDefaultRate;
    // When the next frame may leave; 0 before the first.
    std::int64_t nextRelease = 0;
    // When the last frame left: its swap's end, or the end of the sleep after it.
    std::int64_t lastFrameEnd = 0;
};
