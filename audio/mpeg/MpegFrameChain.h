#pragma once

#include "platform/Types.h"

class DataPipe;

// The frames that follow each other from the pipe's start: the first a header the decoder
// accepts, each later one a header of the same stream where the one before it ends, each whole in
// the data. The decoder gives a frame of output for each of them, and more where it finds frames
// again past a break. Counted up to most, reading in blocks; the pipe is put back where it stood.
// 0 for a pipe that cannot seek.
i64 CountChainedFrames(DataPipe& pipe, i64 most);
