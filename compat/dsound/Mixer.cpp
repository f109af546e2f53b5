#include "compat/dsound/Mixer.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::uint64_t kFrameOne = std::uint64_t{1} << 32;
constexpr float kFractionScale = 1.0f / 4294967296.0f;

float SampleAt(const SampleStore& store, const std::uint32_t frame, const std::uint32_t channel)
{
    const std::size_t offset = static_cast<std::size_t>(frame) * store.FrameBytes();
    if (store.bitsPerSample == 8) {
        return static_cast<float>((static_cast<int>(store.bytes[offset + channel]) - 128) * 256);
    }
    const std::size_t at = offset + static_cast<std::size_t>(channel) * 2;
    const auto value = static_cast<std::int16_t>(store.bytes[at] | (store.bytes[at + 1] << 8));
    return static_cast<float>(value);
}

std::int16_t ClampSample(const float sum)
{
    const long rounded = std::lrint(sum);
    return static_cast<std::int16_t>(std::clamp(rounded, -32768L, 32767L));
}

// Adds the voice's current frame and advances it; a once voice stops after its last frame.
void MixVoice(MixerVoice& voice, float& left, float& right)
{
    const SampleStore& store = *voice.store;
    const std::uint32_t frames = store.Frames();
    const std::uint64_t end = static_cast<std::uint64_t>(frames) * kFrameOne;
    if (voice.position >= end) {
        voice.playing = false;
        voice.position = 0;
        return;
    }
    const auto index = static_cast<std::uint32_t>(voice.position >> 32);
    std::uint32_t next = index + 1;
    if (next >= frames) {
        next = voice.looping ? 0 : index;
    }
    const float fraction = static_cast<float>(voice.position & 0xFFFFFFFFu) * kFractionScale;
    const std::uint32_t rightChannel = store.channels == 2 ? 1 : 0;
    const float a0 = SampleAt(store, index, 0);
    const float b0 = SampleAt(store, next, 0);
    const float a1 = SampleAt(store, index, rightChannel);
    const float b1 = SampleAt(store, next, rightChannel);
    left += (a0 + (b0 - a0) * fraction) * voice.gainLeft;
    right += (a1 + (b1 - a1) * fraction) * voice.gainRight;
    voice.position += MixerStep(voice);
    if (voice.position < end) {
        return;
    }
    if (voice.looping) {
        voice.position %= end;
    } else {
        voice.playing = false;
        voice.position = 0;
    }
}

} // namespace

std::uint64_t MixerStep(const MixerVoice& voice)
{
    const std::uint64_t frequency = voice.frequency != 0 ? voice.frequency : voice.store->rate;
    return (frequency << 32) / Mixer::kOutputRate;
}

float VolumeGain(const std::int32_t volume)
{
    if (volume <= -10000) {
        return 0.0f;
    }
    return static_cast<float>(std::pow(10.0, volume / 2000.0));
}

void PanGains(const std::int32_t pan, float& left, float& right)
{
    left = static_cast<float>(std::pow(10.0, -std::max(pan, 0) / 2000.0));
    right = static_cast<float>(std::pow(10.0, std::min(pan, 0) / 2000.0));
}

Mixer::Mixer()
{
    voices.reserve(256);
}

void Mixer::Attach(MixerVoice* voice)
{
    voices.push_back(voice);
}

void Mixer::Detach(MixerVoice* voice)
{
    voices.erase(std::remove(voices.begin(), voices.end(), voice), voices.end());
}

void Mixer::MixFrame(float& left, float& right)
{
    for (MixerVoice* voice : voices) {
        if (voice->playing) {
            MixVoice(*voice, left, right);
        }
    }
}

void Mixer::Render(std::int16_t* out, const std::uint32_t frames)
{
    const std::lock_guard<std::mutex> guard(mutex);
    for (std::uint32_t frame = 0; frame < frames; ++frame) {
        float left = 0.0f;
        float right = 0.0f;
        MixFrame(left, right);
        out[frame * 2] = ClampSample(left);
        out[frame * 2 + 1] = ClampSample(right);
    }
}
