/*
 * Peeks at a frame header, takes the stream format from it and, where it can seek, hops from
 * header to header to average the bitrate before going back to the start position.
 */
#include "audio/mpeg/MpegProbe.h"

#include "audio/mpeg/MpegHeader.h"
#include "audio/pipe/DataPipe.h"

namespace {

constexpr i32 kProbeFrames = 8;

}  // namespace

bool MpegProbe(DataPipe& source, MpegStreamInfo& info)
{
    const i32 start = source.Control(kPipeGetPosition, nullptr, 0);
    const bool seekable = (source.GetFlags() & kPipeSeekable) != 0;
    i64 bitrateSum = 0;
    i32 frames = 0;
    for (i32 attempt = 0; attempt < kProbeFrames; ++attempt) {
        u8 bytes[4] = {};
        MpegHeader header;
        if (source.Peek(bytes, 4) < 4 || !header.Parse(bytes)) {
            break;
        }
        if (attempt == 0) {
            info.layer = header.layer;
            info.version = header.version;
            info.rate = header.SampleRate();
            info.stereo = header.mode != kModeMono;
        } else if (header.layer != info.layer || header.version != info.version ||
                   header.SampleRate() != info.rate) {
            // A frame of another format ends the probe uncounted; the frames before it still give
            // a result.
            break;
        }
        bitrateSum += static_cast<i64>(header.BitrateKbps()) * 1000;
        ++frames;
        if (!seekable || header.layer != kLayer3) {
            break;
        }
        const i32 skip = static_cast<i32>(header.FrameBytes());
        const i32 here = source.Control(kPipeGetPosition, nullptr, 0);
        // A seek that lands elsewhere, as at the end of the data, also keeps what was gathered.
        if (source.SeekRelative(skip) != here + skip) {
            break;
        }
    }
    if (seekable) {
        source.Seek(start);
    }
    // With no frame counted, info has not been written to.
    if (frames == 0) {
        return false;
    }
    // Frames of 128 and 192 kbit/s give 160000.
    info.bitrate = static_cast<i32>(bitrateSum / frames);
    return true;
}
