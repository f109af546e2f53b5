#pragma once

#include "platform/Types.h"

class IGuiScreen;
struct GameTime;

// The subtitle text scrolling away one line per interval of game time while more than four
// lines remain shown. The text control does the one-second step itself (its messages 2 and 3).
class SubtitleScroll {
public:
    static constexpr f32 kInterval = 7.5f;
    static constexpr i32 kLinesBeforeScroll = 3;
    static constexpr i32 kLinesKept = 4;

    explicit SubtitleScroll(const i32 textControl) : textControl(textControl) {}

    // Scrolling starts when the new text has more than three lines, else stops.
    void Begin(i32 lineCount, i64 now);
    void Stop() { scrolling = false; }
    void Update(IGuiScreen& screen, const GameTime& time);

    bool IsScrolling() const { return scrolling; }

private:
    i32 textControl;
    bool scrolling = false;
    i64 scrollStart = 0;
    f32 scrollInterval = kInterval;
    f32 nextInterval = kInterval;
};
