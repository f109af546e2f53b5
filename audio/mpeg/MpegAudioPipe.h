#pragma once

#include "audio/pipe/DataPipe.h"

class MpegAudioDecoder;

// The front of the MPEG audio decoder: opening it probes the source, creates the decoder of the
// stream's layer and chains this pipe to the decoder's PCM output.
class MpegAudioPipe : public DataPipe {
public:
    MpegAudioPipe() = default;
    ~MpegAudioPipe() override;

    // format: 0 = 32-bit floats, else 16-bit samples; downsample 0..2 halves the rate that many
    // times; channels: 0 = as the source, 1 = mono, 2 = stereo, -2 = the mono mix on two channels.
    // 0, or -1 when the source holds no stream the decoder accepts.
    i32 Open(DataPipe* source, i32* rate, bool* stereo, i32 format, i32 downsample, i32 channels);

    // The decoder of the open stream, or null.
    MpegAudioDecoder* Decoder();
};
