#pragma once

#include "screens/ScreenFade.h"
#include "screens/SlotScreenHandler.h"

// "load": a slot holding a save asks first, then the screen fades to black with the sounds and
// loads the slot. A failed load leaves the screen open, with its sounds back, and says so.
class LoadHandler final : public SlotScreenHandler {
public:
    static constexpr i32 kConfirmMessage = 4;
    static constexpr i32 kConfirmReply = 1;
    // The box that tells of a failed load (OK only); its answer does nothing.
    static constexpr i32 kFailedMessage = 2;
    static constexpr i32 kFailedReply = 2;

    LoadHandler() = default;

    bool OnShow() override;
    void OnUpdate() override;
    void OnDraw() override;
    i32 OnMessage(i32 msg, intptr_t a, intptr_t b) override;

    const ScreenFade& Fade() const { return fade; }

private:
    ~LoadHandler() override = default;

    void OnSlotClicked(bool holdsSave) override;
    void LoadChosenSlot();

    ScreenFade fade;
    bool failurePending = false;
};
