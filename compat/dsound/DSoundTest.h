#pragma once

// Test knobs of the DirectSound layer. They apply to devices created after the call.

#include <cstdint>

struct DirectSoundTestOptions {
    bool offline = false;              // no SDL device: the mixer runs only in RenderDirectSoundOffline
    bool unavailable = false;          // DirectSoundCreate8 fails
    std::uint32_t maxPrimaryRate = 0;  // the primary buffer refuses formats above this rate; 0 = none
};

void SetDirectSoundTestOptions(const DirectSoundTestOptions& options);

// Renders frames of 16-bit stereo from the newest offline device; false when it is gone.
bool RenderDirectSoundOffline(std::int16_t* out, std::uint32_t frames);
// How often the voices of the newest offline device were asked for their play position; 0 when it
// is gone. A render and a position read exclude each other, so a read counted after a render saw
// what it rendered.
std::uint64_t DirectSoundOfflinePositionReads();
