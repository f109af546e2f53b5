/*
 * Implements the three kinds of surface, which differ in who owns them. Texture level and back
 * buffer surfaces have no count of their own: AddRef and Release go to the texture or the device.
 * An image surface counts itself, starts with one reference and deletes itself when the last one
 * goes. Locks follow the same split: passed to the texture, refused by the back buffer, answered
 * from its own memory by an image.
 */
#include "compat/d3d8/D3D8Surface.h"

#include "compat/d3d8/D3D8Device.h"
#include "compat/d3d8/D3D8Formats.h"
#include "compat/d3d8/D3D8Texture.h"

#include <new>

D3D8Surface::D3D8Surface(const Kind surfaceKind, const D3DSURFACE_DESC& surfaceDesc)
    : desc(surfaceDesc)
    , kind(surfaceKind)
{
}

HRESULT D3D8Surface::GetDesc(D3DSURFACE_DESC* const out)
{
    if (out == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *out = desc;
    return D3D_OK;
}

D3D8TextureSurface::D3D8TextureSurface(D3D8Texture& owner, const UINT levelIndex, const D3DSURFACE_DESC& levelDesc)
    : D3D8Surface(Kind::TextureLevel, levelDesc)
    , texture(owner)
    , level(levelIndex)
{
}

ULONG D3D8TextureSurface::AddRef()
{
    return texture.AddRef();
}

ULONG D3D8TextureSurface::Release()
{
    // This may delete the texture and, as its levels own their surfaces, this object too: no
    // member may be touched after the call.
    return texture.Release();
}

HRESULT D3D8TextureSurface::LockRect(D3DLOCKED_RECT* const locked, const RECT* const rect, const DWORD flags)
{
    return texture.LockRect(level, locked, rect, flags);
}

HRESULT D3D8TextureSurface::UnlockRect()
{
    return texture.UnlockRect(level);
}

D3D8BackBufferSurface::D3D8BackBufferSurface(D3D8Device& owner)
    : D3D8Surface(Kind::BackBuffer, {})
    , device(owner)
{
}

ULONG D3D8BackBufferSurface::AddRef()
{
    return device.AddRef();
}

ULONG D3D8BackBufferSurface::Release()
{
    return device.Release();
}

HRESULT D3D8BackBufferSurface::LockRect(D3DLOCKED_RECT*, const RECT*, DWORD)
{
    return D3DERR_INVALIDCALL;
}

HRESULT D3D8BackBufferSurface::UnlockRect()
{
    return D3DERR_INVALIDCALL;
}

// The constructor leaves the description zeroed, so this must run before GetDesc has anything to
// tell. The size leaves the samples out: 640 x 480 in X8R8G8B8 gives 1,228,800 bytes at any sample
// count. An unknown format gives size 0.
void D3D8BackBufferSurface::Describe(const UINT width, const UINT height, const D3DFORMAT format, const UINT samples)
{
    const D3D8FormatInfo* const info = FindFormatInfo(format);
    desc = {format, D3DRTYPE_SURFACE, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT,
        width * height * (info != nullptr ? info->bytesPerPixel : 0), static_cast<D3DMULTISAMPLE_TYPE>(samples), width,
        height};
}

D3D8ImageSurface::D3D8ImageSurface(const D3DSURFACE_DESC& imageDesc, const UINT rowPitch)
    : D3D8Surface(Kind::Image, imageDesc)
    , pitch(rowPitch)
{
}

HRESULT D3D8ImageSurface::Create(
    const UINT width, const UINT height, const D3DFORMAT format, D3D8ImageSurface** const surface)
{
    const D3D8FormatInfo* const info = FindFormatInfo(format);
    // A zero transfer format rules out palette and depth formats. The limit on the sides keeps the
    // size within 32 bits: 16384 x 16384 x 4 is 1,073,741,824 bytes.
    if (surface == nullptr || info == nullptr || info->transferFormat == 0 || width == 0 || height == 0
        || width > 16384 || height > 16384) {
        return D3DERR_INVALIDCALL;
    }
    const UINT pitch = width * info->bytesPerPixel;
    const D3DSURFACE_DESC desc {
        format, D3DRTYPE_SURFACE, 0, D3DPOOL_SYSTEMMEM, pitch * height, D3DMULTISAMPLE_NONE, width, height};
    D3D8ImageSurface* const created = new (std::nothrow) D3D8ImageSurface(desc, pitch);
    if (created == nullptr) {
        return E_OUTOFMEMORY;
    }
    // The pixels are allocated apart from the object, and a failure becomes a result code instead
    // of an exception. The caller's pointer is written only on success.
    try {
        created->bytes.assign(static_cast<std::size_t>(pitch) * height, 0);
    } catch (const std::bad_alloc&) {
        delete created;
        return E_OUTOFMEMORY;
    }
    *surface = created;
    return D3D_OK;
}

ULONG D3D8ImageSurface::AddRef()
{
    return ++references;
}

ULONG D3D8ImageSurface::Release()
{
    // The count is copied first because the member is gone after the delete.
    const ULONG left = --references;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT D3D8ImageSurface::LockRect(D3DLOCKED_RECT* const out, const RECT* const rect, const DWORD)
{
    // Only the whole surface can be locked, and by one lock at a time. The flags are ignored, so a
    // read-only lock hands out the same writable memory.
    if (out == nullptr || rect != nullptr || locked) {
        return D3DERR_INVALIDCALL;
    }
    locked = true;
    out->Pitch = static_cast<INT>(pitch);
    out->pBits = bytes.data();
    return D3D_OK;
}

HRESULT D3D8ImageSurface::UnlockRect()
{
    if (!locked) {
        return D3DERR_INVALIDCALL;
    }
    locked = false;
    return D3D_OK;
}
