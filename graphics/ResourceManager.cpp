/*
 * Loads pictures from packages or from disk, turns them into textures and saves screenshots. A
 * load picks a codec by file extension, reads the whole file into a buffer, decodes it to a bitmap
 * and uploads that to a texture of the global render device. One global manager fixes the file
 * source for its lifetime and also creates and destroys the engine clock. Nothing is cached here:
 * every load reads and decodes its file again.
 */
#include "graphics/ResourceManager.h"

#include "graphics/BmpCodec.h"
#include "graphics/JpegCodec.h"
#include "graphics/RenderDevice.h"
#include "graphics/Texture.h"
#include "graphics/TgaCodec.h"
#include "platform/Bitmap.h"
#include "platform/DataBuffer.h"
#include "platform/DiskFile.h"
#include "platform/EngineClock.h"
#include "platform/FileHandle.h"
#include "platform/WholeFile.h"

#include <cstring>
#include <new>

ResourceManager* g_resourceManager = nullptr;

namespace {

// The last characters of path equal the extension, ASCII case ignored; false for shorter paths.
bool HasExtension(const char* path, const char* extension)
{
    const std::size_t pathLength = std::strlen(path);
    const std::size_t extensionLength = std::strlen(extension);
    if (pathLength < extensionLength) {
        return false;
    }
    const char* tail = path + pathLength - extensionLength;
    for (std::size_t i = 0; i < extensionLength; ++i) {
        // Only the path is lowered, so the extension passed in must already be lower case: "A.JPG"
        // matches ".jpg", but nothing matches ".JPG".
        const char lower = (tail[i] >= 'A' && tail[i] <= 'Z') ? static_cast<char>(tail[i] - 'A' + 'a') : tail[i];
        if (lower != extension[i]) {
            return false;
        }
    }
    return true;
}

bool ReadWholeFile(Stream& file, const char* path, DataBuffer& out)
{
    if (!file.Open(path, kModeRead)) {
        return false;
    }
    const bool read = ReadWhole(file, path, out);
    // Closed whether or not the read succeeded; only a failed Open returns without reaching this.
    file.Close();
    return read;
}

}  // namespace

ResourceManager::ResourceManager(const bool usePackages) : usePackages(usePackages ? 1 : 0)
{
    CreateEngineClock();
}

ResourceManager::~ResourceManager()
{
    DestroyEngineClock();
}

bool ResourceManager::LoadImage(const char* path, Bitmap& out) const
{
    if (path == nullptr) {
        return false;
    }
    JpegCodec jpeg;
    TgaCodec tga;
    ImageCodec* codec = nullptr;
    if (HasExtension(path, ".jpg")) {
        codec = &jpeg;
    } else if (HasExtension(path, ".tga")) {
        codec = &tga;
    } else {
        return false;
    }
    codec->SetPictureName(path);
    DataBuffer bytes;
    FileHandle packaged;
    DiskFile disk;
    // Both file objects exist, but only the chosen one is opened; there is no fallback from
    // packages to disk or back.
    Stream& file = usePackages != 0 ? static_cast<Stream&>(packaged) : static_cast<Stream&>(disk);
    return ReadWholeFile(file, path, bytes) && codec->Decode(bytes, out);
}

Texture* ResourceManager::LoadTexture(const char* path, const u32 flags) const
{
    Bitmap bitmap;
    if (!LoadImage(path, bitmap)) {
        return nullptr;
    }
    // Four-byte pixels carry alpha, so the texture must have it too: flags 0x08 become 0x09 for a
    // 32-bit picture.
    return CreateTexture(bitmap, bitmap.Bpp() == 32 ? flags | TextureFlags::Alpha : flags);
}

Texture* ResourceManager::CreateTexture(const Bitmap& bitmap, const u32 flags)
{
    if (g_renderDevice == nullptr) {
        return nullptr;
    }
    Texture* texture = nullptr;
    // A negative result and a null texture both count as failure, so Upload always has an object
    // to work on.
    if (g_renderDevice->CreateTexture(&texture, bitmap.Width(), bitmap.Height(), flags) < 0 || texture == nullptr) {
        return nullptr;
    }
    texture->Upload(bitmap);
    return texture;
}

bool ResourceManager::SaveScreenshot(const char* path, const i32 w, const i32 h)
{
    if (g_renderDevice == nullptr) {
        return false;
    }
    Bitmap shot;
    g_renderDevice->ReadBackBuffer(0, 0, w, h, &shot);
    DataBuffer bytes;
    // ReadBackBuffer returns nothing, so an empty bitmap is the sign that it failed. The file is
    // written only after encoding succeeded.
    return shot.HasPixels() && BmpCodec().Encode(bytes, shot) && bytes.SaveToFile(path);
}

bool CreateResourceManager(const bool usePackages)
{
    // A second call keeps the existing manager and its file source, whatever usePackages says this
    // time.
    if (g_resourceManager == nullptr) {
        g_resourceManager = new (std::nothrow) ResourceManager(usePackages);
    }
    // The constructor cannot report a missing clock, so it is checked here; on that failure the
    // manager stays until DestroyResourceManager.
    return g_resourceManager != nullptr && g_engineClock != nullptr;
}

void DestroyResourceManager()
{
    if (g_resourceManager != nullptr) {
        g_resourceManager->Release();
        // Clearing the pointer makes a repeated call harmless and lets CreateResourceManager build
        // a new manager, possibly with the other file source.
        g_resourceManager = nullptr;
    }
}

bool ReadsFromPackages()
{
    return g_resourceManager != nullptr && g_resourceManager->UsesPackages();
}
