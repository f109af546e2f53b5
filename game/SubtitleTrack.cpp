/*
 * Parses SRT subtitles into timed cues and shows them through the game as time advances. The
 * parser takes fixed groups of lines and reads the times from fixed columns. The track then walks
 * its cues forward with one index, so they must be in time order. Setting new cues is what starts
 * it over.
 */
#include "game/SubtitleTrack.h"

#include "game/IGame.h"

#include <string_view>
#include <utility>

namespace {

// Reads lines one after another, never past the data.
class LineReader {
public:
    LineReader(const char* data, const std::size_t size) : data(data), size(size) {}

    bool AtEnd() const { return position >= size; }

    // The next line without its end, cut to the kept length; false at the end of the data.
    bool Next(std::string_view& line)
    {
        if (AtEnd()) {
            return false;
        }
        const std::size_t start = position;
        while (position < size && data[position] != '\n' && data[position] != '\r') {
            ++position;
        }
        std::size_t length = position - start;
        // Only the returned text is cut. The position has already passed the whole line, so the
        // rest does not come back as a line of its own.
        if (length > kSrtLineSize - 1) {
            length = kSrtLineSize - 1;
        }
        line = std::string_view(data + start, length);
        // Taking an optional \r and then an optional \n makes "\r\n", "\n" and a lone "\r" each
        // count as one line end.
        if (position < size && data[position] == '\r') {
            ++position;
        }
        if (position < size && data[position] == '\n') {
            ++position;
        }
        return true;
    }

private:
    const char* data;
    std::size_t size;
    std::size_t position = 0;
};

// The decimal number of the digits at [column, column + width) of the line; what lies past the
// line's end counts as nothing, and the conversion stops at the first non-digit.
i32 NumberAt(const std::string_view line, const std::size_t column, const std::size_t width)
{
    i32 value = 0;
    for (std::size_t index = column; index < column + width && index < line.size(); ++index) {
        const char digit = line[index];
        if (digit < '0' || digit > '9') {
            break;
        }
        value = value * 10 + (digit - '0');
    }
    return value;
}

// The columns follow "HH:MM:SS,mmm": "00:01:02,500" gives 60 + 2 + 0.5 = 62.5 seconds. The
// separators are skipped, not checked.
f32 SecondsAt(const std::string_view line, const std::size_t column)
{
    const f32 hours = static_cast<f32>(NumberAt(line, column, 2));
    const f32 minutes = static_cast<f32>(NumberAt(line, column + 3, 2));
    const f32 seconds = static_cast<f32>(NumberAt(line, column + 6, 2));
    const f32 milliseconds = static_cast<f32>(NumberAt(line, column + 9, 3));
    return hours * 3600.0f + minutes * 60.0f + seconds + milliseconds * 0.001f;
}

void ShowSubtitle(const char* text)
{
    if (g_game != nullptr) {
        g_game->ShowSubtitle(text);
    }
}

}  // namespace

std::vector<SubtitleCue> ParseSrt(const char* const data, const std::size_t size)
{
    // The start time takes 12 characters and " --> " another 5, so the end time begins at column
    // 17.
    constexpr std::size_t kEndColumn = 17;
    std::vector<SubtitleCue> cues;
    if (data == nullptr) {
        return cues;
    }
    LineReader reader(data, size);
    std::string_view number;
    std::string_view times;
    std::string_view text;
    std::string_view separator;
    // A cue is four lines: number, times, one line of text and a separator. The number is read
    // only to get past it.
    while (reader.Next(number) && reader.Next(times) && reader.Next(text)) {
        SubtitleCue& cue = cues.emplace_back();
        cue.start = SecondsAt(times, 0);
        cue.end = SecondsAt(times, kEndColumn);
        cue.text = text;
        // The result is ignored because the last cue may end the data without a separator.
        reader.Next(separator);
    }
    return cues;
}

void SubtitleTrack::SetCues(std::vector<SubtitleCue> newCues)
{
    cues = std::move(newCues);
    currentCue = 0;
    // No cue has index -1, so the first one counts as not yet shown.
    shownCue = -1;
    active = !cues.empty();
}

void SubtitleTrack::Clear()
{
    SetCues({});
}

void SubtitleTrack::Update(const f32 time)
{
    if (!active) {
        return;
    }
    const i32 count = CueCount();
    // A jump in time can pass several cues in one call. The index never goes back, so an earlier
    // time does not bring old cues up again.
    while (currentCue < count && cues[static_cast<std::size_t>(currentCue)].end < time) {
        ShowSubtitle("");
        ++currentCue;
    }
    if (currentCue >= count) {
        active = false;
        return;
    }
    const SubtitleCue& cue = cues[static_cast<std::size_t>(currentCue)];
    // The test on shownCue sends each text once, not on every update. Both ends are included,
    // matching the loop above, which keeps a cue whose end equals the time.
    if (shownCue != currentCue && cue.start <= time && time <= cue.end) {
        ShowSubtitle(cue.text.c_str());
        shownCue = currentCue;
    }
}
