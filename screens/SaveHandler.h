#pragma once

#include "screens/SlotScreenHandler.h"

// "save": an empty slot is saved at once, a slot holding a save after a confirmation; the screen
// closes after a save. A failed save keeps the screen open and says so. A slot whose file did not
// read as a save is saved after its file was kept aside, and the screen says so, naming the kept
// file, before it closes.
class SaveHandler final : public SlotScreenHandler {
public:
    static constexpr i32 kConfirmMessage = 3;
    static constexpr i32 kConfirmReply = 1;
    // The box that tells of a failed save and why (OK only, its message the game's
    // SaveFailureNotice); its answer does nothing.
    static constexpr i32 kFailedReply = 2;
    // The box that names the file kept aside (OK only, the name at the "%s" of its text); its
    // answer closes the screen.
    static constexpr i32 kKeptAsideMessage = 8;
    static constexpr i32 kKeptAsideReply = 3;

    SaveHandler() = default;

    bool OnShow() override;
    void OnUpdate() override;
    i32 OnMessage(i32 msg, intptr_t a, intptr_t b) override;

private:
    enum class Notice { kNone, kFailed, kKeptAside };

    ~SaveHandler() override = default;

    void OnSlotClicked(bool holdsSave) override;
    // Saves into the chosen slot and closes the screen; on failure, or when a file was kept aside,
    // the screen stays and tells it once this screen is on top again.
    void SaveChosenSlot();
    void ShowPendingNotice();

    Notice pendingNotice = Notice::kNone;
};
