#pragma once

#include "platform/Types.h"

class DataPipe;

// What the first frames of a stream say.
struct MpegStreamInfo {
    i32 layer = 0;
    i32 version = 0;
    i32 rate = 0;        // Hz
    bool stereo = false;
    i32 bitrate = 0;     // bit/s; the average of the first 8 frames of a seekable layer III stream
};

// Reads the frame header at the source's position (and, for layer III on a seekable source, the
// headers of up to 8 frames); the source is put back where it was. False when no valid header is
// there.
bool MpegProbe(DataPipe& source, MpegStreamInfo& info);
