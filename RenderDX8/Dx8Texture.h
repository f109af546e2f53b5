#pragma once

#include "compat/d3d8/D3D8.h"
#include "graphics/PixelFormat.h"
#include "graphics/Texture.h"

#include <memory>
#include <vector>

class RenderDx8;

// A texture of the Direct3D 8 renderer: converts bitmaps into its texel format and keeps a copy
// of its levels while the device is reset.
class Dx8Texture final : public Texture {
public:
    // Clamps the size, chooses the texel format, makes and registers the texture. Zero or positive
    // on success with *out set; otherwise the failing result and *out untouched.
    static i32 Create(RenderDx8& renderer, i32 width, i32 height, u32 flags, Texture** out);

    void Upload(const Bitmap& bitmap) override;
    void CopyFromBitmap(i32 srcX, i32 srcY, const Bitmap& bitmap, bool everyOtherRow) override;
    void Reserved3() override;
    void OnDeviceLost() override;
    void OnDeviceReset() override;

    IDirect3DTexture8* DeviceTexture() const { return texture; }
    i32 Width() const { return width; }
    i32 Height() const { return height; }
    u32 Flags() const { return flags; }
    const PixelFormat& Format() const { return format; }

private:
    struct Backup {
        i32 levelCount = 0;
        IDirect3DDevice8* device = nullptr;
        D3DSURFACE_DESC desc {};
        // One buffer per level; render targets keep none.
        std::vector<std::vector<u8>> levels;
    };

    Dx8Texture(RenderDx8& renderer, IDirect3DTexture8* texture, i32 width, i32 height, u32 flags);
    ~Dx8Texture() override;

    // Locks a level for writing: the texels as a rect of the level's size; null bits on failure.
    TexelRect LockLevel(UINT level) const;
    void BackupLevels();
    void RestoreLevels();

    RenderDx8& renderer;
    PixelFormat format;
    i32 width;
    i32 height;
    u32 flags;
    std::unique_ptr<Backup> backup;
    IDirect3DTexture8* texture;
};
