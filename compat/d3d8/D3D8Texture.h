#pragma once

// A texture: a GL texture object with every level's storage made, no pixels given. A lock of a
// managed texture hands out a copy of the level in memory, which the unlock uploads; the copy
// goes after a level's first upload and stays for a level locked again (updated repeatedly).
// Default-pool textures (render targets) live on the GPU only.

#include "compat/d3d8/D3D8Formats.h"
#include "compat/d3d8/D3D8Surface.h"

#include <memory>
#include <vector>

class D3D8Device;

class D3D8Texture final : public IDirect3DTexture8 {
public:
    static HRESULT Create(D3D8Device& device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
        D3DPOOL pool, D3D8Texture** texture);

    ULONG AddRef() override;
    ULONG Release() override;
    DWORD GetLevelCount() override;
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;

    GLuint Name() const { return name; }
    D3DPOOL Pool() const { return pool; }
    // The GPU copy of the level was drawn into or copied to: a later lock reads it back first.
    void MarkChanged(UINT level);
    // The device goes away first: the GL texture goes with it, the object stays for its holders.
    void Orphan();

private:
    struct Level {
        UINT width = 0;
        UINT height = 0;
        std::unique_ptr<unsigned char[]> bytes;
        std::size_t capacity = 0;
        std::unique_ptr<D3D8TextureSurface> surface;
        UINT locks = 0;
        // The GPU copy holds pixels: uploaded, drawn into or copied to.
        bool filled = false;
        // The GPU copy changed after the copy in memory was taken.
        bool stale = false;
        bool locked = false;
        bool readOnly = false;
    };

    D3D8Texture(D3D8Device& device, const D3D8FormatInfo& format, DWORD usage, D3DPOOL pool);
    ~D3D8Texture();

    HRESULT Allocate(UINT width, UINT height, UINT levelCount);
    D3DSURFACE_DESC Describe(const Level& level) const;
    std::size_t LevelBytes(const Level& level) const;
    void MakeStorage();
    void ReadBack(UINT level);
    void Upload(UINT level);

    D3D8Device* device;
    const D3D8FormatInfo& format;
    DWORD usage;
    D3DPOOL pool;
    std::vector<Level> levels;
    GLuint name = 0;
    ULONG references = 1;
};
