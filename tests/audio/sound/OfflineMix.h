#pragma once

// The offline mixer of the DirectSound layer rendered by the test, in steps of 10 ms, as the sound
// device would play them: a voice moves on only as the test renders.

#include "compat/dsound/DSoundTest.h"
#include "compat/win32/Win32Time.h"
#include "tests/support/HangGuard.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>

namespace sound_test {

class OfflineMix {
public:
    static constexpr std::uint32_t kStepFrames = 441;

    // Renders one step.
    void Step()
    {
        RenderDirectSoundOffline(out.data(), kStepFrames);
        lastPeak = 0;
        for (const std::int16_t sample : out) {
            lastPeak = std::max(lastPeak, std::abs(static_cast<int>(sample)));
        }
    }
    // The loudest sample of the last step.
    int LastPeak() const { return lastPeak; }

    // Renders one step, then waits while running() holds until the voice positions were read twice
    // more: a stream's decode thread reads its voice's position once a turn and refills or ends
    // between two reads, so it has then done what the step asked of it. False when it hung.
    bool StepAwaited(const std::function<bool()>& running)
    {
        Step();
        const std::uint64_t reads = DirectSoundOfflinePositionReads();
        const HangGuard guard;
        while (running() && DirectSoundOfflinePositionReads() < reads + 2) {
            if (guard.Expired()) {
                return false;
            }
            Sleep(1);
        }
        return true;
    }

    // Renders steps until done() holds after one, and at least the seconds given. A stream's decode
    // thread starts and stops its voice in real time, late on a loaded machine, so a real
    // millisecond passes between steps and the wait ends only on done(). False when it hung.
    bool Until(const std::function<bool()>& done, const double atLeastSeconds = 0.0)
    {
        const int leastSteps = static_cast<int>(atLeastSeconds * 100.0 + 0.5);
        const HangGuard guard;
        for (int steps = 1;; ++steps) {
            Step();
            if (done() && steps >= leastSteps) {
                return true;
            }
            if (guard.Expired()) {
                return false;
            }
            Sleep(1);
        }
    }

private:
    std::array<std::int16_t, kStepFrames * 2> out {};
    int lastPeak = 0;
};

}  // namespace sound_test
