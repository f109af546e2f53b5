#pragma once

#include "screens/SlotScreenHandler.h"

// "save": an empty slot is saved at once, a slot holding a save after a confirmation; the screen
// closes after a save. A failed save keeps the screen open and says so.
class SaveHandler final : public SlotScreenHandler {
public:
    static constexpr i32 kConfirmMessage = 3;
    static constexpr i32 kConfirmReply = 1;
    // The box that tells of a failed save and why (OK only, its message the game's
    // SaveFailureNotice); its answer does nothing.
    static constexpr i32 kFailedReply = 2;

    SaveHandler() = default;

    bool OnShow() override;
    void OnUpdate() override;
    i32 OnMessage(i32 msg, intptr_t a, intptr_t b) override;

private:
    ~SaveHandler() override = default;

    void OnSlotClicked(bool holdsSave) override;
    // Saves into the chosen slot and closes the screen; on failure the screen stays and the
    // failure is told once this screen is on top again.
    void SaveChosenSlot();
    void ReportFailure();

    bool failurePending = false;
};
