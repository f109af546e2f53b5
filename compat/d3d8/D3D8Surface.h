#pragma once

// Surfaces: a level of a texture, the device's back buffer, or a block of memory.

#include "compat/d3d8/D3D8.h"

#include <vector>

class D3D8Device;
class D3D8Texture;

class D3D8Surface : public IDirect3DSurface8 {
public:
    enum class Kind { TextureLevel, BackBuffer, Image };

    Kind GetKind() const { return kind; }
    const D3DSURFACE_DESC& Desc() const { return desc; }
    HRESULT GetDesc(D3DSURFACE_DESC* out) override;

protected:
    D3D8Surface(Kind kind, const D3DSURFACE_DESC& desc);
    ~D3D8Surface() = default;

    D3DSURFACE_DESC desc;

private:
    Kind kind;
};

// Level of a texture: counts on the texture, locks through it.
class D3D8TextureSurface final : public D3D8Surface {
public:
    D3D8TextureSurface(D3D8Texture& texture, UINT level, const D3DSURFACE_DESC& desc);

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;

    D3D8Texture& Texture() const { return texture; }
    UINT Level() const { return level; }

private:
    D3D8Texture& texture;
    UINT level;
};

// The device's frame: counts on the device; copied from, never locked.
class D3D8BackBufferSurface final : public D3D8Surface {
public:
    explicit D3D8BackBufferSurface(D3D8Device& device);

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;

    void Describe(UINT width, UINT height, D3DFORMAT format, UINT samples);

private:
    D3D8Device& device;
};

// Pixels in memory, pitch = width x bytes per pixel, zero-filled.
class D3D8ImageSurface final : public D3D8Surface {
public:
    static HRESULT Create(UINT width, UINT height, D3DFORMAT format, D3D8ImageSurface** surface);

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;

    unsigned char* Bytes() { return bytes.data(); }
    UINT Pitch() const { return pitch; }

private:
    D3D8ImageSurface(const D3DSURFACE_DESC& desc, UINT pitch);
    ~D3D8ImageSurface() = default;

    std::vector<unsigned char> bytes;
    UINT pitch;
    ULONG references = 1;
    bool locked = false;
};
