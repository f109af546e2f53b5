#pragma once

#include "platform/Types.h"
#include "scene/RippleTransition.h"

#include <memory>

// One warp of a scene's "commonfx" with its name and visibility, kept like an effect entry's.
struct WarpEntry {
    char name[kNameFieldSize] = {};
    u8 defaultVisible = 1;
    u8 visible = 1;
    // The visibility before the last node change, drawn for the old node of a walk.
    u8 previousVisible = 1;
    std::unique_ptr<RippleTransition> ripple;

    // A warp shown again after being hidden ripples from its start.
    void SetVisible(const u8 shown)
    {
        if (shown != 0 && visible == 0 && ripple != nullptr) {
            ripple->Restart();
        }
        visible = shown != 0 ? 1 : 0;
    }
};
