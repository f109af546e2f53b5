/*
 * Manages one block of pixels together with the layout that describes it. Create and Create24
 * check the size and choose the pitch, then Allocate keeps a fitting block or replaces it. An
 * empty bitmap has null pixels and zeros in its other fields; Free, a failed creation and being
 * moved from all lead to that state.
 */
#include "platform/Bitmap.h"

#include <cstring>
#include <new>
#include <utility>

namespace {

// The upper limit also keeps the arithmetic in range: the largest 32-bit picture has a pitch of
// 65536 and takes 1 GiB.
bool IsValidSide(const i32 side)
{
    return side > 0 && side <= kMaxBitmapSide;
}

i32 PaddedPitch(const i32 width, const i32 bpp)
{
    // Rounds up to a multiple of 4: five 24-bit pixels take 15 bytes, and 18 with its low two bits
    // cleared gives 16. Rows of 32 bits are multiples already.
    const std::size_t rowBytes = static_cast<std::size_t>(bpp == 24 ? 3 : 4) * static_cast<std::size_t>(width);
    return static_cast<i32>((rowBytes + 3) & ~static_cast<std::size_t>(3));
}

}  // namespace

Bitmap::Bitmap(const i32 width, const i32 height, const i32 bpp)
{
    Create(width, height, bpp);
}

Bitmap::Bitmap(Bitmap&& other) noexcept
    : width(std::exchange(other.width, 0)),
      height(std::exchange(other.height, 0)),
      bpp(std::exchange(other.bpp, 0)),
      pitch(std::exchange(other.pitch, 0)),
      pixels(std::move(other.pixels)),
      blockSize(std::exchange(other.blockSize, 0))
{
}

Bitmap& Bitmap::operator=(Bitmap&& other) noexcept
{
    if (this != &other) {
        width = std::exchange(other.width, 0);
        height = std::exchange(other.height, 0);
        bpp = std::exchange(other.bpp, 0);
        pitch = std::exchange(other.pitch, 0);
        pixels = std::move(other.pixels);
        blockSize = std::exchange(other.blockSize, 0);
    }
    return *this;
}

bool Bitmap::Create(const i32 newWidth, const i32 newHeight, const i32 newBpp)
{
    if (!IsValidSide(newWidth) || !IsValidSide(newHeight) || (newBpp != 24 && newBpp != 32)) {
        Free();
        return false;
    }
    const i32 newPitch = PaddedPitch(newWidth, newBpp);
    return Allocate(newWidth, newHeight, newBpp, newPitch,
                    static_cast<std::size_t>(newPitch) * static_cast<std::size_t>(newHeight));
}

bool Bitmap::Create24(const i32 newWidth, const i32 newHeight)
{
    if (!IsValidSide(newWidth) || !IsValidSide(newHeight)) {
        Free();
        return false;
    }
    return Allocate(newWidth, newHeight, 24, 3 * newWidth,
                    std::size_t{4} * static_cast<std::size_t>(newWidth) * static_cast<std::size_t>(newHeight));
}

bool Bitmap::Allocate(const i32 newWidth, const i32 newHeight, const i32 newBpp, const i32 newPitch,
                      const std::size_t newBlockSize)
{
    // The block size is compared as well, because both creators can arrive at the same layout. At
    // 640 pixels and 24 bits the pitch is 1920 either way, but Create24 needs a third more bytes,
    // so it cannot keep a block made by Create. A kept block still holds its old pixels.
    if (pixels != nullptr && width == newWidth && height == newHeight && bpp == newBpp && pitch == newPitch &&
        blockSize >= newBlockSize) {
        return true;
    }
    // Freed first, so that the old and new blocks never exist together; if the allocation fails,
    // the old picture is gone.
    Free();
    pixels.reset(new (std::nothrow) u8[newBlockSize]);
    if (pixels == nullptr) {
        return false;
    }
    width = newWidth;
    height = newHeight;
    bpp = newBpp;
    pitch = newPitch;
    blockSize = newBlockSize;
    return true;
}

void Bitmap::Free()
{
    pixels.reset();
    width = 0;
    height = 0;
    bpp = 0;
    pitch = 0;
    blockSize = 0;
}

void Bitmap::Clear()
{
    if (pixels != nullptr) {
        std::memset(pixels.get(), 0, static_cast<std::size_t>(pitch) * static_cast<std::size_t>(height));
    }
}

bool Bitmap::SetAlphaFromMask(const Bitmap& mask)
{
    // Checked before anything is changed, so a refused mask leaves the picture as it was.
    if (pixels == nullptr || mask.pixels == nullptr || mask.bpp != 24 || mask.width != width ||
        mask.height != height) {
        return false;
    }
    // Widens into a separate bitmap, so that a failed allocation also leaves the picture alone.
    // The alpha bytes stay unset until the loop below.
    if (bpp == 24) {
        Bitmap wide;
        if (!wide.Create(width, height, 32)) {
            return false;
        }
        for (i32 y = 0; y < height; ++y) {
            const u8* source = pixels.get() + static_cast<std::size_t>(y) * pitch;
            u8* target = wide.pixels.get() + static_cast<std::size_t>(y) * wide.pitch;
            for (i32 x = 0; x < width; ++x) {
                std::memcpy(target + 4 * x, source + 3 * x, 3);
            }
        }
        *this = std::move(wide);
    }
    for (i32 y = 0; y < height; ++y) {
        const u8* source = mask.pixels.get() + static_cast<std::size_t>(y) * mask.pitch;
        u8* target = pixels.get() + static_cast<std::size_t>(y) * pitch;
        for (i32 x = 0; x < width; ++x) {
            const u8* maskPixel = source + 3 * x;
            // The sum is formed as int, so 3 x 255 does not overflow; 10, 20 and 40 give 23.
            target[4 * x + 3] = static_cast<u8>((maskPixel[0] + maskPixel[1] + maskPixel[2]) / 3);
        }
    }
    return true;
}
