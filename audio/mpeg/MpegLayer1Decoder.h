#pragma once

#include "audio/mpeg/MpegAudioDecoder.h"

// Layer I of MPEG-1 and MPEG-2 (lower sampling frequencies).
class MpegLayer1Decoder : public MpegAudioDecoder {
public:
    MpegLayer1Decoder() = default;
    ~MpegLayer1Decoder() override;

    bool DecodeFrame(u8* output) override;
    void SkipFrames(i32 k) override;
    bool Init(i32 version, i32 bitrate, i32 rate, bool stereo) override;

private:
    bool ReadAllocation(i32 channels, i32 bound);

    u8 allocation[2][32] = {};
    f32 factor[2][32] = {};
    alignas(32) f32 samples[2][32] = {};
};
