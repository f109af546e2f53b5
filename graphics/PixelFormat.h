#pragma once

#include "platform/Types.h"

class Bitmap;

// Texel formats of textures (Direct3D 8 names).
enum class TexelFormat : u8 {
    R8G8B8,
    A8R8G8B8,
    X8R8G8B8,
    R5G6B5,
    X1R5G5B5,
    A1R5G5B5,
    A4R4G4B4,
    X4R4G4B4,
};

// A channel byte c goes into a texel as ((c >> rightShift) << leftShift) & mask.
struct ChannelShift {
    i32 rightShift = 8;
    i32 leftShift = 0;
    u32 mask = 0;

    static ChannelShift FromMask(u32 mask);
    u32 Place(const u8 value) const { return ((static_cast<u32>(value) >> rightShift) << leftShift) & mask; }
};

struct PixelFormat {
    i32 bytesPerPixel = 0;
    ChannelShift red;
    ChannelShift green;
    ChannelShift blue;
    ChannelShift alpha;

    static PixelFormat FromMasks(i32 bytesPerPixel, u32 redMask, u32 greenMask, u32 blueMask, u32 alphaMask);
    u32 Pack(const u8 r, const u8 g, const u8 b, const u8 a) const
    {
        return red.Place(r) | green.Place(g) | blue.Place(b) | alpha.Place(a);
    }
};

PixelFormat PixelFormatOf(TexelFormat format);

// Texels in memory: width x height of format.bytesPerPixel each, rows pitch bytes apart.
struct TexelRect {
    u8* bits = nullptr;
    i32 pitch = 0;
    i32 width = 0;
    i32 height = 0;
};

// Stores the low bytesPerPixel bytes of a texel, little-endian.
void StoreTexel(u8* destination, u32 texel, i32 bytesPerPixel);

// Every conversion reads only pixels inside the bitmap, and does nothing for a bitmap without
// pixels or of another depth than it takes; texels outside what the bitmap covers keep their bytes.

// 24- or 32-bit pixels one to one (24-bit sources give alpha 255).
void ConvertPixels(const Bitmap& source, const PixelFormat& format, const TexelRect& target);
// One mip level: each texel the truncated mean of its (source width / level width) x (source
// height / level height) block (at least one pixel).
void ConvertReduced(const Bitmap& source, const PixelFormat& format, const TexelRect& target);
// White texels whose alpha is the truncated mean of the source pixel's red, green and blue.
void ConvertLuminanceAlpha(const Bitmap& source, const PixelFormat& format, const TexelRect& target);
// The window of a 24-bit bitmap that starts at (srcX, srcY), each row to the start of the next
// texture row; everyOtherRow reads rows srcY, srcY + 2, ... Four-byte texels keep their fourth byte.
void CopyWindow(const Bitmap& source, i32 srcX, i32 srcY, bool everyOtherRow, const PixelFormat& format,
    const TexelRect& target);

// Levels of a full mip chain: each halves every side above 1 until both are 1.
i32 MipLevelCount(i32 width, i32 height);

// Screen pixel layouts that read-backs convert to 24-bit bitmaps.
enum class ScreenFormat : u8 { Xrgb8888, Rgb888, Rgb565, Rgb555, Other };

// The rows into a new 24-bit bitmap of width x height; for ScreenFormat::Other the bitmap is left
// without pixels and the answer is false.
bool ConvertScreenPixels(const u8* bits, i32 pitch, i32 width, i32 height, ScreenFormat format, Bitmap& out);
