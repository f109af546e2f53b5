/*
 * Holds one texture reference by taking over the one it is given, without adding another, and
 * hands it back through Reset. Copying is disabled because two holders would release the same
 * reference twice.
 */
#pragma once

#include "graphics/Texture.h"

// One reference to a texture, released when replaced or destroyed.
class OwnedTexture {
public:
    OwnedTexture() = default;
    explicit OwnedTexture(Texture* const texture) : texture(texture) {}
    OwnedTexture(const OwnedTexture&) = delete;
    OwnedTexture& operator=(const OwnedTexture&) = delete;
    ~OwnedTexture() { Reset(nullptr); }

    void Reset(Texture* const replacement)
    {
        if (texture != nullptr) {
            texture->Release();
        }
        texture = replacement;
    }
    Texture* Get() const { return texture; }
    explicit operator bool() const { return texture != nullptr; }

private:
    Texture* texture = nullptr;
};
