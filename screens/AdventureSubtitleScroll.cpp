/*
 * Sends the text control one scroll step per elapsed interval and stops once few enough lines
 * remain.
 */
#include "screens/AdventureSubtitleScroll.h"

#include "gui/GuiStaticText.h"
#include "gui/IGuiScreen.h"
#include "screens/AdventureGameTime.h"

void SubtitleScroll::Begin(const i32 lineCount, const i64 now)
{
    if (lineCount <= kLinesBeforeScroll) {
        scrolling = false;
        return;
    }
    scrolling = true;
    scrollInterval = kInterval;
    nextInterval = kInterval;
    scrollStart = now;
}

void SubtitleScroll::Update(IGuiScreen& screen, const GameTime& time)
{
    if (!scrolling || time.SecondsSince(scrollStart) < scrollInterval) {
        return;
    }
    // The step goes out before the count is read, so a four-line text, which passes the test in
    // Begin, still gets one.
    screen.SendMessage(textControl, kStaticTextScrollStep, 0, 0);
    if (screen.SendMessage(textControl, kStaticTextLinesLeft, 0, 0) > kLinesKept) {
        scrollInterval = nextInterval;
        scrollStart = time.now;
        return;
    }
    scrolling = false;
}
