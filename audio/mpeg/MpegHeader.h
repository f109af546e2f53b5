#pragma once

#include "platform/Types.h"

// Versions, layers and channel modes as the decoder numbers them.
enum MpegVersion : i32 { kMpeg1 = 0, kMpeg2 = 1, kMpeg25 = 2, kMpegVersionReserved = 3 };
enum MpegLayer : i32 { kLayer1 = 0, kLayer2 = 1, kLayer3 = 2, kLayerReserved = 3 };
enum MpegMode : i32 { kModeStereo = 0, kModeJointStereo = 1, kModeDualChannel = 2, kModeMono = 3 };

// The fields of one frame header.
struct MpegHeader {
    i32 layer = 0;
    bool crc = false;
    i32 bitrateIndex = 0;
    i32 rateIndex = 0;
    bool padding = false;
    i32 mode = 0;
    i32 modeExtension = 0;
    i32 version = 0;

    // Reads the four bytes of a header (the first two hold the sync); false when a field is
    // reserved or the bitrate is free format or invalid.
    bool Parse(const u8* bytes);
    // Reads the four bytes of a header of free bitrate (bitrate index 0) whose other fields Parse
    // takes; false for any other header.
    bool ParseFreeBitrate(const u8* bytes);
    i32 BitrateKbps() const;
    i32 SampleRate() const;
    i32 Channels() const { return mode == kModeMono ? 1 : 2; }
    // Bytes of the whole frame, header included.
    u32 FrameBytes() const;
    // Samples per channel of one frame.
    i32 SamplesPerFrame() const;
    // Whether a frame with this header is taken by the decoder as a later frame of the stream
    // that first begins: the same version, layer and rate, one channel exactly when first has one.
    bool Continues(const MpegHeader& first) const;
};

// Sample rate of a rate index (0..2) for a version; 0 for an invalid index.
i32 MpegSampleRate(i32 version, i32 rateIndex);
// Bitrate in kbit/s of a bitrate index; 0 for free format or an invalid index.
i32 MpegBitrateKbps(i32 version, i32 layer, i32 bitrateIndex);
