/*
 * Each due step sets the highlight by whether step is even, then counts on; a slow frame delays
 * later steps rather than skipping them.
 */
#include "screens/AdventureButtonFlash.h"

#include "gui/IGuiScreen.h"

void ButtonFlash::Start()
{
    active = true;
    step = 0;
    timer.Start();
}

void ButtonFlash::Update(IGuiScreen& screen, const bool barShown)
{
    if (!active || timer.Elapsed() < kStepSeconds) {
        return;
    }
    screen.SetVisible(controlId, barShown && step % 2 == 0);
    ++step;
    if (step >= kSteps) {
        active = false;
        return;
    }
    timer.Start();
}
