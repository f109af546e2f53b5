#pragma once

#include "compat/d3d8/D3D8Types.h"
#include "graphics/PixelFormat.h"

#include <optional>
#include <span>

// The texel format of a Direct3D format; none for formats textures are never made in.
std::optional<TexelFormat> TexelFormatOf(D3DFORMAT format);
// Pixel format of a texture in that format; bytesPerPixel 0 (conversions do nothing) when unknown.
PixelFormat PixelFormatOfD3D(D3DFORMAT format);
// Candidate texel formats for the TextureFlags, best first.
std::span<const D3DFORMAT> TextureFormatCandidates(u32 flags);
// Bit depth of a desktop format: 24, 32, 16, 15 or 0 for the others.
i32 WindowedScreenBits(D3DFORMAT format);
// Bit depth of an adapter mode (24, 16, 15, else 32) and whether the search writes it back.
i32 ModeBitDepth(D3DFORMAT format);
bool ModeDepthWrittenBack(D3DFORMAT format);
// The back-buffer format of a full-screen depth.
D3DFORMAT FullScreenFormat(i32 bitsPerPixel);
ScreenFormat ScreenFormatOf(D3DFORMAT format);
