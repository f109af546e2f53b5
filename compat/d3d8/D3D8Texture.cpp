/*
 * Keeps textures as GL texture objects, with a level's pixels in memory only while they are
 * needed. Create checks the request, then Allocate makes the levels, their surfaces and the GL
 * storage. LockRect borrows a staging buffer from the device and fills it from the GPU when its
 * pixels are out of date; UnlockRect uploads it. Code that binds the texture afterwards binds the
 * name the device gives as bound, so the device's view of GL stays true. After Orphan the device
 * pointer is null: new locks are refused, while counting and descriptions still work.
 */
#include "compat/d3d8/D3D8Texture.h"

#include "compat/d3d8/D3D8Device.h"

#include <algorithm>
#include <new>

namespace {

UINT FullChainLength(UINT width, UINT height)
{
    // Counts levels down to 1 x 1, holding the shorter side at 1: 256 x 64 gives 9, as the width
    // needs eight halvings.
    UINT count = 1;
    while (width > 1 || height > 1) {
        width = std::max(width / 2, 1u);
        height = std::max(height / 2, 1u);
        ++count;
    }
    return count;
}

} // namespace

D3D8Texture::D3D8Texture(D3D8Device& owner, const D3D8FormatInfo& texelFormat, const DWORD textureUsage,
    const D3DPOOL texturePool)
    : device(&owner)
    , format(texelFormat)
    , usage(textureUsage)
    , pool(texturePool)
{
    device->OnTextureCreated(*this);
}

D3D8Texture::~D3D8Texture()
{
    // Null after Orphan, when there is no device left to tell.
    if (device != nullptr) {
        device->OnTextureDestroyed(*this);
    }
    Orphan();
}

// Runs again from the destructor after the device has called it; the cleared name keeps the
// texture from being deleted twice.
void D3D8Texture::Orphan()
{
    if (name != 0) {
        glDeleteTextures(1, &name);
        name = 0;
    }
    device = nullptr;
}

HRESULT D3D8Texture::Create(D3D8Device& device, const UINT width, const UINT height, const UINT levelCount,
    const DWORD usage, const D3DFORMAT format, const D3DPOOL pool, D3D8Texture** const texture)
{
    const D3D8FormatInfo* const info = FindFormatInfo(format);
    // Compared as a whole, not as a bit: a render target usage combined with any other flag is
    // refused below.
    const bool renderTarget = usage == D3DUSAGE_RENDERTARGET;
    if (texture == nullptr || info == nullptr || (usage != 0 && !renderTarget)
        || !(renderTarget ? info->renderTarget : info->texture) || width == 0 || height == 0
        || width > device.MaxTextureSize() || height > device.MaxTextureSize()
        || (pool != D3DPOOL_MANAGED && pool != D3DPOOL_DEFAULT) || (renderTarget && pool != D3DPOOL_DEFAULT)) {
        return D3DERR_INVALIDCALL;
    }
    const UINT fullChain = FullChainLength(width, height);
    // Zero asks for the full chain, and a longer request is cut to it: 10 levels for 64 x 64
    // become 7.
    const UINT count = levelCount == 0 ? fullChain : std::min(levelCount, fullChain);
    D3D8Texture* const created = new (std::nothrow) D3D8Texture(device, *info, usage, pool);
    if (created == nullptr) {
        return E_OUTOFMEMORY;
    }
    const HRESULT result = created->Allocate(width, height, count);
    if (FAILED(result)) {
        // Drops the only reference, so the destructor removes whatever Allocate had made and tells
        // the device.
        created->Release();
        return result;
    }
    *texture = created;
    return D3D_OK;
}

HRESULT D3D8Texture::Allocate(const UINT width, const UINT height, const UINT levelCount)
{
    try {
        levels.resize(levelCount);
        UINT levelWidth = width;
        UINT levelHeight = height;
        for (UINT i = 0; i < levelCount; ++i) {
            Level& level = levels[i];
            level.width = levelWidth;
            level.height = levelHeight;
            // The level's size must be set before this, as Describe reads it. The surface refers
            // to the texture without adding a reference; one taken here would keep the texture
            // alive for good.
            level.surface = std::make_unique<D3D8TextureSurface>(*this, i, Describe(level));
            levelWidth = std::max(levelWidth / 2, 1u);
            levelHeight = std::max(levelHeight / 2, 1u);
        }
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }

    // Clears errors left by earlier GL calls, so that the check at the end speaks for this texture
    // alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // Without this limit, a chain that stops short of 1 x 1 would count as incomplete when sampled
    // with mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levelCount - 1));
    MakeStorage();
    glBindTexture(GL_TEXTURE_2D, device->BoundTextureName());
    const GLenum error = glGetError();
    if (error == GL_OUT_OF_MEMORY) {
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    return error == GL_NO_ERROR ? D3D_OK : D3DERR_NOTAVAILABLE;
}

// Storage only: the pixels come with each level's first unlock or drawing.
void D3D8Texture::MakeStorage()
{
    const Level& first = levels.front();
    // One call makes every level where the function is there. Otherwise each level is defined on
    // its own with a null pointer, which reserves storage without giving pixels.
    if (gl.TexStorage2D != nullptr) {
        gl.TexStorage2D(GL_TEXTURE_2D, static_cast<GLsizei>(levels.size()), format.internalFormat,
            static_cast<GLsizei>(first.width), static_cast<GLsizei>(first.height));
        return;
    }
    for (std::size_t i = 0; i < levels.size(); ++i) {
        glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i), static_cast<GLint>(format.internalFormat),
            static_cast<GLsizei>(levels[i].width), static_cast<GLsizei>(levels[i].height), 0, format.transferFormat,
            format.transferType, nullptr);
    }
}

std::size_t D3D8Texture::LevelBytes(const Level& level) const
{
    return static_cast<std::size_t>(level.width) * level.height * format.bytesPerPixel;
}

D3DSURFACE_DESC D3D8Texture::Describe(const Level& level) const
{
    return {format.format, D3DRTYPE_SURFACE, usage, pool, level.width * level.height * format.bytesPerPixel,
        D3DMULTISAMPLE_NONE, level.width, level.height};
}

ULONG D3D8Texture::AddRef()
{
    return ++references;
}

ULONG D3D8Texture::Release()
{
    const ULONG left = --references;
    if (left == 0) {
        delete this;
    }
    return left;
}

DWORD D3D8Texture::GetLevelCount()
{
    return static_cast<DWORD>(levels.size());
}

HRESULT D3D8Texture::GetLevelDesc(const UINT level, D3DSURFACE_DESC* const desc)
{
    if (level >= levels.size() || desc == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *desc = Describe(levels[level]);
    return D3D_OK;
}

HRESULT D3D8Texture::GetSurfaceLevel(const UINT level, IDirect3DSurface8** const surface)
{
    if (level >= levels.size() || surface == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // The reference goes on the texture, since the surface has no count; releasing the surface
    // takes it off again.
    AddRef();
    *surface = levels[level].surface.get();
    return D3D_OK;
}

HRESULT D3D8Texture::LockRect(const UINT levelIndex, D3DLOCKED_RECT* const locked, const RECT* const rect,
    const DWORD flags)
{
    // Locks cover whole levels of managed textures, one at a time for each level. Different levels
    // may be locked together.
    if (device == nullptr || pool != D3DPOOL_MANAGED || levelIndex >= levels.size() || locked == nullptr
        || rect != nullptr || levels[levelIndex].locked) {
        return D3DERR_INVALIDCALL;
    }
    Level& level = levels[levelIndex];
    const bool readOnly = (flags & D3DLOCK_READONLY) != 0;
    if (level.bytes == nullptr) {
        level.bytes = device->TakeStagingBuffer(LevelBytes(level), level.capacity);
        if (level.bytes == nullptr) {
            return E_OUTOFMEMORY;
        }
        // A level never filled reads as zeros, whatever the buffer held before.
        if (!level.filled) {
            std::fill_n(level.bytes.get(), LevelBytes(level), static_cast<unsigned char>(0));
        }
        // A newly taken buffer lacks the pixels of a level already filled, so they are read back
        // below. This holds for writing locks too: the caller may change a few pixels, but the
        // unlock uploads the whole level.
        level.stale = level.filled;
    }
    if (level.stale) {
        ReadBack(levelIndex);
    }
    ++level.locks;
    level.locked = true;
    level.readOnly = readOnly;
    locked->Pitch = static_cast<INT>(level.width * format.bytesPerPixel);
    locked->pBits = level.bytes.get();
    return D3D_OK;
}

HRESULT D3D8Texture::UnlockRect(const UINT levelIndex)
{
    if (levelIndex >= levels.size() || !levels[levelIndex].locked) {
        return D3DERR_INVALIDCALL;
    }
    Level& level = levels[levelIndex];
    level.locked = false;
    // A read-only lock uploads nothing and leaves an unfilled level unfilled. The device can be
    // null here if the texture was orphaned while locked; the unlock then still succeeds.
    if (!level.readOnly && device != nullptr) {
        Upload(levelIndex);
        level.filled = true;
    }
    // The lock count is never set back, so only the first unlock gives the buffer up. A second
    // lock takes a new one, which then stays with the level and spares later locks the read-back
    // unless MarkChanged is called.
    if (level.locks == 1) {
        if (device != nullptr) {
            device->ReturnStagingBuffer(std::move(level.bytes), level.capacity);
        }
        // With no device to take the buffer, it is freed here.
        level.bytes.reset();
        level.capacity = 0;
    }
    return D3D_OK;
}

void D3D8Texture::MarkChanged(const UINT level)
{
    if (level < levels.size()) {
        // Both flags are needed: filled makes a lock with a new buffer read the GPU instead of
        // zeroing, and stale does the same for a buffer the level has kept.
        levels[level].filled = true;
        levels[level].stale = true;
    }
}

void D3D8Texture::ReadBack(const UINT levelIndex)
{
    glBindTexture(GL_TEXTURE_2D, name);
    // Rows are expected without padding, as LockRect reports the pitch: a row of 3 pixels in
    // R8G8B8 takes 9 bytes.
    glGetTexImage(GL_TEXTURE_2D, static_cast<GLint>(levelIndex), format.transferFormat, format.transferType,
        levels[levelIndex].bytes.get());
    glBindTexture(GL_TEXTURE_2D, device->BoundTextureName());
    levels[levelIndex].stale = false;
}

void D3D8Texture::Upload(const UINT levelIndex)
{
    const Level& level = levels[levelIndex];
    // The device is told while the texture still holds its old pixels, before the upload replaces
    // them.
    device->OnTextureChanging();
    glBindTexture(GL_TEXTURE_2D, name);
    glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(levelIndex), 0, 0, static_cast<GLsizei>(level.width),
        static_cast<GLsizei>(level.height), format.transferFormat, format.transferType, level.bytes.get());
    glBindTexture(GL_TEXTURE_2D, device->BoundTextureName());
}
