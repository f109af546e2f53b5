#pragma once

#include "compat/dsound/ResampleFilter.h"
#include "compat/dsound/SampleStore.h"
#include "compat/dsound/SourceWindow.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// One playing copy of a store. Every field is read and written under the mixer's lock.
struct MixerVoice {
    std::shared_ptr<SampleStore> store;
    bool playing = false;
    bool looping = false;
    std::uint64_t position = 0;    // frames, 32.32 fixed point
    std::uint32_t frequency = 0;   // 0 = the store's own rate
    float gainLeft = 1.0f;
    float gainRight = 1.0f;
    SourceWindow window;
};

// Mixes the attached voices into 16-bit stereo at a fixed output rate. A voice that steps one
// whole frame per output frame gives its samples as they are; any other goes through the
// band-limited filter. Render is the SDL callback's work and also runs offline for tests.
class Mixer {
public:
    static constexpr std::uint32_t kOutputRate = 44100;

    Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // Takes the lock; allocates nothing.
    void Render(std::int16_t* out, std::uint32_t frames);

    // Callers hold Lock() for these.
    void Attach(MixerVoice* voice);
    void Detach(MixerVoice* voice);

    std::mutex& Lock() { return mutex; }

    // Reads of a voice's play position; the reader holds Lock() for CountPositionRead.
    void CountPositionRead() { ++positionReads; }
    // Takes the lock.
    std::uint64_t PositionReads();

private:
    void MixFrame(float& left, float& right);

    const ResampleFilter& filter;
    std::mutex mutex;
    std::vector<MixerVoice*> voices;
    std::uint64_t positionReads = 0;
};

// Position step per output frame for a voice.
std::uint64_t MixerStep(const MixerVoice& voice);
// Gain of a volume in hundredths of a decibel (-10000 and below is silence).
float VolumeGain(std::int32_t volume);
// Channel gains of a pan in hundredths of a decibel: negative attenuates the right channel.
void PanGains(std::int32_t pan, float& left, float& right);
