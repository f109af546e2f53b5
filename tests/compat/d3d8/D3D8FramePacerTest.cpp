// Frame pacing on a simulated clock: frames that the swap does not hold leave on the refresh grid,
// frames the display holds are never held again.

#include "compat/d3d8/D3D8FramePacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <vector>

namespace {

constexpr std::int64_t kMillisecond = 1'000'000;
constexpr std::int64_t kSecond = 1000 * kMillisecond;

struct Display {
    bool swapWaits;           // the swap returns at the next refresh
    // Offset of the refresh grid from time zero, in nanoseconds; RunFrames reads it only when
    // swapWaits is set.
    std::int64_t refreshPhase;
};

struct Loop {
    const char* name;
    Display display;
    std::int64_t work;          // between frames
    std::int64_t swapCost;      // a swap that does not wait
    std::int64_t wakeLatency;   // a sleep ends this late
    int expectedRate;           // frames a second
};

std::ostream& operator<<(std::ostream& out, const Loop& loop)
{
    return out << loop.name;
}

// When each of `frames` frames left Present, on a 60 Hz display.
std::vector<std::int64_t> RunFrames(const Loop& loop, const int frames, const std::int64_t hitchFrame = -1)
{
    D3D8FramePacer pacer;
    pacer.SetRate(60);
    const std::int64_t period = pacer.Period();
    std::vector<std::int64_t> ends;
    std::int64_t now = kSecond;
    for (int frame = 0; frame < frames; ++frame) {
        // The default hitchFrame of -1 matches no frame. A hitch replaces the frame's work with
        // three periods, about 50 ms.
        now += frame == hitchFrame ? 3 * period : loop.work;
        const std::int64_t swapStart = now;
        if (loop.display.swapWaits) {
            const std::int64_t sincePhase = now - loop.display.refreshPhase;
            // The division rounds down, so adding one gives the first refresh strictly after now;
            // a swap begun exactly on a refresh waits a whole period. With now 1,001,000,000,
            // phase 3,000,000 and period 16,666,666 the quotient is 59, and the swap returns at
            // 1,002,999,960.
            now = loop.display.refreshPhase + (sincePhase / period + 1) * period;
        } else {
            now += loop.swapCost;
        }
        const std::int64_t release = pacer.AfterSwap(swapStart, now);
        // Zero lets the frame leave at once; another value is the time to sleep until. The pacer
        // is not told of a late wake-up and meets it only as a later start of the next swap.
        if (release != 0) {
            EXPECT_GT(release, now) << "frame " << frame;
            now = release + loop.wakeLatency;
        }
        ends.push_back(now);
    }
    return ends;
}

double RateOver(const std::vector<std::int64_t>& ends, const std::size_t first)
{
    // The ends bound one interval fewer than their number: 600 ends from index 10 give 589. There
    // must be more than first + 1 ends, or no interval is left.
    return static_cast<double>(ends.size() - 1 - first) * kSecond / static_cast<double>(ends.back() - ends[first]);
}

class FramePacerLoop : public testing::TestWithParam<Loop> {};

TEST_P(FramePacerLoop, HoldsTheRateOfTheDisplayAtMost)
{
    const Loop& loop = GetParam();
    const std::vector<std::int64_t> ends = RunFrames(loop, 600);
    // A wake-up 0.1 ms late on every frame would give about 59.6 frames a second if each release
    // were counted from the last wake-up, which this tolerance rejects.
    EXPECT_NEAR(RateOver(ends, 10), loop.expectedRate, 0.05);
}

constexpr Display kSwapReturnsAtOnce {false, 0};
constexpr Display kSwapWaitsForRefresh {true, 3 * kMillisecond};

INSTANTIATE_TEST_SUITE_P(D3D8FramePacer, FramePacerLoop,
    testing::Values(Loop {"FastFramesNoWait", kSwapReturnsAtOnce, kMillisecond, kMillisecond / 5, 0, 60},
        Loop {"FastFramesLateWakeups", kSwapReturnsAtOnce, kMillisecond, kMillisecond / 5, kMillisecond / 10, 60},
        Loop {"SlowSwapNoWait", kSwapReturnsAtOnce, kMillisecond, 6 * kMillisecond, 0, 60},
        Loop {"SlowSwapLongFrameNoWait", kSwapReturnsAtOnce, 8 * kMillisecond, 6 * kMillisecond, 0, 60},
        Loop {"FramesNearAPeriodNoWait", kSwapReturnsAtOnce, 16 * kMillisecond, kMillisecond / 5, 0, 60},
        Loop {"SlowFramesNoWait", kSwapReturnsAtOnce, 20 * kMillisecond - kMillisecond / 5, kMillisecond / 5, 0, 50},
        Loop {"FastFramesDisplayWaits", kSwapWaitsForRefresh, kMillisecond, 0, 0, 60},
        Loop {"FullFramesDisplayWaits", kSwapWaitsForRefresh, 15 * kMillisecond, 0, 0, 60}),
    [](const testing::TestParamInfo<Loop>& info) { return info.param.name; });

TEST(D3D8FramePacer, NeverHoldsAFrameTheDisplayHeld)
{
    D3D8FramePacer pacer;
    pacer.SetRate(60);
    const std::int64_t period = pacer.Period();
    std::int64_t refresh = kSecond;
    for (int frame = 0; frame < 100; ++frame) {
        // The swap takes about 12.5 ms on even frames and 5.6 ms on odd ones. SlowSwapNoWait needs
        // holds after swaps of 6 ms, so the length of a swap alone does not decide.
        refresh += period;
        // Most of the period in the swap, or only the end of it after a long frame.
        const std::int64_t swapStart = refresh - (frame % 2 == 0 ? period * 3 / 4 : period / 3);
        EXPECT_EQ(pacer.AfterSwap(swapStart, refresh), 0) << "frame " << frame;
    }
}

TEST(D3D8FramePacer, AFrameFarBehindStartsTheGridAgainWithoutABurst)
{
    const Loop fast {"", kSwapReturnsAtOnce, kMillisecond, kMillisecond / 5, 0, 60};
    const std::vector<std::int64_t> ends = RunFrames(fast, 120, 60);
    std::int64_t shortest = ends[1] - ends[0];
    // The first gap compared runs from frame 61 to 62, leaving out the hitch at frame 60 and the
    // gap right after it. Frames released in a burst would be only 1.2 ms apart.
    for (std::size_t frame = 62; frame < ends.size(); ++frame) {
        shortest = std::min(shortest, ends[frame] - ends[frame - 1]);
    }
    const std::int64_t period = kSecond / 60;
    EXPECT_GE(shortest, period - 1) << "frames after the hitch left no closer than a period";
    EXPECT_NEAR(RateOver(ends, 62), 60.0, 0.05);
}

TEST(D3D8FramePacer, RatesOutsideTheRangeAreSixtyHertz)
{
    struct Case {
        int hertz;
        std::int64_t period;
    };
    // Periods are whole nanoseconds rounded down: 75 Hz gives 13,333,333 and 144 Hz gives
    // 6,944,444.
    for (const Case& test : {Case {0, kSecond / 60}, Case {-75, kSecond / 60}, Case {5, kSecond / 60},
             Case {100000, kSecond / 60}, Case {75, kSecond / 75}, Case {144, kSecond / 144}}) {
        D3D8FramePacer pacer;
        pacer.SetRate(test.hertz);
        EXPECT_EQ(pacer.Period(), test.period) << test.hertz << " Hz";
    }
}

} // namespace
