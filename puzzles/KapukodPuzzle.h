#pragma once

#include "platform/PerfCounter.h"
#include "puzzles/Puzzle.h"

#include <array>

// The gate keypad (key "kapukod"): six digits typed on the buttons of the node's page fill six
// displays; after the sixth a result lamp blinks while a good or bad sound plays. The door code
// runs the node's "code_ok" and keeps its lamp blinking; any other sequence runs "code_fail" and
// the keypad takes digits again 3.5 seconds after the sixth digit. The digit buttons show only
// once the door bell has been used three times ("use_kapucsengo").
//
// Page controls by id: 10 to 19 the digit buttons 0 to 9 (the range 10 to 99 is shown or hidden
// as a whole), 100 to 105 the displays, 200 the idle lamp, 201 to 204 the result lamps.
class KapukodPuzzle final : public Puzzle {
public:
    static constexpr i32 kCodeLength = 6;

    bool Enter() override;
    void Update() override;
    void OnCommand(i32 id, i32 code) override;

private:
    void PressDigit(i32 digit);
    void FinishSequence();
    i32 ChooseLamp() const;
    bool IsDoorCode() const;
    void ShowResult(f64 elapsed);
    void TakeDigitsAgain();

    std::array<i32, kCodeLength> digits = {};
    i32 count = 0;
    i32 lamp = -1;  // -1 while the keypad takes digits, else the result lamp's id
    bool resultSoundPending = false;
    PerfCounter timer;
};
