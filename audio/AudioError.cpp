/*
 * Looks up the fixed text of a result code.
 */
#include "audio/AudioError.h"

namespace {

// The code is the index, so the order has to follow AudioError: entry 8, kAudioNoMemory, is "Not
// enough memory".
constexpr const char* kTexts[kAudioErrorCount] = {
    "Unknown audio system error",
    "Bad channel or sample handle",
    "Invalid parameter passed",
    "Invalid audio system call",
    "Bad audio device identifier",
    "No audio device found",
    "Audio device is busy",
    "Bad audio data format",
    "Not enough memory",
    "Not enough device memory",
    "File not found",
    "Bad file format",
};

} // namespace

const char* AudioErrorText(const u32 code)
{
    return code < kAudioErrorCount ? kTexts[code] : kTexts[0];
}
