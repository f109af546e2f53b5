/*
 * Answers the game's requests for surfaces and copies a rectangle of the frame out of GL.
 * CopyRects checks the call, has the recorded calls drawn so that the pixels exist, and then picks
 * the path by the destination's kind: a texture level or an image in memory. Each path also
 * depends on framesInWindow, since the window's rows run bottom-up and have to be turned over,
 * while the off-screen frame is read as it lies. Both leave the current target's framebuffer bound
 * for the draws that follow.
 */
#include "compat/d3d8/D3D8Device.h"

#include "compat/d3d8/D3D8Texture.h"

#include <algorithm>

namespace {

// Empty and reversed rectangles are refused as well. The sign checks come first, so the casts to
// unsigned see no negative value.
bool Inside(const RECT& rect, const UINT width, const UINT height)
{
    return rect.left >= 0 && rect.top >= 0 && rect.left < rect.right && rect.top < rect.bottom
        && static_cast<UINT>(rect.right) <= width && static_cast<UINT>(rect.bottom) <= height;
}

// Expects a positive width and height, which Inside has checked by then. The sums are unsigned, so
// two large LONG values add up without overflowing.
bool Fits(const POINT& point, const LONG width, const LONG height, const D3DSURFACE_DESC& desc)
{
    return point.x >= 0 && point.y >= 0 && static_cast<UINT>(point.x) + static_cast<UINT>(width) <= desc.Width
        && static_cast<UINT>(point.y) + static_cast<UINT>(height) <= desc.Height;
}

} // namespace

HRESULT D3D8Device::GetBackBuffer(const UINT index, const D3DBACKBUFFER_TYPE type, IDirect3DSurface8** const surface)
{
    if (index != 0 || type != D3DBACKBUFFER_TYPE_MONO || surface == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // The caller gets a reference of its own to a surface that is a member of the device, not a
    // new object.
    backBuffer.AddRef();
    *surface = &backBuffer;
    return D3D_OK;
}

HRESULT D3D8Device::CreateImageSurface(
    const UINT width, const UINT height, const D3DFORMAT format, IDirect3DSurface8** const surface)
{
    if (surface == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    D3D8ImageSurface* created = nullptr;
    const HRESULT result = D3D8ImageSurface::Create(width, height, format, &created);
    if (SUCCEEDED(result)) {
        *surface = created;
    }
    return result;
}

HRESULT D3D8Device::CopyRects(IDirect3DSurface8* const source, const RECT* const sourceRects, const UINT rectCount,
    IDirect3DSurface8* const destination, const POINT* const destPoints)
{
    if (source != &backBuffer || destination == nullptr || sourceRects == nullptr || destPoints == nullptr
        || rectCount != 1) {
        return D3DERR_INVALIDCALL;
    }
    // Within this method the name hides the member target. The cast relies on the surface being
    // one of this implementation's own classes.
    D3D8Surface* const target = static_cast<D3D8Surface*>(destination);
    const RECT& rect = sourceRects[0];
    const POINT& point = destPoints[0];
    if (target->Desc().Format != backBuffer.Desc().Format || !Inside(rect, frame.Width(), frame.Height())
        || !Fits(point, rect.right - rect.left, rect.bottom - rect.top, target->Desc())) {
        return D3DERR_INVALIDCALL;
    }
    // Comes after the checks, so a refused rectangle or format does not end the frame's recording.
    DrawRecordedCalls();
    switch (target->GetKind()) {
    case D3D8Surface::Kind::TextureLevel:
        return CopyToTexture(rect, *static_cast<D3D8TextureSurface*>(target), point);
    case D3D8Surface::Kind::Image:
        return CopyToImage(rect, *static_cast<D3D8ImageSurface*>(target), point);
    case D3D8Surface::Kind::BackBuffer:
        break;
    }
    return D3DERR_INVALIDCALL;
}

HRESULT D3D8Device::CopyToTexture(const RECT& rect, D3D8TextureSurface& destination, const POINT& point)
{
    D3D8Texture& texture = destination.Texture();
    if (framesInWindow) {
        CopyWindowToTexture(rect, destination, point);
        texture.MarkChanged(destination.Level());
        return D3D_OK;
    }
    // Row 0 of the off-screen frame is its top, so the rectangle's coordinates serve GL unchanged.
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, frame.ResolvedFramebuffer());
    glBindTexture(GL_TEXTURE_2D, texture.Name());
    glCopyTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(destination.Level()), point.x, point.y, rect.left, rect.top,
        rect.right - rect.left, rect.bottom - rect.top);
    // The pipeline still counts on its own texture being bound, so the binding is put back.
    glBindTexture(GL_TEXTURE_2D, BoundTextureName());
    gl.BindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    texture.MarkChanged(destination.Level());
    return D3D_OK;
}

// The window's rows run bottom-up: a blit into the level turns them over.
void D3D8Device::CopyWindowToTexture(const RECT& rect, D3D8TextureSurface& destination, const POINT& point)
{
    if (copyFramebuffer == 0) {
        gl.GenFramebuffers(1, &copyFramebuffer);
    }
    const GLint frameHeight = static_cast<GLint>(frame.Height());
    const GLint width = rect.right - rect.left;
    const GLint height = rect.bottom - rect.top;
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, copyFramebuffer);
    gl.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, destination.Texture().Name(),
        static_cast<GLint>(destination.Level()));
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // Swapped destination rows turn the picture over. With a frame 480 high and a rectangle from
    // top 10 to bottom 110, window rows 370 to 470 are read, and row 470's edge lands on point.y,
    // the top of the copy.
    gl.BlitFramebuffer(rect.left, frameHeight - rect.bottom, rect.right, frameHeight - rect.top, point.x,
        point.y + height, point.x + width, point.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // A texture left attached would be kept alive by this framebuffer after its name is deleted.
    gl.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    gl.BindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
}

HRESULT D3D8Device::CopyToImage(const RECT& rect, D3D8ImageSurface& destination, const POINT& point)
{
    const D3D8FormatInfo* const info = FindFormatInfo(destination.Desc().Format);
    // The first byte to write: for point (8, 2), a pitch of 2560 and 4 bytes a pixel, 2 * 2560 + 8
    // * 4 = 5152.
    unsigned char* const start = destination.Bytes() + static_cast<std::size_t>(point.y) * destination.Pitch()
        + static_cast<std::size_t>(point.x) * info->bytesPerPixel;
    const GLsizei width = rect.right - rect.left;
    const GLsizei height = rect.bottom - rect.top;
    const GLint row = framesInWindow ? static_cast<GLint>(frame.Height()) - rect.bottom : rect.top;
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, framesInWindow ? 0 : frame.ResolvedFramebuffer());
    // Makes GL step by the whole image's width from row to row, so a narrower rectangle leaves the
    // pixels beside it alone.
    glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(destination.Desc().Width));
    glReadPixels(rect.left, row, width, height, info->transferFormat, info->transferType, start);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    // The rows arrived bottom row first: swap them in pairs from the outside in. The middle row of
    // an odd height stays where it is.
    if (framesInWindow) {
        const std::size_t rowBytes = static_cast<std::size_t>(width) * info->bytesPerPixel;
        for (GLsizei upper = 0, lower = height - 1; upper < lower; ++upper, --lower) {
            unsigned char* const first = start + static_cast<std::size_t>(upper) * destination.Pitch();
            std::swap_ranges(first, first + rowBytes, start + static_cast<std::size_t>(lower) * destination.Pitch());
        }
    }
    gl.BindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    return D3D_OK;
}
