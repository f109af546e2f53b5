/*
 * Builds the shield picture at full size from the masks and then reduces it to half size.
 * ComposeCanvas checks the masks, lets FullPixel decide the colour of a pixel and StorePixel write
 * it, and hands the finished bitmap to Halve. RegionAt goes the other way and turns a point on the
 * displayed canvas into the region number under it. Nothing is kept between calls.
 */
#include "puzzles/CoatOfArmsCanvas.h"

#include "graphics/RenderDevice.h"
#include "platform/Bitmap.h"

#include <algorithm>

namespace coat_of_arms {

namespace {

constexpr i32 kWhite = 255;

// The point must lie inside the bitmap, as nothing is checked here. With 24 bits and a pitch of
// 48, pixel (5, 2) is read at 2 * 48 + 5 * 3 = 111.
u8 FirstByte(const Bitmap& bitmap, const i32 x, const i32 y)
{
    const i32 bytesPerPixel = bitmap.Bpp() / 8;
    return bitmap.Pixels()[static_cast<std::size_t>(y) * static_cast<std::size_t>(bitmap.Pitch()) +
                           static_cast<std::size_t>(x * bytesPerPixel)];
}

// The first byte, 0 beyond the edges.
u8 FirstByteOrZero(const Bitmap& bitmap, const i32 x, const i32 y)
{
    if (x < 0 || y < 0 || x >= bitmap.Width() || y >= bitmap.Height()) {
        return 0;
    }
    return FirstByte(bitmap, x, y);
}

// Since positions beyond the bitmap read as 0, a shield that touches the border of its mask still
// gets a closed line there.
bool IsShieldEdge(const Bitmap& outline, const i32 x, const i32 y)
{
    const u8 here = FirstByte(outline, x, y);
    return FirstByteOrZero(outline, x - 1, y) != here || FirstByteOrZero(outline, x + 1, y) != here ||
           FirstByteOrZero(outline, x, y - 1) != here || FirstByteOrZero(outline, x, y + 1) != here;
}

// Looking only right and down makes the line one pixel wide, on the left or upper side of a
// boundary; checking all four neighbours would double it.
bool IsFieldLine(const Bitmap& pattern, const i32 x, const i32 y)
{
    const u8 here = FirstByte(pattern, x, y);
    const bool rightDiffers = x + 1 < pattern.Width() && FirstByte(pattern, x + 1, y) != here;
    const bool belowDiffers = y + 1 < pattern.Height() && FirstByte(pattern, x, y + 1) != here;
    return rightDiffers || belowDiffers;
}

struct Bgra {
    u8 blue = kWhite;
    u8 green = kWhite;
    u8 red = kWhite;
    u8 alpha = 0;
};

Bgra FullPixel(const Bitmap& outline, const Bitmap* pattern, const RegionColours& colours, const i32 x, const i32 y)
{
    Bgra pixel;
    if (pattern != nullptr) {
        const u8 region = FirstByte(*pattern, x, y);
        if (region < kRegionCount) {
            const ColorValue& colour = colours[region];
            pixel.red = UnitToByte(colour.r);
            pixel.green = UnitToByte(colour.g);
            pixel.blue = UnitToByte(colour.b);
        }
    }
    const bool inside = FirstByte(outline, x, y) > 0;
    pixel.alpha = inside ? kWhite : 0;
    // Lines are limited to inside pixels, so the border runs within the shield and the transparent
    // area gets no grey.
    if (inside && (IsShieldEdge(outline, x, y) || (pattern != nullptr && IsFieldLine(*pattern, x, y)))) {
        pixel.red = kLineGrey;
        pixel.green = kLineGrey;
        pixel.blue = kLineGrey;
    }
    return pixel;
}

void StorePixel(Bitmap& bitmap, const i32 x, const i32 y, const Bgra& pixel)
{
    u8* const at = bitmap.Pixels() + static_cast<std::size_t>(y) * static_cast<std::size_t>(bitmap.Pitch()) +
                   static_cast<std::size_t>(x) * 4;
    at[0] = pixel.blue;
    at[1] = pixel.green;
    at[2] = pixel.red;
    at[3] = pixel.alpha;
}

// Alpha is averaged like the colours, which softens the border: two inside pixels out of four give
// 510 / 4 = 127. An odd last row or column is dropped, so a width of 5 reads columns 0 to 3.
void Halve(const Bitmap& full, Bitmap& half)
{
    for (i32 y = 0; y < half.Height(); ++y) {
        const u8* const top = full.Pixels() + static_cast<std::size_t>(2 * y) * static_cast<std::size_t>(full.Pitch());
        const u8* const bottom = top + full.Pitch();
        u8* const row = half.Pixels() + static_cast<std::size_t>(y) * static_cast<std::size_t>(half.Pitch());
        for (i32 x = 0; x < half.Width(); ++x) {
            for (i32 channel = 0; channel < 4; ++channel) {
                const std::size_t left = static_cast<std::size_t>(8 * x + channel);
                const i32 sum = top[left] + top[left + 4] + bottom[left] + bottom[left + 4];
                row[4 * x + channel] = static_cast<u8>(sum / 4);
            }
        }
    }
}

}  // namespace

bool ComposeCanvas(const Bitmap& outline, const Bitmap* pattern, const RegionColours& colours, Bitmap& out)
{
    if (!outline.HasPixels() || outline.Width() < 2 || outline.Height() < 2) {
        return false;
    }
    // FullPixel reads both masks at the same x and y, so the sizes have to agree.
    if (pattern != nullptr && (!pattern->HasPixels() || pattern->Width() != outline.Width() ||
                               pattern->Height() != outline.Height())) {
        pattern = nullptr;
    }
    Bitmap full;
    if (!full.Create(outline.Width(), outline.Height(), 32) ||
        !out.Create(outline.Width() / 2, outline.Height() / 2, 32)) {
        return false;
    }
    for (i32 y = 0; y < outline.Height(); ++y) {
        for (i32 x = 0; x < outline.Width(); ++x) {
            StorePixel(full, x, y, FullPixel(outline, pattern, colours, x, y));
        }
    }
    Halve(full, out);
    return true;
}

i32 RegionAt(const Bitmap& pattern, const i32 canvasX, const i32 canvasY, const i32 canvasSide)
{
    if (!pattern.HasPixels() || canvasSide <= 0) {
        return -1;
    }
    // The product is taken in 64 bits before dividing. With a pattern 600 wide and a side of 300,
    // x = 150 gives 300, while x = 300 gives 600 and is clamped to 599.
    const i64 scaledX = static_cast<i64>(canvasX) * pattern.Width() / canvasSide;
    const i64 scaledY = static_cast<i64>(canvasY) * pattern.Height() / canvasSide;
    const i32 x = static_cast<i32>(std::clamp<i64>(scaledX, 0, pattern.Width() - 1));
    const i32 y = static_cast<i32>(std::clamp<i64>(scaledY, 0, pattern.Height() - 1));
    return FirstByte(pattern, x, y);
}

}  // namespace coat_of_arms
