#pragma once

#include "graphics/Sprite.h"
#include "graphics/TiledImage.h"
#include "platform/Types.h"

#include <memory>

// A full picture of a node's folder drawn at the origin, for the node sequences (slideshow,
// credits, demo end). A picture that cannot be read stays empty and draws nothing.
class SequencePicture {
public:
    // Reads "<dir><file>", uploads its textures (keeping the pixels when asked) and builds the
    // sprite white at the origin. False, with the picture empty, when the file cannot be read.
    bool Load(const char* dir, const char* file, bool keepPixels);
    void Release();
    bool IsLoaded() const { return image != nullptr && image->TileCount() > 0; }
    i32 Height() const { return image != nullptr ? image->Height() : 0; }

    // In white with the alpha; blending is switched on for alpha below 255.
    void Draw(u8 alpha) const;
    // Drawn through another sprite (its own place and colour).
    void DrawWith(const Sprite& placed) const;
    const Sprite& BaseSprite() const { return sprite; }
    // Takes the other's picture and sprite; the other is left empty.
    void TakeFrom(SequencePicture& other);

private:
    std::unique_ptr<TiledImage> image;
    mutable Sprite sprite;
};

// "<dir><file>" for a node folder that ends with its backslash; false when the file name could
// leave the folder or the path does not fit.
bool NodeFilePath(char (&out)[kPathFieldSize], const char* dir, const char* file);

// The alpha byte of a fraction of full opacity: rounded, kept within 0 to 255.
u8 AlphaOf(f64 fraction);
