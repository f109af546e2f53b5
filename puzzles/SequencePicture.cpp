/*
 * Keeps a picture from a node's folder together with a sprite built for it, and draws it blended
 * by alpha. The image and the sprite belong together: Load builds both, and TakeFrom moves the
 * image over and builds the sprite anew. While no image is held, drawing does nothing.
 */
#include "puzzles/SequencePicture.h"

#include "graphics/RenderDevice.h"
#include "scene/SceneLoader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>

namespace {

constexpr f32 kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

}  // namespace

bool NodeFilePath(char (&out)[kPathFieldSize], const char* const dir, const char* const file)
{
    if (file == nullptr || !IsContainedDataPath(file)) {
        return false;
    }
    const int length = std::snprintf(out, sizeof out, "%s%s", dir != nullptr ? dir : "", file);
    return length >= 0 && length < static_cast<int>(sizeof out);
}

u8 AlphaOf(const f64 fraction)
{
    return static_cast<u8>(std::clamp(std::lround(fraction * 255.0), 0L, 255L));
}

bool SequencePicture::Load(const char* const dir, const char* const file, const bool keepPixels)
{
    // The old picture goes first, so a failed load leaves none to draw.
    Release();
    char path[kPathFieldSize];
    auto loaded = std::make_unique<TiledImage>();
    if (!NodeFilePath(path, dir, file) || !loaded->Load(path)) {
        return false;
    }
    loaded->Upload(!keepPixels);
    sprite.Build(*loaded, false, 0.0f, kWhite);
    image = std::move(loaded);
    return true;
}

void SequencePicture::Release()
{
    image.reset();
}

void SequencePicture::Draw(const u8 alpha) const
{
    if (!IsLoaded()) {
        return;
    }
    sprite.SetColour(PackArgb(255, 255, 255, alpha));
    DrawWith(sprite);
}

void SequencePicture::DrawWith(const Sprite& placed) const
{
    if (!IsLoaded()) {
        return;
    }
    if (g_renderDevice != nullptr) {
        g_renderDevice->SetState(RenderState::AlphaBlendEnable, 1);
        g_renderDevice->SetBlend(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
    }
    image->Draw(placed);
}

void SequencePicture::TakeFrom(SequencePicture& other)
{
    // Frees the image held before and leaves the other picture empty; taking from an empty one
    // empties this one too.
    image = std::move(other.image);
    if (image != nullptr) {
        sprite.Build(*image, false, 0.0f, kWhite);
    }
}
