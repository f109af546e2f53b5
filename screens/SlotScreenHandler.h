#pragma once

#include "screens/ScreenHandler.h"

// What the load and save screens share: the eight slots of the current level, each showing the
// scene, date, time and thumbnail stored in its file, and the "exit" button.
class SlotScreenHandler : public ScreenHandler {
public:
    enum Control : i32 { kFirstSlot = 18, kLastSlot = 25, kExit = 40 };
    static constexpr i32 kSlotCount = kLastSlot - kFirstSlot + 1;
    // The thumbnail a save stores; larger pictures are not shown.
    static constexpr i32 kThumbnailWidth = 150;
    static constexpr i32 kThumbnailHeight = 75;

    // Fills the slots from their files and opens the sounds.
    bool OnShow() override;
    void OnEvent(i32 controlId, i32 code) override;

protected:
    SlotScreenHandler();
    ~SlotScreenHandler() override = default;

    // A click on a slot whose path is stored; holdsSave tells whether its file reads as a save (a
    // slot shown empty is clicked as one).
    virtual void OnSlotClicked(bool holdsSave) = 0;

    // The file of the slot clicked last.
    char path[kPathFieldSize] = {};

private:
    void ShowSlot(i32 slot) const;
};

// The file of a slot (1 to 8) of the current level; false when it does not fit or no game runs.
bool CurrentSlotPath(i32 slot, char (&out)[kPathFieldSize]);
