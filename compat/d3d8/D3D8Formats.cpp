/*
 * Ties Direct3D 8 formats to their OpenGL storage and transfer formats through one constant table.
 * FindFormatInfo searches it row by row and hands out a pointer into it, so the result lives as
 * long as the program and is never freed; D3D8Texture keeps a reference to its row. FormatFromSdl
 * goes the other way in, from SDL's pixel formats to Direct3D's.
 */
#include "compat/d3d8/D3D8Formats.h"

#include <SDL.h>

namespace {

// Zero GL formats mark what a row cannot be used for. P8, D15S1 and D24X4S4 are found by a lookup,
// but have no internal format and can be neither texture, render target nor depth buffer. The
// depth rows have no transfer format, which makes D3D8ImageSurface::Create refuse them.
constexpr D3D8FormatInfo kFormats[] = {
    {D3DFMT_A8R8G8B8, 4, GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, true, true, false, false},
    {D3DFMT_X8R8G8B8, 4, GL_RGB8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, true, true, false, false},
    {D3DFMT_R8G8B8, 3, GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, true, true, false, false},
    {D3DFMT_R5G6B5, 2, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, true, true, false, false},
    {D3DFMT_A1R5G5B5, 2, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, true, false, false, false},
    {D3DFMT_X1R5G5B5, 2, GL_RGB5, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, true, true, false, false},
    {D3DFMT_A4R4G4B4, 2, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, true, false, false, false},
    {D3DFMT_X4R4G4B4, 2, GL_RGB4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, true, false, false, false},
    {D3DFMT_P8, 1, 0, 0, 0, false, false, false, false},
    {D3DFMT_D16, 2, GL_DEPTH_COMPONENT16, 0, 0, false, false, true, false},
    {D3DFMT_D24X8, 4, GL_DEPTH_COMPONENT24, 0, 0, false, false, true, false},
    {D3DFMT_D32, 4, GL_DEPTH_COMPONENT32, 0, 0, false, false, true, false},
    {D3DFMT_D24S8, 4, GL_DEPTH24_STENCIL8, 0, 0, false, false, true, true},
    {D3DFMT_D15S1, 2, 0, 0, 0, false, false, false, true},
    {D3DFMT_D24X4S4, 4, 0, 0, 0, false, false, false, true},
};

} // namespace

const D3D8FormatInfo* FindFormatInfo(const D3DFORMAT format)
{
    for (const D3D8FormatInfo& info : kFormats) {
        if (info.format == format) {
            return &info;
        }
    }
    return nullptr;
}

D3DFORMAT FormatFromSdl(const std::uint32_t sdlFormat)
{
    switch (sdlFormat) {
    // Both take 4 bytes a pixel; the alpha of ARGB8888 is dropped from the answer.
    case SDL_PIXELFORMAT_RGB888:
    case SDL_PIXELFORMAT_ARGB8888:
        return D3DFMT_X8R8G8B8;
    case SDL_PIXELFORMAT_RGB24:
    case SDL_PIXELFORMAT_BGR24:
        return D3DFMT_R8G8B8;
    case SDL_PIXELFORMAT_RGB565:
        return D3DFMT_R5G6B5;
    case SDL_PIXELFORMAT_RGB555:
        return D3DFMT_X1R5G5B5;
    case SDL_PIXELFORMAT_INDEX8:
        return D3DFMT_P8;
    default:
        return D3DFMT_UNKNOWN;
    }
}
