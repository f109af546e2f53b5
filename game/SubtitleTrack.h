#pragma once

#include "platform/Types.h"

#include <cstddef>
#include <string>
#include <vector>

struct SubtitleCue {
    f32 start = 0.0f;
    f32 end = 0.0f;
    std::string text;
};

// The longest ".srt" line kept, with its terminating zero; longer lines are cut.
inline constexpr std::size_t kSrtLineSize = 496;

// The cues of an ".srt" file: four lines per cue (number, "HH:MM:SS,mmm --> HH:MM:SS,mmm", one
// line of text, blank). Lines end at a line feed, a carriage return and line feed, or a lone
// carriage return. A last cue cut after its text still counts; one cut before it does not.
std::vector<SubtitleCue> ParseSrt(const char* data, std::size_t size);

// Shows each cue through the game's subtitle while its time runs: a cue is shown once when its
// start has come, and replaced by the empty subtitle when its end has passed.
class SubtitleTrack {
public:
    // The cues replace the old ones; the track is active when there are any.
    void SetCues(std::vector<SubtitleCue> newCues);
    void Clear();
    // Time in seconds since the cues' zero.
    void Update(f32 time);

    bool IsActive() const { return active; }
    i32 CueCount() const { return static_cast<i32>(cues.size()); }
    i32 ShownCue() const { return shownCue; }

private:
    std::vector<SubtitleCue> cues;
    i32 shownCue = -1;
    i32 currentCue = 0;
    bool active = false;
};
