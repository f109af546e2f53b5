#pragma once

#include "platform/Types.h"

// The display set-up handed to the renderer: eight 32-bit words.
struct DisplayMode {
    i32 bitsPerPixel = 0;      // 0 = windowed at the desktop's format; 15, 16, 24 or 32 = full screen
    i32 depthBuffer = 0;       // nonzero = the device gets a depth buffer
    i32 depthBits = 0;         // configured depth-buffer depth, not read by the renderer
    i32 stencilBits = 0;       // above 0 = the depth buffer carries stencil bits
    i32 width = 0;
    i32 height = 0;
    i32 refreshRate = 0;       // hertz, full screen only
    i32 multiSampleType = 0;   // 0 none, 1..16 samples
};

static_assert(sizeof(DisplayMode) == 32, "DisplayMode is eight 32-bit words");
