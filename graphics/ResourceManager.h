#pragma once

#include "platform/DiskFile.h"
#include "platform/FileHandle.h"
#include "platform/RefObject.h"
#include "platform/Types.h"

class Bitmap;
class Texture;

// Loads pictures as bitmaps and textures, from the file system's packages or from disk, and saves
// screenshots. Owns the engine clock.
class ResourceManager : public RefObject {
public:
    // Makes the engine clock.
    explicit ResourceManager(bool usePackages);

    // A ".jpg" or ".tga" file (extension compared without regard to case) decoded into out; a
    // picture past the codecs' bound is refused and named on standard error.
    bool LoadImage(const char* path, Bitmap& out) const;
    // The image as a texture of its size; 32-bit images add the Alpha flag. Null when the image
    // cannot be loaded or the texture made. The caller owns the reference.
    Texture* LoadTexture(const char* path, u32 flags) const;
    // A texture of the bitmap's size filled from it; null when it cannot be made.
    static Texture* CreateTexture(const Bitmap& bitmap, u32 flags);
    // The back buffer's rectangle (0, 0, w, h) as a 24-bit BMP file. False, with nothing written,
    // when the read-back gives no pixels.
    static bool SaveScreenshot(const char* path, i32 w, i32 h);

    bool UsesPackages() const { return usePackages != 0; }

protected:
    // Destroys the engine clock.
    ~ResourceManager() override;

private:
    u8 usePackages = 0;
};

extern ResourceManager* g_resourceManager;

// Makes g_resourceManager (and with it the engine clock); false when memory is short.
bool CreateResourceManager(bool usePackages);
// Releases g_resourceManager; nothing when there is none.
void DestroyResourceManager();
// True when the resource manager exists and reads through the file system's packages.
bool ReadsFromPackages();

// Opens path as the resource manager reads (through the packages, else from disk) and hands the
// open stream to read; false when the file does not open or read fails.
template <typename Reader>
bool ReadResourceFile(const char* const path, Reader&& read)
{
    if (ReadsFromPackages()) {
        FileHandle file;
        return file.Open(path, kModeRead) && read(file);
    }
    DiskFile file;
    return file.Open(path, kModeRead) && read(file);
}
