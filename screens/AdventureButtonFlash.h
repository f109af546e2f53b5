#pragma once

#include "platform/PerfCounter.h"
#include "platform/Types.h"

class IGuiScreen;

// A highlight control blinking three times over three seconds of real time: shown at 0.5, 1.5
// and 2.5 s, hidden at 1.0, 2.0 and 3.0 s, when it stops.
class ButtonFlash {
public:
    static constexpr f64 kStepSeconds = 0.5;
    static constexpr i32 kSteps = 6;

    explicit ButtonFlash(const i32 controlId) : controlId(controlId) {}

    void Start();
    // The highlight shows only while the bar does.
    void Update(IGuiScreen& screen, bool barShown);

    i32 ControlId() const { return controlId; }
    // The blink has the highlight shown at this moment.
    bool IsLit() const { return active && step % 2 == 1; }

private:
    i32 controlId;
    i32 step = 0;
    bool active = false;
    PerfCounter timer;
};
