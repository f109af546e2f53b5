#pragma once

#include "audio/mpeg/MpegAudioDecoder.h"
#include "audio/mpeg/MpegKernels.h"
#include "audio/mpeg/MpegLayerTables.h"

// Layer II of MPEG-1 and MPEG-2 (lower sampling frequencies).
class MpegLayer2Decoder : public MpegAudioDecoder {
public:
    MpegLayer2Decoder() = default;
    ~MpegLayer2Decoder() override;

    bool DecodeFrame(u8* output) override;
    void SkipFrames(i32 k) override;
    bool Init(i32 version, i32 bitrate, i32 rate, bool stereo) override;

    // The allocation table of a frame of the stream (exposed for its choice by bitrate).
    static MpegAllocationTableId ChooseTable(i32 version, i32 rate, i32 bitrateKbps, i32 channels);

private:
    bool ReadSideInfo(const MpegAllocationTable& table, i32 channels, i32 bound);
    void ReadSamples(const MpegAllocationTable& table, i32 channels, i32 bound, i32 part);

    u8 allocation[2][32] = {};
    u8 scalefactor[2][32][3] = {};
    alignas(32) f32 samples[3][2][32] = {};
    const MpegKernels* kernels = &MpegBaselineKernels();
};
