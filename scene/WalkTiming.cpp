/*
 * Works out the angles and timing of a view turn. Begin picks the shorter way round and a duration
 * proportional to the angle, and RotationAt then interpolates linearly between the two ends.
 */
#include "scene/WalkTiming.h"

#include "graphics/Matrix4.h"

#include <cmath>

f32 WrapYaw(const f32 yaw)
{
    f32 wrapped = std::fmod(yaw, ViewTurn::kFullTurn);
    if (wrapped < 0.0f) {
        wrapped += ViewTurn::kFullTurn;
    }
    // A tiny negative yaw plus a full turn can round to the full turn itself, which lies outside
    // the range.
    return wrapped >= ViewTurn::kFullTurn ? 0.0f : wrapped;
}

f32 YawToward(const f32 x, const f32 y, const f32 z, const f32 fallback)
{
    if (x == 0.0f && z == 0.0f) {
        return fallback;
    }
    Matrix4 look;
    look.SetLookAt(Vec3(0.0f, 0.0f, 0.0f), Vec3(x, y, z));
    return -std::atan2(look.m[2], look.m[10]);
}

void ViewTurn::Begin(const f32 pitch, const f32 yaw, const f32 toPitch, const f32 toYaw)
{
    startPitch = pitch;
    startYaw = WrapYaw(yaw);
    targetPitch = toPitch;
    targetYaw = toYaw;
    if (targetYaw > startYaw) {
        // From 0.5 to 6.0 the way through zero is 0.283 + 0.5 = 0.783, shorter than 5.5, so the
        // target becomes -0.283.
        if (std::fabs(targetYaw - kFullTurn) + startYaw < targetYaw - startYaw) {
            targetYaw -= kFullTurn;
        }
    } else if (std::fabs(startYaw - kFullTurn) + targetYaw < startYaw - targetYaw) {
        startYaw -= kFullTurn;
    }
    const f32 yawSpan = targetYaw - startYaw;
    const f32 pitchSpan = targetPitch - startPitch;
    seconds = std::sqrt(yawSpan * yawSpan + pitchSpan * pitchSpan) * kSecondsPerRadian;
}

void ViewTurn::RotationAt(const f64 elapsed, f32 (&rotation)[3]) const
{
    rotation[2] = 0.0f;
    if (IsOverAt(elapsed)) {
        rotation[0] = targetPitch;
        rotation[1] = targetYaw;
        return;
    }
    // IsOverAt has already caught a zero length, so this never divides by zero.
    const f32 t = static_cast<f32>(elapsed / static_cast<f64>(seconds));
    rotation[0] = startPitch + (targetPitch - startPitch) * t;
    rotation[1] = startYaw + (targetYaw - startYaw) * t;
}
