#pragma once

#include "platform/Types.h"

#include <cstddef>
#include <memory>

// Largest width or height of a bitmap.
inline constexpr i32 kMaxBitmapSide = 16384;

// An in-memory picture: top row first, blue-green-red(-alpha) bytes, rows pitch bytes apart.
class Bitmap {
public:
    Bitmap() = default;
    Bitmap(i32 width, i32 height, i32 bpp);
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;
    Bitmap(Bitmap&& other) noexcept;
    Bitmap& operator=(Bitmap&& other) noexcept;
    ~Bitmap() = default;

    // 24 or 32 bits per pixel, rows padded to a multiple of 4 bytes; pixels are not cleared.
    // Keeps the block when the layout is unchanged. False (no pixels) for sizes outside
    // 1..kMaxBitmapSide, another bpp, or a failed allocation.
    bool Create(i32 width, i32 height, i32 bpp);
    // 24 bits with unpadded rows (pitch 3 x width) in a block of 4 x width x height bytes.
    bool Create24(i32 width, i32 height);
    void Free();
    // Zeroes pitch x height bytes.
    void Clear();
    // Widens a 24-bit picture to 32 bits, then sets each alpha to the mean of the mask pixel's
    // blue, green and red. False when there are no pixels or the mask is not a 24-bit picture
    // of the same width and height.
    bool SetAlphaFromMask(const Bitmap& mask);

    i32 Width() const { return width; }
    i32 Height() const { return height; }
    i32 Bpp() const { return bpp; }
    i32 Pitch() const { return pitch; }
    u8* Pixels() { return pixels.get(); }
    const u8* Pixels() const { return pixels.get(); }
    bool HasPixels() const { return pixels != nullptr; }

private:
    bool Allocate(i32 newWidth, i32 newHeight, i32 newBpp, i32 newPitch, std::size_t blockSize);

    i32 width = 0;
    i32 height = 0;
    i32 bpp = 0;
    i32 pitch = 0;
    std::unique_ptr<u8[]> pixels;
    std::size_t blockSize = 0;
};
