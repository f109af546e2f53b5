#pragma once

#include "platform/PerfCounter.h"
#include "screens/ScreenHandler.h"

class IGuiScreen;

// "intro": the subtitle panel over the adventure intro, fed by the subtitle messages the game
// sends to the top screen; its box is up only while a line is shown. A text of four lines or more
// scrolls one line every 7.5 seconds of real time while more than four lines are left.
class IntroHandler final : public ScreenHandler {
public:
    static constexpr i32 kSubtitle = 16;
    static constexpr i32 kPanelGroup = 1;
    static constexpr f32 kScrollSeconds = 7.5f;
    static constexpr i32 kLinesToScroll = 4;

    IntroHandler();

    bool OnShow() override;
    i32 OnMessage(i32 msg, intptr_t a, intptr_t b) override;
    void OnUpdate() override;

    bool IsPanelShown() const { return panelShown; }
    // The box is on screen.
    bool IsBoxShown() const { return boxShown; }
    bool IsScrolling() const { return scrolling; }

private:
    ~IntroHandler() override = default;
    void ShowBox(IGuiScreen& screen, bool shown);

    bool panelShown = false;
    bool boxShown = false;
    bool scrolling = false;
    PerfCounter timer;
    f32 scrollInterval = kScrollSeconds;
    f32 nextInterval = kScrollSeconds;
};
