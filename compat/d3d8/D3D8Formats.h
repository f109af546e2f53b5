#pragma once

// What each Direct3D 8 format is on OpenGL.

#include "compat/d3d8/D3D8Types.h"
#include "compat/d3d8/GlApi.h"

#include <cstdint>

struct D3D8FormatInfo {
    D3DFORMAT format;
    UINT bytesPerPixel;
    GLenum internalFormat;
    // Client memory layout of uploads, read-backs and copies.
    GLenum transferFormat;
    GLenum transferType;
    bool texture;
    bool renderTarget;
    bool depthStencil;
    bool hasStencil;
};

// Null for a format the layer does not know.
const D3D8FormatInfo* FindFormatInfo(D3DFORMAT format);
// The format of a desktop or mode pixel format of SDL; D3DFMT_UNKNOWN when it has none.
D3DFORMAT FormatFromSdl(std::uint32_t sdlFormat);

// Colour formats a back buffer or render target can have, for the multisample table.
inline constexpr D3DFORMAT kRenderTargetFormats[] = {
    D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5};
