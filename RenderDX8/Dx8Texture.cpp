/*
 * Creates textures in a format the device supports, fills them from bitmaps and carries them over
 * a device reset. Writes go through LockLevel, which yields an empty rect when there is nothing to
 * write to, and each successful lock is paired with UnlockRect. On device loss the levels are
 * copied to memory and the Direct3D texture is released, leaving the pointer null until the reset.
 * The renderer drives both steps through the list that the constructor joins.
 */
#include "RenderDX8/Dx8Texture.h"

#include "RenderDX8/Dx8Formats.h"
#include "RenderDX8/RenderDx8.h"
#include "graphics/RenderDevice.h"

#include <algorithm>
#include <cstring>
#include <new>

// Takes over the caller's reference to deviceTexture without adding one; the destructor or
// BackupLevels releases it.
Dx8Texture::Dx8Texture(
    RenderDx8& owner, IDirect3DTexture8* const deviceTexture, const i32 textureWidth, const i32 textureHeight,
    const u32 textureFlags)
    : renderer(owner)
    , width(textureWidth)
    , height(textureHeight)
    , flags(textureFlags)
    , texture(deviceTexture)
{
    D3DSURFACE_DESC desc {};
    if (SUCCEEDED(texture->GetLevelDesc(0, &desc))) {
        format = PixelFormatOfD3D(desc.Format);
    }
    renderer.Add(this);
}

Dx8Texture::~Dx8Texture()
{
    if (owner != nullptr) {
        owner->Remove(this);
    }
    if (texture != nullptr) {
        texture->Release();
    }
}

i32 Dx8Texture::Create(RenderDx8& renderer, const i32 requestedWidth, const i32 requestedHeight, const u32 flags,
    Texture** const out)
{
    IDirect3DDevice8* const device = renderer.Device();
    if (device == nullptr || out == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // On a device with a 512 by 512 limit, a request for 1024 by 300 becomes 512 by 300, and 512
    // by 512 if only square textures are allowed.
    i32 width = std::min(requestedWidth, renderer.MaxTextureWidth());
    i32 height = std::min(requestedHeight, renderer.MaxTextureHeight());
    if (renderer.SquareTexturesOnly()) {
        width = height = std::max(width, height);
    }

    const bool renderTarget = (flags & TextureFlags::RenderTarget) != 0;
    const DWORD usage = renderTarget ? D3DUSAGE_RENDERTARGET : 0;
    HRESULT result = D3DERR_NOTAVAILABLE;
    D3DFORMAT chosen = D3DFMT_UNKNOWN;
    // Stops at the first format usable with the current back buffer. If none is, result holds the
    // error of the last candidate, and that is what the caller gets.
    for (const D3DFORMAT candidate : TextureFormatCandidates(flags)) {
        result = renderer.Direct3D()->CheckDeviceFormat(
            D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, renderer.BackBufferFormat(), usage, D3DRTYPE_TEXTURE, candidate);
        if (SUCCEEDED(result)) {
            chosen = candidate;
            break;
        }
    }
    if (chosen == D3DFMT_UNKNOWN) {
        return result;
    }
    // A render target takes the display's format in place of the candidate, so for it the search
    // above only proves that some format can be rendered to.
    if (renderTarget) {
        D3DDISPLAYMODE mode {};
        result = device->GetDisplayMode(&mode);
        if (FAILED(result)) {
            return result;
        }
        chosen = mode.Format;
    }

    IDirect3DTexture8* deviceTexture = nullptr;
    // A negative size becomes 0 instead of wrapping to a huge UINT. A level count of 0 asks
    // Direct3D for the full mip chain. Render targets must live in the default pool; other
    // textures are managed.
    result = device->CreateTexture(static_cast<UINT>(std::max(width, 0)), static_cast<UINT>(std::max(height, 0)),
        (flags & TextureFlags::MipChain) != 0 ? 0 : 1, usage, chosen, renderTarget ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED,
        &deviceTexture);
    if (FAILED(result)) {
        return result;
    }
    Dx8Texture* const created = new (std::nothrow) Dx8Texture(renderer, deviceTexture, width, height, flags);
    if (created == nullptr) {
        // No object took over the reference, so it has to be released here.
        deviceTexture->Release();
        return E_OUTOFMEMORY;
    }
    *out = created;
    return D3D_OK;
}

// The lock comes last in the chain of tests, so a failure leaves nothing to unlock. With non-null
// bits the caller must call UnlockRect for the same level. A released texture, as between loss and
// reset, gives the empty rect too.
TexelRect Dx8Texture::LockLevel(const UINT level) const
{
    D3DSURFACE_DESC desc {};
    D3DLOCKED_RECT locked {};
    if (texture == nullptr || format.bytesPerPixel == 0 || FAILED(texture->GetLevelDesc(level, &desc))
        || FAILED(texture->LockRect(level, &locked, nullptr, 0))) {
        return {};
    }
    return {static_cast<u8*>(locked.pBits), locked.Pitch, static_cast<i32>(desc.Width), static_cast<i32>(desc.Height)};
}

void Dx8Texture::Upload(const Bitmap& bitmap)
{
    // True unless MipChain is set without LuminanceAlpha. With both flags set, only level 0 is
    // written, by the luminance conversion.
    if ((flags & (TextureFlags::LuminanceAlpha | TextureFlags::MipChain)) != TextureFlags::MipChain) {
        const TexelRect level = LockLevel(0);
        if (level.bits == nullptr) {
            return;
        }
        if ((flags & TextureFlags::LuminanceAlpha) != 0) {
            ConvertLuminanceAlpha(bitmap, format, level);
        } else {
            ConvertPixels(bitmap, format, level);
        }
        texture->UnlockRect(0);
        return;
    }
    const DWORD levelCount = texture != nullptr ? texture->GetLevelCount() : 0;
    for (DWORD i = 0; i < levelCount; ++i) {
        const TexelRect level = LockLevel(i);
        if (level.bits == nullptr) {
            // A level that cannot be locked is skipped and the rest are still filled.
            continue;
        }
        // Every level is reduced from the full bitmap, not from the level above it, so a skipped
        // level does not affect the next.
        ConvertReduced(bitmap, format, level);
        texture->UnlockRect(i);
    }
}

// Writes level 0 only; further levels of a mip chain keep their former texels.
void Dx8Texture::CopyFromBitmap(const i32 srcX, const i32 srcY, const Bitmap& bitmap, const bool everyOtherRow)
{
    const TexelRect level = LockLevel(0);
    if (level.bits == nullptr) {
        return;
    }
    CopyWindow(bitmap, srcX, srcY, everyOtherRow, format, level);
    texture->UnlockRect(0);
}

void Dx8Texture::Reserved3()
{
}

void Dx8Texture::OnDeviceLost()
{
    BackupLevels();
}

void Dx8Texture::OnDeviceReset()
{
    RestoreLevels();
}

void Dx8Texture::BackupLevels()
{
    // An existing backup is kept: the texture is already released, and a second pass would have
    // nothing to read.
    if (backup != nullptr || texture == nullptr) {
        return;
    }
    backup.reset(new (std::nothrow) Backup());
    if (backup == nullptr) {
        return;
    }
    backup->levelCount = static_cast<i32>(texture->GetLevelCount());
    backup->device = renderer.Device();
    texture->GetLevelDesc(0, &backup->desc);
    // Render targets sit in the default pool and cannot be locked, so only their description is
    // kept and their contents are not carried over.
    if ((flags & TextureFlags::RenderTarget) == 0) {
        backup->levels.resize(static_cast<std::size_t>(backup->levelCount));
        for (i32 i = 0; i < backup->levelCount; ++i) {
            D3DSURFACE_DESC desc {};
            D3DLOCKED_RECT locked {};
            const UINT level = static_cast<UINT>(i);
            if (FAILED(texture->GetLevelDesc(level, &desc))
                || FAILED(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY))) {
                // The level's buffer stays empty, which RestoreLevels takes as nothing to copy.
                continue;
            }
            const u8* const bits = static_cast<const u8*>(locked.pBits);
            // Copies whole rows including padding: a pitch of 128 and a height of 64 give 8192
            // bytes.
            backup->levels[level].assign(bits, bits + static_cast<std::size_t>(locked.Pitch) * desc.Height);
            texture->UnlockRect(level);
        }
    }
    // Direct3D refuses a reset while default-pool resources are still held.
    texture->Release();
    texture = nullptr;
}

void Dx8Texture::RestoreLevels()
{
    if (backup == nullptr) {
        return;
    }
    const D3DSURFACE_DESC& desc = backup->desc;
    IDirect3DTexture8* restored = nullptr;
    if (SUCCEEDED(backup->device->CreateTexture(desc.Width, desc.Height, backup->levelCount > 1 ? 0 : 1, desc.Usage,
            desc.Format, desc.Pool, &restored))) {
        texture = restored;
        // A render target saved no levels, so the count is 0 and the loop does not run.
        const DWORD levelCount = std::min<DWORD>(texture->GetLevelCount(), static_cast<DWORD>(backup->levels.size()));
        for (DWORD i = 0; i < levelCount; ++i) {
            const std::vector<u8>& saved = backup->levels[i];
            D3DSURFACE_DESC levelDesc {};
            D3DLOCKED_RECT locked {};
            if (saved.empty() || FAILED(texture->GetLevelDesc(i, &levelDesc))
                || FAILED(texture->LockRect(i, &locked, nullptr, 0))) {
                continue;
            }
            // The new texture may have another pitch, so the smaller of the two sizes bounds the
            // copy.
            std::memcpy(locked.pBits, saved.data(),
                std::min(saved.size(), static_cast<std::size_t>(locked.Pitch) * levelDesc.Height));
            texture->UnlockRect(i);
        }
    }
    // Without a backup a second call returns at once, which matters because a render target also
    // restores its texture.
    backup.reset();
}
