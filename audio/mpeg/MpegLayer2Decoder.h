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
    // One allocated subband of one channel, in the order of the frame's sample codes.
    struct CodeSlot {
        u8 subband;
        u8 channel;
        u8 bits;
        u8 groupedTable;  // kUngrouped, or the table of grouped codes
        i32 offset;
        bool joint;  // above the bound: the code serves both channels
    };
    static constexpr u8 kUngrouped = 0xFF;

    bool ReadSideInfo(const MpegAllocationTable& table, i32 channels, i32 bound);
    void PrepareFrame(const MpegAllocationTable& table, i32 channels, i32 bound);
    void ReadSamples(i32 channels, i32 part);

    u8 allocation[2][32] = {};
    u8 scalefactor[2][32][3] = {};
    CodeSlot slots[64] = {};
    i32 slotCount = 0;
    alignas(32) i32 centred[3][2][32] = {};
    alignas(32) f32 steps[2][32] = {};
    alignas(32) f32 scales[3][2][32] = {};
    alignas(32) f32 samples[3][2][32] = {};
    const MpegKernels* kernels = &MpegBaselineKernels();
};
