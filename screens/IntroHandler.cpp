/*
 * Shows subtitle lines that arrive as messages and scrolls long ones in real time. The panel
 * message sets panelShown, which gates the rest: a text that comes while it is false still reaches
 * the control, but the box stays hidden and OnUpdate does not scroll.
 */
#include "screens/IntroHandler.h"

#include "game/AdventureMessage.h"
#include "gui/GuiStaticText.h"
#include "gui/IGuiScreen.h"

namespace {

constexpr ScreenControl kControls[] = {
    {"subtitle", IntroHandler::kSubtitle},
};

}  // namespace

IntroHandler::IntroHandler() : ScreenHandler(kControls) {}

bool IntroHandler::OnShow()
{
    panelShown = false;
    if (IGuiScreen* const screen = Screen()) {
        ShowBox(*screen, false);
    }
    return true;
}

i32 IntroHandler::OnMessage(const i32 msg, const intptr_t a, const intptr_t b)
{
    IGuiScreen* const screen = Screen();
    if (screen == nullptr) {
        return 0;
    }
    if (msg == kMessageSubtitlePanel) {
        panelShown = a != 0;
        // The box stays down even when the panel is switched on; a non-empty text has to raise it.
        ShowBox(*screen, false);
        screen->SendMessage(kSubtitle, kStaticTextSetText, 0, reinterpret_cast<intptr_t>(""));
    } else if (msg == kMessageSubtitleText) {
        // The box is up only while a line is shown: never empty before, between or after them.
        const char* const text = reinterpret_cast<const char*>(b);
        ShowBox(*screen, panelShown && text != nullptr && text[0] != '\0');
        screen->SendMessage(kSubtitle, kStaticTextSetText, 0, b);
        // The count is read back from the control, so the text must be set first. Four lines are
        // enough to start, but OnUpdate goes on only above four, so a count of four after a step
        // ends the scrolling.
        scrolling = screen->SendMessage(kSubtitle, kStaticTextLinesLeft, 0, 0) >= kLinesToScroll;
        if (scrolling) {
            scrollInterval = kScrollSeconds;
            nextInterval = kScrollSeconds;
            timer.Start();
        }
    }
    return 0;
}

void IntroHandler::ShowBox(IGuiScreen& screen, const bool shown)
{
    boxShown = shown;
    screen.SetGroupVisible(kPanelGroup, shown);
}

void IntroHandler::OnUpdate()
{
    IGuiScreen* const screen = Screen();
    if (screen == nullptr || !panelShown || !scrolling || timer.Elapsed() < scrollInterval) {
        return;
    }
    screen->SendMessage(kSubtitle, kStaticTextScrollStep, 0, 0);
    if (screen->SendMessage(kSubtitle, kStaticTextLinesLeft, 0, 0) > kLinesToScroll) {
        scrollInterval = nextInterval;
        timer.Start();
    } else {
        scrolling = false;
    }
}
