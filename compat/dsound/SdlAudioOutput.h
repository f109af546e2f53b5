#pragma once

#include "compat/dsound/Mixer.h"

#include <cstdint>
#include <memory>

// The SDL output stream (44100 Hz, 16-bit stereo) whose callback renders the mixer. Offline
// outputs open nothing. Never call Pause or the destructor under the mixer's lock.
class SdlAudioOutput {
public:
    static std::shared_ptr<SdlAudioOutput> Open(bool offline);

    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;
    ~SdlAudioOutput();

    void Pause(bool paused);
    const std::shared_ptr<Mixer>& GetMixer() const { return mixer; }

private:
    SdlAudioOutput() = default;

    std::shared_ptr<Mixer> mixer = std::make_shared<Mixer>();
    std::uint32_t device = 0;
};
