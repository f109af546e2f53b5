#pragma once

// The program's clock for tests that run the real program: a fixed step per presented frame.

#include "compat/win32/Win32Types.h"

#include <algorithm>
#include <mutex>

// 20 ms per presented frame unless another step is given. A wait that polls the clock many times
// within one frame (a movie pacing its next picture) sees it creep on by a millisecond per read, so
// it cannot hang on a clock that only moves between frames; the next frame starts after the creep.
class ScriptClockState {
public:
    explicit ScriptClockState(const LONGLONG frameTicks = 20'000'000) : frameStep(frameTicks) {}

    LONGLONG Read()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        ++readsThisFrame;
        if (readsThisFrame > kFreeReads) {
            creep += kCreepTicks;
        }
        return ticks + creep;
    }

    // Movies pace the frames they are shown in: a step of one movie frame (40 ms at 25 fps)
    // lets them play without waiting on the creep.
    void SetFrameStep(const LONGLONG frameTicks)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        frameStep = frameTicks;
    }

    // Moves on to the next frame; the ticks the clock moved since the last one.
    LONGLONG NextFrame()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        const LONGLONG step = std::max(frameStep, creep + 1);
        ticks += step;
        creep = 0;
        readsThisFrame = 0;
        return step;
    }

private:
    static constexpr LONGLONG kFreeReads = 500;
    static constexpr LONGLONG kCreepTicks = 1'000'000;
    LONGLONG frameStep;
    std::mutex mutex;
    LONGLONG ticks = 0;
    LONGLONG creep = 0;
    LONGLONG readsThisFrame = 0;
};

