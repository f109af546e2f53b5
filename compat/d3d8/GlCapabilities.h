#pragma once

// What the OpenGL implementation offers, read once from a context.

#include "compat/d3d8/D3D8Types.h"

#include <cstdint>

struct GlCapabilities {
    bool usable = false;
    int maxTextureSize = 0;
    int maxTextureUnits = 0;
    // Per render-target format (kRenderTargetFormats order): bit t-1 when t samples (2..16) work.
    std::uint32_t sampleMasks[5] = {};
};

// From the current context when there is one, else from a context on a hidden window of its own.
// Probed once; later calls answer the same.
const GlCapabilities& GetGlCapabilities();

// Bit t-1 for every sample count t the format supports; 0 for an unknown format.
std::uint32_t GlSampleMask(D3DFORMAT format);
