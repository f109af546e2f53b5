#pragma once

#include "platform/Types.h"

class DataBuffer;
class Stream;

// The most a reader takes whole into memory (an XML document, a picture, subtitles, a note, a
// sound decoded in memory): far above any real data file, so that a huge or sparse file is
// refused instead of taking the program's memory.
inline constexpr u32 kLargestWholeFile = 128u << 20;

// True when the bytes left in the stream, counted from its whole size (a file past 4 GiB too), are
// within kLargestWholeFile; otherwise the file, by the name it was opened with (may be empty), is
// said on stderr as refused.
bool FitsWholeRead(const Stream& stream, const char* name);
// The rest of the stream into out, when it fits as above; true when all of it came.
bool ReadWhole(Stream& stream, const char* name, DataBuffer& out);
