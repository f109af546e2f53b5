#pragma once

// The sound output of tests that run the real program on the script's clock: the DirectSound
// layer's mixer with no SDL device, rendered as the clock moves, so a sound lasts as many frames
// as its length takes on that clock, however fast or loaded the machine is.

#include "compat/dsound/DSoundTest.h"
#include "compat/win32/Win32Types.h"

#include <array>
#include <cstdint>

class ScriptSoundOutput {
public:
    static constexpr LONGLONG kTicksPerSecond = 1'000'000'000;
    static constexpr std::uint32_t kOutputRate = 44100;

    // Devices created from now on output here.
    ScriptSoundOutput()
    {
        DirectSoundTestOptions options;
        options.offline = true;
        SetDirectSoundTestOptions(options);
    }
    ScriptSoundOutput(const ScriptSoundOutput&) = delete;
    ScriptSoundOutput& operator=(const ScriptSoundOutput&) = delete;
    ~ScriptSoundOutput() { SetDirectSoundTestOptions({}); }

    // SDL's own output for devices created from now on (a test of what happens where it opens none).
    static void UseSdlOutput() { SetDirectSoundTestOptions({}); }

    // Plays what the clock's step covers, whole output frames, the rest carried on.
    void Advance(const LONGLONG ticks)
    {
        if (ticks <= 0) {
            return;
        }
        const LONGLONG scaled = ticks * kOutputRate + carried;
        LONGLONG frames = scaled / kTicksPerSecond;
        carried = scaled % kTicksPerSecond;
        while (frames > 0) {
            const auto now = static_cast<std::uint32_t>(frames < kChunkFrames ? frames : kChunkFrames);
            if (!RenderDirectSoundOffline(chunk.data(), now)) {
                return;
            }
            frames -= now;
        }
    }

private:
    static constexpr LONGLONG kChunkFrames = 2048;
    std::array<std::int16_t, kChunkFrames * 2> chunk {};
    LONGLONG carried = 0;
};
