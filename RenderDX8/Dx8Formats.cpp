/*
 * Translates between Direct3D formats and the engine's own descriptions of texels, display depths
 * and screen layouts. Texture creation walks the candidate lists from the front and takes the
 * first format the device accepts, so their order is the preference. The depth functions serve
 * display setup and the mode search, and they answer differently for formats they do not know.
 */
#include "RenderDX8/Dx8Formats.h"

#include "graphics/RenderDevice.h"

namespace {

// Formats with alpha come first and the opaque ones are the fallback, so alpha is lost only when
// the device accepts none of the first three.
constexpr D3DFORMAT kAlpha[] = {D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5, D3DFMT_X8R8G8B8,
    D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_X4R4G4B4, D3DFMT_R8G8B8};
constexpr D3DFORMAT kPlain[] = {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_X4R4G4B4, D3DFMT_R8G8B8};
// A8R8G8B8 stands second, ahead of A1R5G5B5: several bits of alpha count for more here than the
// smaller texel.
constexpr D3DFORMAT kAlphaPrefer16[] = {D3DFMT_A4R4G4B4, D3DFMT_A8R8G8B8, D3DFMT_A1R5G5B5, D3DFMT_R5G6B5,
    D3DFMT_X1R5G5B5, D3DFMT_X4R4G4B4, D3DFMT_R8G8B8, D3DFMT_X8R8G8B8};
constexpr D3DFORMAT kPrefer16[] = {D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_X4R4G4B4, D3DFMT_R8G8B8, D3DFMT_X8R8G8B8};

} // namespace

std::optional<TexelFormat> TexelFormatOf(const D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_R8G8B8:
        return TexelFormat::R8G8B8;
    case D3DFMT_A8R8G8B8:
        return TexelFormat::A8R8G8B8;
    case D3DFMT_X8R8G8B8:
        return TexelFormat::X8R8G8B8;
    case D3DFMT_R5G6B5:
        return TexelFormat::R5G6B5;
    case D3DFMT_X1R5G5B5:
        return TexelFormat::X1R5G5B5;
    case D3DFMT_A1R5G5B5:
        return TexelFormat::A1R5G5B5;
    case D3DFMT_A4R4G4B4:
        return TexelFormat::A4R4G4B4;
    case D3DFMT_X4R4G4B4:
        return TexelFormat::X4R4G4B4;
    default:
        return std::nullopt;
    }
}

// An unknown format gives a default PixelFormat, which Dx8Texture::LockLevel refuses to lock.
PixelFormat PixelFormatOfD3D(const D3DFORMAT format)
{
    const std::optional<TexelFormat> texel = TexelFormatOf(format);
    return texel.has_value() ? PixelFormatOf(*texel) : PixelFormat {};
}

// The span points at constant tables with static lifetime, so callers may keep it.
std::span<const D3DFORMAT> TextureFormatCandidates(const u32 flags)
{
    const bool alpha = (flags & TextureFlags::Alpha) != 0;
    const bool prefer16 = (flags & TextureFlags::Prefer16) != 0;
    if (alpha) {
        return prefer16 ? std::span<const D3DFORMAT>(kAlphaPrefer16) : std::span<const D3DFORMAT>(kAlpha);
    }
    return prefer16 ? std::span<const D3DFORMAT>(kPrefer16) : std::span<const D3DFORMAT>(kPlain);
}

i32 WindowedScreenBits(const D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_R8G8B8:
        return 24;
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A8R8G8B8:
        return 32;
    case D3DFMT_R5G6B5:
        return 16;
    case D3DFMT_X1R5G5B5:
        return 15;
    default:
        return 0;
    }
}

// Unlike WindowedScreenBits, an unlisted format counts as 32 here. A1R5G5B5, for example, gives
// 32, and ModeDepthWrittenBack then answers false for it.
i32 ModeBitDepth(const D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_R8G8B8:
        return 24;
    case D3DFMT_R5G6B5:
        return 16;
    case D3DFMT_X1R5G5B5:
        return 15;
    default:
        return 32;
    }
}

bool ModeDepthWrittenBack(const D3DFORMAT format)
{
    return format == D3DFMT_R8G8B8 || format == D3DFMT_X8R8G8B8 || format == D3DFMT_R5G6B5
        || format == D3DFMT_X1R5G5B5;
}

// SetDisplay takes a depth of 0 as windowed and does not come here with it; 32 and any unlisted
// depth end in X8R8G8B8.
D3DFORMAT FullScreenFormat(const i32 bitsPerPixel)
{
    switch (bitsPerPixel) {
    case 15:
        return D3DFMT_X1R5G5B5;
    case 16:
        return D3DFMT_R5G6B5;
    case 24:
        return D3DFMT_R8G8B8;
    default:
        return D3DFMT_X8R8G8B8;
    }
}

ScreenFormat ScreenFormatOf(const D3DFORMAT format)
{
    switch (format) {
    case D3DFMT_X8R8G8B8:
        return ScreenFormat::Xrgb8888;
    case D3DFMT_R8G8B8:
        return ScreenFormat::Rgb888;
    case D3DFMT_R5G6B5:
        return ScreenFormat::Rgb565;
    case D3DFMT_X1R5G5B5:
        return ScreenFormat::Rgb555;
    default:
        return ScreenFormat::Other;
    }
}
