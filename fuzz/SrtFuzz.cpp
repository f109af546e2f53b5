// The ".srt" subtitle reader on any bytes.
#include "game/SubtitleTrack.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, const std::size_t size)
{
    // A copy of exactly the input's size, so that a read past it is caught.
    const std::vector<char> bytes(data, data + size);
    const std::vector<SubtitleCue> cues = ParseSrt(bytes.data(), bytes.size());
    SubtitleTrack track;
    track.SetCues(cues);
    track.Update(1.0f);
    return 0;
}
