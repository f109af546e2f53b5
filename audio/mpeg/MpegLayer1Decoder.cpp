#include "audio/mpeg/MpegLayer1Decoder.h"

#include "audio/mpeg/MpegLayerTables.h"

#include <cstring>

namespace {

constexpr i32 kSubbands = 32;
constexpr i32 kSteps = 12;

// 2 / (2^(n+1) - 1): the requantisation factor of an allocation of n + 1 bits.
f32 AllocationFactor(const u32 allocation)
{
    // Allocation 1 means 2-bit codes and a factor of 2 / 3, so the centred codes -1, 0 and 1
    // become -2/3, 0 and 2/3.
    return 2.0f / static_cast<f32>((1u << (allocation + 1)) - 1);
}

}  // namespace

MpegLayer1Decoder::~MpegLayer1Decoder()
{
    Close();
}

bool MpegLayer1Decoder::Init(const i32, const i32 bitrate, const i32 rate, const bool)
{
    if (layer != kLayer1 || rate <= 0) {
        return false;
    }
    const i64 slots = 12LL * bitrate;
    SetLengthTerms(4, static_cast<i32>(slots / rate), static_cast<i32>(slots % rate), rate, 2, 384);
    return true;
}

bool MpegLayer1Decoder::ReadAllocation(const i32 channels, const i32 bound)
{
    for (i32 sb = 0; sb < kSubbands; ++sb) {
        for (i32 ch = 0; ch < channels; ++ch) {
            if (sb < bound) {
                allocation[ch][sb] = static_cast<u8>(GetBits(4));
            } else if (ch == 0) {
                allocation[0][sb] = static_cast<u8>(GetBits(4));
            } else {
                allocation[1][sb] = allocation[0][sb];
            }
        }
    }
    // Counts the bits still to be read before any is used. A shared subband has one set of codes
    // but a scalefactor for each channel: allocation 3 in stereo costs 2 * 6 + 12 * 4 = 60 bits.
    i64 bits = 0;
    for (i32 sb = 0; sb < kSubbands; ++sb) {
        for (i32 ch = 0; ch < channels; ++ch) {
            const u32 a = allocation[ch][sb];
            if (a == 15) {
                return false;
            }
            if (a != 0) {
                bits += 6;
                if (sb < bound || ch == 0) {
                    bits += kSteps * (a + 1);
                }
            }
        }
    }
    return bits <= BitsLeftInFrame();
}

bool MpegLayer1Decoder::DecodeFrame(u8* const output)
{
    if (!ReadHeader()) {
        return false;
    }
    synthesis.SetOutput(output);
    const i32 channels = header.Channels();
    const i32 bound = header.mode == kModeJointStereo ? 4 * (header.modeExtension + 1)
                                                       : (channels == 1 ? 0 : kSubbands);
    // A single channel has no bound: every subband is its own.
    const i32 channelBound = channels == 1 ? kSubbands : bound;
    if (!ReadAllocation(channels, channelBound)) {
        for (i32 step = 0; step < kSteps; ++step) {
            synthesis.Synthesize(nullptr);
        }
        SkipToFrameEnd();
        return true;
    }
    const f32* const scalefactors = MpegScalefactors();
    for (i32 sb = 0; sb < kSubbands; ++sb) {
        for (i32 ch = 0; ch < channels; ++ch) {
            const u32 a = allocation[ch][sb];
            // No scalefactor is sent for allocation 0, so reading one here would shift all the
            // bits that follow.
            factor[ch][sb] = a != 0 ? scalefactors[GetBits(6)] * AllocationFactor(a) : 0.0f;
        }
    }
    for (i32 step = 0; step < kSteps; ++step) {
        for (i32 sb = 0; sb < kSubbands; ++sb) {
            const u32 a = allocation[0][sb];
            if (sb >= channelBound) {
                // The code is read once and scaled by each channel's own factor. Subtracting 2^a -
                // 1 centres it: for a = 2 the 3-bit code 3 becomes 0.
                const f32 code = a != 0 ? static_cast<f32>(static_cast<i32>(GetBits(a + 1)) + 1 - (1 << a)) : 0.0f;
                samples[0][sb] = code * factor[0][sb];
                samples[1][sb] = code * factor[1][sb];
                continue;
            }
            for (i32 ch = 0; ch < channels; ++ch) {
                const u32 bits = allocation[ch][sb];
                samples[ch][sb] = bits != 0
                    ? static_cast<f32>(static_cast<i32>(GetBits(bits + 1)) + 1 - (1 << bits)) * factor[ch][sb]
                    : 0.0f;
            }
        }
        if (channels == 1) {
            std::memcpy(samples[1], samples[0], sizeof(samples[0]));
        }
        synthesis.Synthesize(samples);
    }
    SkipToFrameEnd();
    return true;
}

void MpegLayer1Decoder::SkipFrames(const i32 k)
{
    synthesis.SetOutput(nullptr);
    for (i32 step = 0; step < k * kSteps; ++step) {
        synthesis.Synthesize(nullptr);
    }
    // k = 0 decodes two frames without output, k = 1 decodes one, and from k = 2 on the silent
    // steps above are all that runs.
    for (i32 i = k; i < 2; ++i) {
        if (!DecodeFrame(nullptr)) {
            break;
        }
    }
}
