/*
 * Sums the playing voices into output frames, one frame at a time, and clamps only the finished
 * sum. Each voice reads its store at a 32.32 position, by plain copy or through the filter and its
 * window, and then moves on by MixerStep. Render holds the mutex for the whole block, so a voice
 * changes only between blocks. Voices are kept as raw pointers and must be detached before they
 * are destroyed.
 */
#include "compat/dsound/Mixer.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::uint64_t kFrameOne = std::uint64_t{1} << 32;

std::int16_t ClampSample(const float sum)
{
    const long rounded = std::lrint(sum);
    return static_cast<std::int16_t>(std::clamp(rounded, -32768L, 32767L));
}

void StopAtEnd(MixerVoice& voice)
{
    voice.playing = false;
    voice.position = 0;
    voice.window.Restart();
}

// The filtered frame of a voice at its position, from its window.
void Resample(const ResampleFilter& filter, MixerVoice& voice, const std::uint64_t step, float& left, float& right)
{
    const SampleStore& store = *voice.store;
    const auto fraction = static_cast<std::uint32_t>(voice.position);
    const bool stereo = store.channels == 2;
    if (!voice.window.IsFilled()) {
        voice.window.Fill(store, static_cast<std::uint32_t>(voice.position >> 32), voice.looping);
    }
    const SourceWindow& window = voice.window;
    // Up to one source frame per output frame the fixed kernel serves. Faster voices need a wider
    // one, or frequencies above half the output rate would fold back: at 88200 Hz the step is 2.0
    // and the scale 0.5.
    if (step <= kFrameOne) {
        constexpr int kBack = ResampleFilter::kUnitReach - 1;
        filter.UnitFrame(fraction, window.Left(kBack), stereo ? window.Right(kBack) : nullptr, left, right);
        return;
    }
    float coefficients[ResampleFilter::kMaxRun];
    const FilterRun run =
        filter.WideRun(fraction, static_cast<float>(kFrameOne) / static_cast<float>(step), coefficients);
    left = DotRun(coefficients, window.Left(run.back), run.count);
    right = stereo ? DotRun(coefficients, window.Right(run.back), run.count) : left;
}

// Adds the voice's current frame and advances it; a once voice stops after its last frame.
void MixVoice(const ResampleFilter& filter, MixerVoice& voice, float& left, float& right)
{
    const SampleStore& store = *voice.store;
    const std::uint64_t end = static_cast<std::uint64_t>(store.Frames()) * kFrameOne;
    // Also catches an empty store, where end is 0: even a looping voice stops here, so the modulo
    // below never divides by zero.
    if (voice.position >= end) {
        StopAtEnd(voice);
        return;
    }
    const std::uint64_t step = MixerStep(voice);
    const auto frame = static_cast<std::uint32_t>(voice.position >> 32);
    float voiceLeft = 0.0f;
    float voiceRight = 0.0f;
    // The fraction must be zero too: a voice set back to the output rate may still stand between
    // two frames.
    if (step == kFrameOne && static_cast<std::uint32_t>(voice.position) == 0) {
        // Whole frames at the output rate: the store's frame as it is.
        voice.window.Drop();
        voiceLeft = store.Sample(frame, 0);
        voiceRight = store.Sample(frame, store.channels == 2 ? 1 : 0);
    } else {
        Resample(filter, voice, step, voiceLeft, voiceRight);
    }
    left += voiceLeft * voice.gainLeft;
    right += voiceRight * voice.gainRight;
    const std::uint64_t next = voice.position + step;
    if (next >= end && !voice.looping) {
        StopAtEnd(voice);
        return;
    }
    // Counts whole frames crossed before any wrap: from 10.75 a step of 0.5 reaches 11.25 and
    // moves the window by 1.
    voice.window.Advance(store, frame, static_cast<std::uint32_t>((next >> 32) - frame), voice.looping);
    // The modulo keeps the fraction across the loop and copes with steps longer than the store:
    // with 100 frames, 100.5 becomes 0.5.
    voice.position = next < end ? next : next % end;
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
    // Twenty decibels are a factor of ten in amplitude, hence 2000: -600 gives about 0.501.
    return static_cast<float>(std::pow(10.0, volume / 2000.0));
}

void PanGains(const std::int32_t pan, float& left, float& right)
{
    left = static_cast<float>(std::pow(10.0, -std::max(pan, 0) / 2000.0));
    right = static_cast<float>(std::pow(10.0, std::min(pan, 0) / 2000.0));
}

Mixer::Mixer() : filter(ResampleFilter::Shared())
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
            MixVoice(filter, *voice, left, right);
        }
    }
}

// Must not be called while holding Lock(), as the mutex is not recursive.
std::uint64_t Mixer::PositionReads()
{
    const std::lock_guard<std::mutex> guard(mutex);
    return positionReads;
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
