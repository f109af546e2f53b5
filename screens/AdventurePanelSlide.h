#pragma once

#include "platform/Types.h"

class IGuiScreen;
struct GameTime;

// A control group sliding in or out over half a second of game time. Opening, it starts
// `distance` pixels above its place (below for a negative distance) and moves home; closing, it
// moves that far away and is hidden.
class PanelSlide {
public:
    static constexpr f64 kDuration = 0.5;

    PanelSlide(i32 group, i32 distance) : group(group), distance(distance) {}

    void Start(bool opening, i64 now);
    // The group at its home position, shown or hidden at once; any slide stops.
    void Place(IGuiScreen& screen, bool shown);
    // One frame of a running slide.
    void Update(IGuiScreen& screen, const GameTime& time);
    // The vertical offset t seconds into the slide.
    i32 OffsetAt(f64 seconds) const;

    bool IsMoving() const { return moving; }

private:
    i32 group;
    i32 distance;
    bool open = false;
    bool moving = false;
    bool showOnStart = false;
    i64 start = 0;
};
