/*
 * Slides a control group vertically: Start records the direction and time, Update sets the offset
 * from the elapsed time, and at the end the group is put back home.
 */
#include "screens/AdventurePanelSlide.h"

#include "gui/IGuiScreen.h"
#include "screens/AdventureGameTime.h"

void PanelSlide::Start(const bool opening, const i64 now)
{
    open = opening;
    moving = true;
    showOnStart = true;
    start = now;
}

void PanelSlide::Place(IGuiScreen& screen, const bool shown)
{
    moving = false;
    open = shown;
    screen.ResetGroupOffset(group);
    screen.SetGroupVisible(group, shown);
}

i32 PanelSlide::OffsetAt(const f64 seconds) const
{
    // With distance 100, opening gives -100 at 0 s and -50 at 0.25 s; closing gives 0 and -50.
    const f64 travelled = open ? 1.0 - 2.0 * seconds : 2.0 * seconds;
    return -static_cast<i32>(travelled * distance);
}

void PanelSlide::Update(IGuiScreen& screen, const GameTime& time)
{
    if (!moving) {
        return;
    }
    if (open && showOnStart) {
        showOnStart = false;
        screen.SetGroupVisible(group, true);
    }
    const f64 seconds = time.SecondsSince(start);
    if (seconds < kDuration) {
        screen.SetGroupOffset(group, 0, OffsetAt(seconds));
        return;
    }
    moving = false;
    screen.ResetGroupOffset(group);
    // Hidden only now, so that the group stays visible while it moves away.
    if (!open) {
        screen.SetGroupVisible(group, false);
    }
}
