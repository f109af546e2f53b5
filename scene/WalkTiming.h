#pragma once

#include "platform/Types.h"

// The timed turn of a scene's view: a walk's turn toward a hotspot and the scripted turn.
struct ViewTurn {
    static constexpr f32 kFullTurn = 6.2831855f;
    // 4 / pi seconds per radian: a quarter turn takes 2 s.
    static constexpr f32 kSecondsPerRadian = 1.2732395f;
    // The scripted turn's pitch limit, 45 degrees.
    static constexpr f32 kMaxPitch = 0.7853982f;

    f32 startPitch = 0.0f;
    f32 startYaw = 0.0f;
    f32 targetPitch = 0.0f;
    f32 targetYaw = 0.0f;
    f32 seconds = 0.0f;

    // From (pitch, yaw) to the target: the start yaw brought into [0, 2 pi), the target yaw moved
    // by a full turn when that way is shorter, and the duration set.
    void Begin(f32 pitch, f32 yaw, f32 toPitch, f32 toYaw);
    // The rotation (pitch, yaw, roll 0) that far into the turn; the target once it is over.
    void RotationAt(f64 elapsed, f32 (&rotation)[3]) const;
    // A turn of no length is over at once, and so is one whose length is not a number.
    bool IsOverAt(f64 elapsed) const { return seconds <= 0.0f || !(elapsed <= static_cast<f64>(seconds)); }
};

// The yaw in [0, 2 pi) by adding or subtracting full turns.
f32 WrapYaw(f32 yaw);
// The yaw toward a point seen from the origin; the fallback for a point straight above or below,
// where no yaw leads.
f32 YawToward(f32 x, f32 y, f32 z, f32 fallback);

// Whether a footstep of that length starts now, that far into the cross-fade: it starts so that
// it ends with the cross-fade, at once when it is the longer.
inline bool StepSoundDue(const f32 soundSeconds, const f32 crossFadeSeconds, const f64 elapsed)
{
    return static_cast<f64>(soundSeconds) >= static_cast<f64>(crossFadeSeconds) - elapsed;
}
