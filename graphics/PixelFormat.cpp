/*
 * Converts bitmap pixels to texture texels and screen pixels to bitmaps. A PixelFormat describes
 * each channel by shifts and a mask; the converters clip to the smaller of source and target, pack
 * each pixel through the format and write it with StoreTexel. Formats that share the bitmap's byte
 * order take a plain copy in ConvertPixels instead. Bitmap pixels are stored blue, green, red and,
 * at 32 bits, alpha, while Pack takes red first, hence the reversed indices in its calls.
 */
#include "graphics/PixelFormat.h"

#include "platform/Bitmap.h"

#include <algorithm>
#include <bit>
#include <cstddef>

namespace {

// Only 24 and 32-bit bitmaps with pixels qualify; for others the converters return and leave the
// target as it was.
bool IsReadable(const Bitmap& source)
{
    return source.HasPixels() && (source.Bpp() == 24 || source.Bpp() == 32) && source.Width() > 0
        && source.Height() > 0;
}

const u8* SourceRow(const Bitmap& source, const i32 y)
{
    // Rows are a pitch apart, which may be more than the pixels need. The widening comes before
    // the multiplication, so the offset is not computed in 32 bits.
    return source.Pixels() + static_cast<std::ptrdiff_t>(y) * source.Pitch();
}

u8* TargetRow(const TexelRect& target, const i32 y)
{
    return target.bits + static_cast<std::ptrdiff_t>(y) * target.pitch;
}

// True when the channel fills exactly that byte of the texel. Red with mask 0xFF0000 has right
// shift 0 and left shift 16, which matches byte 2.
bool IsByteChannel(const ChannelShift& channel, const i32 byte)
{
    return channel.rightShift == 0 && channel.leftShift == 8 * byte && channel.mask == 0xFFu << (8 * byte);
}

// Formats whose texels hold blue, green and red as their first three bytes, as the bitmaps do,
// and alpha, if any, as a fourth byte.
bool KeepsBitmapBytes(const PixelFormat& format)
{
    // A 3-byte texel has no room for alpha; in a 4-byte texel alpha must be the last byte or
    // absent. R8G8B8, A8R8G8B8 and X8R8G8B8 therefore qualify, and the 2-byte formats do not.
    const bool alphaFits = format.bytesPerPixel == 3 ? format.alpha.mask == 0
                                                     : format.alpha.mask == 0 || IsByteChannel(format.alpha, 3);
    return (format.bytesPerPixel == 3 || format.bytesPerPixel == 4) && IsByteChannel(format.blue, 0)
        && IsByteChannel(format.green, 1) && IsByteChannel(format.red, 2) && alphaFits;
}

// Fixed strides, so that the compiler can unroll and vectorise the copy of each row.
template <i32 SourceBytes, i32 TexelBytes>
void CopyBitmapBytes(const Bitmap& source, const PixelFormat& format, const TexelRect& target, const i32 width,
    const i32 height)
{
    const bool keepsAlpha = format.alpha.mask != 0;
    for (i32 y = 0; y < height; ++y) {
        const u8* const pixels = SourceRow(source, y);
        u8* const texels = TargetRow(target, y);
        for (i32 x = 0; x < width; ++x) {
            const u8* const pixel = pixels + static_cast<std::ptrdiff_t>(x) * SourceBytes;
            u8* const texel = texels + static_cast<std::ptrdiff_t>(x) * TexelBytes;
            texel[0] = pixel[0];
            texel[1] = pixel[1];
            texel[2] = pixel[2];
            if constexpr (TexelBytes == 4) {
                // A 24-bit source counts as opaque, 255. The index SourceBytes - 1 stays inside
                // the pixel even in the 3-byte instance, where its value is not used. A format
                // without alpha gets 0 in its fourth byte.
                const u8 alpha = SourceBytes == 4 ? pixel[SourceBytes - 1] : u8 {255};
                texel[3] = keepsAlpha ? alpha : u8 {0};
            }
        }
    }
}

// Picks the instance for the source and texel sizes. KeepsBitmapBytes has admitted only 3 and
// 4-byte texels, so the last two branches are the 4-byte ones.
void CopyBitmapBytes(const Bitmap& source, const PixelFormat& format, const TexelRect& target, const i32 width,
    const i32 height)
{
    const bool fourByteSource = source.Bpp() == 32;
    if (format.bytesPerPixel == 3 && fourByteSource) {
        CopyBitmapBytes<4, 3>(source, format, target, width, height);
    } else if (format.bytesPerPixel == 3) {
        CopyBitmapBytes<3, 3>(source, format, target, width, height);
    } else if (fourByteSource) {
        CopyBitmapBytes<4, 4>(source, format, target, width, height);
    } else {
        CopyBitmapBytes<3, 4>(source, format, target, width, height);
    }
}

} // namespace

ChannelShift ChannelShift::FromMask(const u32 mask)
{
    if (mask == 0) {
        // A right shift of 8 empties an 8-bit value, so an absent channel adds nothing to the
        // texel.
        return {8, 0, 0};
    }
    // The first number drops the low bits the channel cannot hold, the second moves the rest into
    // place: 0x7E0 has six bits starting at bit 5, giving 2 and 5. The mask must be one run of at
    // most eight bits, or the shifts do not describe it.
    return {8 - std::popcount(mask), std::countr_zero(mask), mask};
}

PixelFormat PixelFormat::FromMasks(
    const i32 bytesPerPixel, const u32 redMask, const u32 greenMask, const u32 blueMask, const u32 alphaMask)
{
    return {bytesPerPixel, ChannelShift::FromMask(redMask), ChannelShift::FromMask(greenMask),
        ChannelShift::FromMask(blueMask), ChannelShift::FromMask(alphaMask)};
}

PixelFormat PixelFormatOf(const TexelFormat format)
{
    // The X formats differ from their A twins only in the alpha mask of 0.
    switch (format) {
    case TexelFormat::R8G8B8:
        return PixelFormat::FromMasks(3, 0xFF0000, 0xFF00, 0xFF, 0);
    case TexelFormat::A8R8G8B8:
        return PixelFormat::FromMasks(4, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
    case TexelFormat::X8R8G8B8:
        return PixelFormat::FromMasks(4, 0xFF0000, 0xFF00, 0xFF, 0);
    case TexelFormat::R5G6B5:
        return PixelFormat::FromMasks(2, 0xF800, 0x7E0, 0x1F, 0);
    case TexelFormat::X1R5G5B5:
        return PixelFormat::FromMasks(2, 0x7C00, 0x3E0, 0x1F, 0);
    case TexelFormat::A1R5G5B5:
        return PixelFormat::FromMasks(2, 0x7C00, 0x3E0, 0x1F, 0x8000);
    case TexelFormat::A4R4G4B4:
        return PixelFormat::FromMasks(2, 0xF00, 0xF0, 0xF, 0xF000);
    case TexelFormat::X4R4G4B4:
        return PixelFormat::FromMasks(2, 0xF00, 0xF0, 0xF, 0);
    }
    return {};
}

void StoreTexel(u8* const destination, const u32 texel, const i32 bytesPerPixel)
{
    for (i32 i = 0; i < bytesPerPixel; ++i) {
        // Writes the low byte first whatever the machine's byte order, and needs no alignment:
        // 0xF81F in two bytes is stored as 0x1F, 0xF8.
        destination[i] = static_cast<u8>(texel >> (8 * i));
    }
}

void ConvertPixels(const Bitmap& source, const PixelFormat& format, const TexelRect& target)
{
    if (!IsReadable(source)) {
        return;
    }
    const i32 sourceBytes = source.Bpp() / 8;
    const bool hasAlpha = sourceBytes == 4;
    // Target texels beyond the source's size are not written. Both the plain copy and the packing
    // loop below use these clipped sizes.
    const i32 width = std::min(target.width, source.Width());
    const i32 height = std::min(target.height, source.Height());
    if (KeepsBitmapBytes(format)) {
        CopyBitmapBytes(source, format, target, width, height);
        return;
    }
    for (i32 y = 0; y < height; ++y) {
        const u8* pixel = SourceRow(source, y);
        u8* texel = TargetRow(target, y);
        for (i32 x = 0; x < width; ++x) {
            StoreTexel(texel, format.Pack(pixel[2], pixel[1], pixel[0], hasAlpha ? pixel[3] : 255), format.bytesPerPixel);
            pixel += sourceBytes;
            texel += format.bytesPerPixel;
        }
    }
}

// Shrinks by averaging whole blocks of source pixels, one block for each texel, with alpha
// averaged like the colours. It does not enlarge: a target larger than the source gets blocks of
// one pixel and is filled only as far as the source reaches.
void ConvertReduced(const Bitmap& source, const PixelFormat& format, const TexelRect& target)
{
    // The target sizes are divisors below, so zero must be turned away here.
    if (!IsReadable(source) || target.width <= 0 || target.height <= 0) {
        return;
    }
    const i32 sourceBytes = source.Bpp() / 8;
    const bool hasAlpha = sourceBytes == 4;
    // The block size rounds down, so pixels left over at the right and bottom are not read. A
    // source 10 wide and a target 4 wide give blocks of 2 and use columns 0 to 7.
    const i32 blockWidth = std::max(source.Width() / target.width, 1);
    const i32 blockHeight = std::max(source.Height() / target.height, 1);
    const u32 blockSize = static_cast<u32>(blockWidth) * static_cast<u32>(blockHeight);
    // Keeps the blocks inside the source when the target is the larger: 3 source columns for 8
    // texels give blocks of 1 and a width of 3.
    const i32 width = std::min(target.width, source.Width() / blockWidth);
    const i32 height = std::min(target.height, source.Height() / blockHeight);
    for (i32 y = 0; y < height; ++y) {
        u8* texel = TargetRow(target, y);
        for (i32 x = 0; x < width; ++x) {
            u32 sums[4] = {};
            for (i32 by = 0; by < blockHeight; ++by) {
                const u8* pixel = SourceRow(source, y * blockHeight + by)
                    + static_cast<std::ptrdiff_t>(x) * blockWidth * sourceBytes;
                for (i32 bx = 0; bx < blockWidth; ++bx) {
                    sums[0] += pixel[0];
                    sums[1] += pixel[1];
                    sums[2] += pixel[2];
                    sums[3] += hasAlpha ? pixel[3] : 255;
                    pixel += sourceBytes;
                }
            }
            // The averages round down: 10, 11, 11 and 11 sum to 43, and 43 / 4 gives 10.
            StoreTexel(texel,
                format.Pack(static_cast<u8>(sums[2] / blockSize), static_cast<u8>(sums[1] / blockSize),
                    static_cast<u8>(sums[0] / blockSize), static_cast<u8>(sums[3] / blockSize)),
                format.bytesPerPixel);
            texel += format.bytesPerPixel;
        }
    }
}

void ConvertLuminanceAlpha(const Bitmap& source, const PixelFormat& format, const TexelRect& target)
{
    if (!IsReadable(source)) {
        return;
    }
    const i32 sourceBytes = source.Bpp() / 8;
    const i32 width = std::min(target.width, source.Width());
    const i32 height = std::min(target.height, source.Height());
    for (i32 y = 0; y < height; ++y) {
        const u8* pixel = SourceRow(source, y);
        u8* texel = TargetRow(target, y);
        for (i32 x = 0; x < width; ++x) {
            // The plain mean of the three colours becomes the alpha of a white texel, so 30, 60
            // and 90 give 60. The source's own alpha is ignored.
            const u32 luminance = (static_cast<u32>(pixel[0]) + pixel[1] + pixel[2]) / 3;
            StoreTexel(texel, format.Pack(255, 255, 255, static_cast<u8>(luminance)), format.bytesPerPixel);
            pixel += sourceBytes;
            texel += format.bytesPerPixel;
        }
    }
}

void CopyWindow(const Bitmap& source, const i32 srcX, const i32 srcY, const bool everyOtherRow,
    const PixelFormat& format, const TexelRect& target)
{
    // Only 24-bit sources are accepted, since the loops below step three bytes a pixel. The window
    // must start inside the bitmap; its far edges are clipped instead.
    if (!source.HasPixels() || source.Bpp() != 24 || srcX < 0 || srcY < 0 || srcX >= source.Width()
        || srcY >= source.Height()) {
        return;
    }
    const i32 step = everyOtherRow ? 2 : 1;
    const i32 width = std::min({target.width, source.Width(), source.Width() - srcX});
    // Rounds up, so that a last single row still counts. With height 10, srcY 3 and a step of 2
    // this is (7 + 1) / 2 = 4: rows 3, 5, 7 and 9.
    const i32 rowsInside = (source.Height() - srcY + step - 1) / step;
    const i32 height = std::min({target.height, source.Height(), rowsInside});
    for (i32 y = 0; y < height; ++y) {
        const u8* pixel = SourceRow(source, srcY + y * step) + static_cast<std::ptrdiff_t>(srcX) * 3;
        u8* texel = TargetRow(target, y);
        // Texels of three or more bytes take the colours in bitmap order without consulting the
        // masks; a fourth byte keeps what the target held.
        if (format.bytesPerPixel >= 3) {
            for (i32 x = 0; x < width; ++x) {
                texel[0] = pixel[0];
                texel[1] = pixel[1];
                texel[2] = pixel[2];
                pixel += 3;
                texel += format.bytesPerPixel;
            }
            continue;
        }
        for (i32 x = 0; x < width; ++x) {
            StoreTexel(texel, format.Pack(pixel[2], pixel[1], pixel[0], 255), format.bytesPerPixel);
            pixel += 3;
            texel += format.bytesPerPixel;
        }
    }
}

// Counts the full-size level and each halving down to 1 x 1. The shorter side stays at 1 while the
// longer one shrinks: 8 x 2, 4 x 1, 2 x 1, 1 x 1 makes 4.
i32 MipLevelCount(i32 width, i32 height)
{
    i32 count = 1;
    while (width > 1 || height > 1) {
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
        ++count;
    }
    return count;
}

bool ConvertScreenPixels(
    const u8* const bits, const i32 pitch, const i32 width, const i32 height, const ScreenFormat format, Bitmap& out)
{
    // Create comes last, so nothing is allocated for input that is refused. On failure the bitmap
    // is freed, so the caller does not find an earlier picture in it.
    if (format == ScreenFormat::Other || bits == nullptr || !out.Create(width, height, 24)) {
        out.Free();
        return false;
    }
    for (i32 y = 0; y < height; ++y) {
        const u8* pixel = bits + static_cast<std::ptrdiff_t>(y) * pitch;
        u8* target = out.Pixels() + static_cast<std::ptrdiff_t>(y) * out.Pitch();
        for (i32 x = 0; x < width; ++x) {
            switch (format) {
            case ScreenFormat::Xrgb8888:
            case ScreenFormat::Rgb888:
                target[0] = pixel[0];
                target[1] = pixel[1];
                target[2] = pixel[2];
                // The fourth byte of Xrgb8888 is stepped over, not copied.
                pixel += format == ScreenFormat::Xrgb8888 ? 4 : 3;
                break;
            case ScreenFormat::Rgb565:
            case ScreenFormat::Rgb555: {
                const u32 value = static_cast<u32>(pixel[0]) | (static_cast<u32>(pixel[1]) << 8);
                const bool wideGreen = format == ScreenFormat::Rgb565;
                // Channels are widened by shifting alone, so the low bits stay 0 and full white
                // 0xFFFF in Rgb565 becomes blue 248, green 252, red 248. The extra green bit of
                // Rgb565 also moves red up from bit 10 to bit 11.
                target[0] = static_cast<u8>((value & 0x1F) << 3);
                target[1] = static_cast<u8>(wideGreen ? ((value >> 5) & 0x3F) << 2 : ((value >> 5) & 0x1F) << 3);
                target[2] = static_cast<u8>(((value >> (wideGreen ? 11 : 10)) & 0x1F) << 3);
                pixel += 2;
                break;
            }
            // Already turned away at the top; listed so that the switch names every format.
            case ScreenFormat::Other:
                break;
            }
            target += 3;
        }
    }
    return true;
}
