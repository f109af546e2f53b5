#include "compat/d3d8/D3D8FramePacer.h"

#include <cerrno>
#include <time.h>

namespace {

constexpr std::int64_t kSecond = 1'000'000'000;

} // namespace

void D3D8FramePacer::SetRate(const int hertz)
{
    const int rate = hertz >= kLowestRate && hertz <= kHighestRate ? hertz : kDefaultRate;
    period = kSecond / rate;
    nextRelease = 0;
}

std::int64_t D3D8FramePacer::AfterSwap(const std::int64_t swapStart, const std::int64_t swapEnd)
{
    const std::int64_t sinceLastFrame = lastFrameEnd != 0 ? swapEnd - lastFrameEnd : period;
    // The display holds frames to its period: a frame that came earlier was not held, whatever
    // its swap cost (software swaps copy the picture). A frame that came a period after the last
    // one was held when its swap blocked for a while.
    const bool displayWaited = sinceLastFrame >= period - period / 32 && swapEnd - swapStart >= period / 8;
    std::int64_t release = 0;
    if (displayWaited || nextRelease == 0 || swapEnd >= nextRelease + period) {
        nextRelease = swapEnd + period;
    } else {
        release = swapEnd < nextRelease ? nextRelease : 0;
        nextRelease += period;
    }
    lastFrameEnd = release != 0 ? release : swapEnd;
    return release;
}

std::int64_t D3D8FramePacer::Now()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * kSecond + now.tv_nsec;
}

void D3D8FramePacer::SleepUntil(const std::int64_t time)
{
    if (time <= 0) {
        return;
    }
    const timespec until {static_cast<time_t>(time / kSecond), static_cast<long>(time % kSecond)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}
