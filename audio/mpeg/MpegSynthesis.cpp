/*
 * Turns subband samples into interleaved PCM, one time step per Synthesize call. A step optionally
 * mixes and scales the channels, transforms them into the current row of a 16-row ring, sums
 * windowed rows into PCM, stores that at the output pointer and moves the ring on. Init must come
 * first, as it picks the window and kernels; it also resets the output pointer, volume, matrix and
 * equaliser, so these are set after it.
 */
#include "audio/mpeg/MpegSynthesis.h"

#include "audio/mpeg/MpegDct.h"
#include "audio/mpeg/MpegKernels.h"
#include "audio/mpeg/MpegSynthesisWindow.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

// Read in Init, so an instance keeps its window until it is initialised again.
std::atomic<bool> g_standardWindow{false};

// These entries give the same result as no matrix: left and right unchanged, a mix of half each,
// and a mono source at gain 1.
constexpr f32 kNeutralMatrix[9] = {1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.5f, 0.5f, 1.0f};

}  // namespace

void MpegSynthesis::UseStandardWindow(const bool standard)
{
    g_standardWindow = standard;
}

void MpegSynthesis::Init(const i32 sourceChannels, const i32 format, const i32 newDownsample,
                         const i32 channels)
{
    window = g_standardWindow ? &MpegStandardWindow() : &MpegCosineWindow();
    kernels = &MpegSelectedKernels();
    srcChannels = sourceChannels == 1 ? 1 : 2;
    const bool stereoSource = srcChannels == 2;
    mixDown = stereoSource && (channels == 1 || channels == -2);
    // A single synthesised channel goes to both outputs. A stereo source with channels = -2 has
    // mixDown and spread set: one synthesis, two output channels.
    spread = (!stereoSource && (channels == 2 || channels == -2)) || (stereoSource && channels == -2);
    if (channels == 0) {
        outChannels = srcChannels;
    } else {
        outChannels = (channels == 1) ? 1 : 2;
    }
    synthChannels = (stereoSource && !mixDown && !spread) ? 2 : 1;
    // The clamp limits the step to 32, 16 or 8 subbands, the sizes FillRing handles.
    downsample = std::clamp(newDownsample, 0, 2);
    bytesPerSample = format == kMpegFloat ? 4 : 2;
    matrixOn = false;
    eqOn = false;
    volume = 1.0f;
    output = nullptr;
    Reset();
}

void MpegSynthesis::Reset()
{
    slot = 0;
    std::memset(ring, 0, sizeof(ring));
}

void MpegSynthesis::SetMatrix(const f32* const entries)
{
    // The comparison is exact; switching the matrix off here lets unmixed samples skip
    // ProcessChannels.
    if (entries == nullptr || std::equal(entries, entries + 9, kNeutralMatrix)) {
        matrixOn = false;
        return;
    }
    std::copy(entries, entries + 9, matrix);
    matrixOn = true;
}

void MpegSynthesis::SetEqualiser(const f32* const gains)
{
    // Reads 32 gains even when downsampling uses fewer, so the caller must supply them all.
    if (gains == nullptr || std::all_of(gains, gains + kSubbands, [](const f32 g) { return g == 1.0f; })) {
        eqOn = false;
        return;
    }
    std::copy(gains, gains + kSubbands, eq);
    eqOn = true;
}

void MpegSynthesis::ProcessChannels(const f32 (*samples)[kSubbands], f32 (*work)[kSubbands]) const
{
    const i32 m = SubbandsUsed();
    const f32* left = samples[0];
    // For a mono source right aliases left, so samples[1] is not touched.
    const f32* right = srcChannels == 2 ? samples[1] : samples[0];
    if (!matrixOn) {
        if (mixDown) {
            for (i32 i = 0; i < m; ++i) {
                work[0][i] = (left[i] + right[i]) * 0.5f;
            }
        } else {
            std::copy(left, left + m, work[0]);
            if (synthChannels == 2) {
                std::copy(right, right + m, work[1]);
            }
        }
    } else if (mixDown) {
        for (i32 i = 0; i < m; ++i) {
            work[0][i] = left[i] * matrix[6] + right[i] * matrix[7];
        }
    } else if (synthChannels == 2) {
        for (i32 i = 0; i < m; ++i) {
            work[0][i] = matrix[0] * left[i] + matrix[1] * right[i];
            work[1][i] = matrix[3] * left[i] + matrix[4] * right[i];
        }
    } else {
        // Only a mono source gets here, because a stereo source is either mixed down or
        // synthesised as two channels.
        for (i32 i = 0; i < m; ++i) {
            work[0][i] = left[i] * matrix[8];
        }
    }
    // Volume and equaliser act after the mix, on the channels that are synthesised.
    for (i32 c = 0; c < synthChannels; ++c) {
        if (volume != 1.0f) {
            for (i32 i = 0; i < m; ++i) {
                work[c][i] *= volume;
            }
        }
        if (eqOn) {
            for (i32 i = 0; i < m; ++i) {
                work[c][i] *= eq[i];
            }
        }
    }
}

void MpegSynthesis::FillRing(const i32 channel, const f32* const subbandSamples)
{
    f32* const row = ring[channel][slot];
    const i32 m = SubbandsUsed();
    if (subbandSamples == nullptr) {
        // Silence still has to overwrite the row, or samples from 16 steps ago would sound again.
        // A row uses 2 * m values at the current downsampling.
        std::memset(row, 0, sizeof(f32) * 2 * m);
        return;
    }
    alignas(32) f32 dct[kSubbands];
    if (m == 32) {
        kernels->dct32(subbandSamples, dct);
        kernels->fillSlot32(dct, row);
        return;
    }
    if (m == 16) {
        MpegDct<16>::Run(subbandSamples, dct);
    } else {
        MpegDct<8>::Run(subbandSamples, dct);
    }
    MpegFillSlot(dct, m, row);
}

void MpegSynthesis::Window(const i32 channel, f32* const pcm) const
{
    const i32 m = SubbandsUsed();
    const f32* rows[kSlots];
    for (i32 tap = 0; tap < kSlots; ++tap) {
        // Tap t is the row written t steps ago, because slot counts down; odd taps take the row's
        // second half. With slot 14, tap 3 wraps to row 1. The mask needs kSlots to be a power of
        // two.
        rows[tap] = ring[channel][(slot + tap) & (kSlots - 1)] + ((tap & 1) != 0 ? m : 0);
    }
    kernels->windowSum(rows, window->coefficient[downsample], m, pcm);
}

void MpegSynthesis::Store(const f32 (*pcm)[kSubbands])
{
    const i32 m = SubbandsUsed();
    const bool twoSynthesised = synthChannels == 2;
    const i32 count = m * outChannels;
    alignas(32) f32 interleaved[2 * kSubbands];
    for (i32 j = 0; j < m; ++j) {
        if (outChannels == 1) {
            interleaved[j] = pcm[0][j];
        } else {
            interleaved[2 * j] = pcm[0][j];
            // A lone synthesised channel is copied to the right side as well.
            interleaved[2 * j + 1] = twoSynthesised ? pcm[1][j] : pcm[0][j];
        }
    }
    if (bytesPerSample == 4) {
        std::memcpy(output, interleaved, sizeof(f32) * count);
    } else {
        i16 samples[2 * kSubbands];
        kernels->toInt16(interleaved, count, samples);
        // Copied bytewise because output is a byte pointer with no promised alignment.
        std::memcpy(output, samples, sizeof(i16) * count);
    }
    // 32 samples on two 16-bit channels advance it by 128 bytes.
    output += count * bytesPerSample;
}

// Without mixing, matrix, volume or equaliser the channels go to the filter as they come.
bool MpegSynthesis::PassesChannelsThrough() const
{
    return !matrixOn && !mixDown && volume == 1.0f && !eqOn;
}

void MpegSynthesis::Synthesize(const f32 (*samples)[kSubbands])
{
    f32 work[2][kSubbands];
    const f32(*channels)[kSubbands] = samples;
    if (samples != nullptr && !PassesChannelsThrough()) {
        ProcessChannels(samples, work);
        channels = work;
    }
    for (i32 c = 0; c < synthChannels; ++c) {
        // Null samples pass null on for each channel, which clears its row.
        FillRing(c, channels != nullptr ? channels[c] : nullptr);
    }
    // Without an output the windowing is skipped, but the ring is still filled and advanced, so
    // later output continues from the right history.
    if (output != nullptr) {
        alignas(32) f32 pcm[2][kSubbands];
        for (i32 c = 0; c < synthChannels; ++c) {
            Window(c, pcm[c]);
        }
        Store(pcm);
    }
    // Must follow Window, which expects the newest row at slot. Slot 0 wraps to 15, the oldest
    // row, which the next step overwrites.
    slot = (slot - 1) & (kSlots - 1);
}
