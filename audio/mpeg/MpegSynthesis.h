#pragma once

#include "platform/Types.h"

struct MpegKernels;
struct MpegSynthesisWindow;

// Output sample formats of MpegSynthesis::Init.
enum MpegSampleFormat : i32 { kMpegFloat = 0, kMpeg16Bit = 1 };

// The polyphase synthesis filter with the output options: downsampling, channel mixing, channel
// matrix, volume, subband equaliser and the sample format.
class MpegSynthesis {
public:
    static constexpr i32 kSubbands = 32;
    static constexpr i32 kSlots = 16;

    // channels: 0 = as the source, 1 = mono, 2 = stereo, -2 = the mono mix on two channels.
    void Init(i32 sourceChannels, i32 format, i32 downsample, i32 channels);
    // One step: 32 subband samples per source channel (samples[channel][subband]), or null for
    // silence. Writes (32 >> downsample) samples per output channel at the output pointer, when one
    // is set, and advances it.
    void Synthesize(const f32 (*samples)[kSubbands]);
    // Clears the filter state.
    void Reset();

    void SetOutput(u8* destination) { output = destination; }
    void SetVolume(f32 gain) { volume = gain; }
    // Nine matrix entries, or null to switch the matrix off (as does the neutral set).
    void SetMatrix(const f32* entries);
    // 32 subband gains, or null to switch the equaliser off (as do gains of exactly 1).
    void SetEqualiser(const f32* gains);

    i32 OutChannels() const { return outChannels; }
    i32 SourceChannels() const { return srcChannels; }
    i32 BytesPerSample() const { return bytesPerSample; }
    i32 Downsample() const { return downsample; }
    i32 SubbandsUsed() const { return kSubbands >> downsample; }

    // Selects the standard's window instead of the decoder's own for every later Init. Only for
    // comparisons with other decoders.
    static void UseStandardWindow(bool standard);

private:
    bool PassesChannelsThrough() const;
    void ProcessChannels(const f32 (*samples)[kSubbands], f32 (*work)[kSubbands]) const;
    void FillRing(i32 channel, const f32* subbandSamples);
    void Window(i32 channel, f32* pcm) const;
    void Store(const f32 (*pcm)[kSubbands]);

    i32 slot = 0;
    alignas(32) f32 ring[2][kSlots][2 * kSubbands] = {};
    u8* output = nullptr;
    bool mixDown = false;
    bool spread = false;
    i32 outChannels = 2;
    i32 downsample = 0;
    bool matrixOn = false;
    i32 srcChannels = 2;
    i32 synthChannels = 2;
    i32 bytesPerSample = 2;
    f32 matrix[9] = {};
    f32 eq[kSubbands] = {};
    bool eqOn = false;
    f32 volume = 1.0f;
    const MpegSynthesisWindow* window = nullptr;
    const MpegKernels* kernels = nullptr;
};
