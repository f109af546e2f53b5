#pragma once

#include "platform/Types.h"

// The whole 800 x 600 screen in black at the given opacity, clamped to 0..1.
void DrawFade(f32 alpha);
