#pragma once

#include "platform/PerfCounter.h"
#include "platform/Types.h"

#include <optional>

// The one-second fades of the menu screens, in real time: a fade in from black when a screen is
// shown, and a fade to black (with the game's sounds, unless told otherwise) toward an action,
// which runs in the first frame after the screen has become black. No control can be clicked
// while a fade out runs.
class ScreenFade {
public:
    enum class Sounds { Scaled, Untouched };

    explicit ScreenFade(Sounds sounds = Sounds::Scaled) : sounds(sounds) {}

    // Leaving and done cleared; a fade in still running stays.
    void Reset();
    void StartIn();
    // Switches the cursor input off until the action is due.
    void StartOut(i32 action);
    // After the page is drawn: the fades' black quads. The pending action when it is due now (the
    // cursor input is on again); the caller runs it.
    std::optional<i32> Draw();

    bool IsLeaving() const { return leaving; }
    bool IsFadingIn() const { return fadingIn; }
    bool IsDone() const { return done; }

private:
    f32 Seconds() const { return static_cast<f32>(timer.Elapsed()); }
    void DrawIn();
    std::optional<i32> DrawOut();

    Sounds sounds;
    bool leaving = false;
    bool fadingIn = false;
    bool done = false;
    i32 pendingAction = 0;
    PerfCounter timer;
};
