/*
 * Draws the two black fades from one shared timer and hands back the pending action once. StartOut
 * restarts that timer, so a fade in still running starts over along with the fade out.
 */
#include "screens/ScreenFade.h"

#include "audio/SoundManager.h"
#include "gui/CursorManager.h"
#include "screens/DrawFade.h"

#include <algorithm>

namespace {

void SetCursorInput(const bool on)
{
    if (g_cursorManager != nullptr) {
        g_cursorManager->SetInputEnabled(on);
    }
}

}  // namespace

void ScreenFade::Reset()
{
    leaving = false;
    done = false;
}

void ScreenFade::StartIn()
{
    fadingIn = true;
    timer.Start();
}

void ScreenFade::StartOut(const i32 action)
{
    leaving = true;
    done = false;
    pendingAction = action;
    timer.Start();
    SetCursorInput(false);
}

std::optional<i32> ScreenFade::Draw()
{
    if (fadingIn) {
        DrawIn();
    }
    if (leaving) {
        return DrawOut();
    }
    return std::nullopt;
}

void ScreenFade::DrawIn()
{
    const f32 t = Seconds();
    DrawFade(1.0f - t);
    if (t >= 1.0f) {
        fadingIn = false;
    }
}

std::optional<i32> ScreenFade::DrawOut()
{
    const f32 t = Seconds();
    std::optional<i32> due;
    // The frame that reaches t = 1 only sets done, so full black is drawn once before the next
    // Draw returns the action.
    if (done) {
        leaving = false;
        SetCursorInput(true);
        due = pendingAction;
    } else if (sounds == Sounds::Scaled && g_soundManager != nullptr) {
        // At t = 0.25 the volumes are scaled by 0.75.
        g_soundManager->ScaleVolumes(std::clamp(1.0f - t, 0.0f, 1.0f));
    }
    DrawFade(t);
    if (t >= 1.0f) {
        done = true;
    }
    return due;
}
