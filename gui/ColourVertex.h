#pragma once

#include "platform/Types.h"

// Position and packed ARGB colour: untextured quads.
struct ColourVertex {
    f32 x = 0.0f;
    f32 y = 0.0f;
    f32 z = 0.0f;
    u32 colour = 0;
};

inline constexpr u32 kColourVertexFormat = 0x05;
