/*
 * Opens a source by probing it for its layer, setting up the matching decoder and attaching that
 * decoder beneath this pipe. Open can be called again, since it closes the earlier chain first.
 */
#include "audio/mpeg/MpegAudioPipe.h"

#include "audio/mpeg/MpegLayer1Decoder.h"
#include "audio/mpeg/MpegLayer2Decoder.h"
#include "audio/mpeg/MpegLayer3Decoder.h"
#include "audio/mpeg/MpegProbe.h"

#include <memory>
#include <new>

namespace {

std::unique_ptr<MpegAudioDecoder> CreateDecoder(const i32 layer)
{
    switch (layer) {
    case kLayer1:
        // A failed allocation gives null, which Open reports as -1.
        return std::unique_ptr<MpegAudioDecoder>(new (std::nothrow) MpegLayer1Decoder);
    case kLayer2:
        return std::unique_ptr<MpegAudioDecoder>(new (std::nothrow) MpegLayer2Decoder);
    case kLayer3:
        return std::unique_ptr<MpegAudioDecoder>(new (std::nothrow) MpegLayer3Decoder);
    default:
        return nullptr;
    }
}

}  // namespace

MpegAudioPipe::~MpegAudioPipe()
{
    Close();
}

i32 MpegAudioPipe::Open(DataPipe* const source, i32* const rate, bool* const stereo, const i32 format,
                        const i32 downsample, const i32 channels)
{
    Close();
    MpegStreamInfo info;
    if (source == nullptr || !MpegProbe(*source, info)) {
        return -1;
    }
    std::unique_ptr<MpegAudioDecoder> decoder = CreateDecoder(info.layer);
    if (!decoder || !decoder->Setup(source, rate, stereo, format, downsample, channels)) {
        return -1;
    }
    // Attached only after Setup succeeds; until then the unique_ptr frees the decoder on failure.
    Attach(decoder.release(), true, 0, -1, -1, -1);
    return 0;
}

MpegAudioDecoder* MpegAudioPipe::Decoder()
{
    DataPipe* const innermost = Innermost();
    // With nothing attached the innermost pipe is this one. The cast relies on Open attaching
    // nothing but an MpegAudioDecoder.
    return innermost != this ? static_cast<MpegAudioDecoder*>(innermost) : nullptr;
}
