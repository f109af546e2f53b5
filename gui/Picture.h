#pragma once

#include "platform/Types.h"

#include <memory>

class AnimatedImage;
class Sprite;
class TiledImage;

// The GUI's handle of one image file: a still "KIM10" picture or a "KAN10" animation, chosen by
// the extension. Loading reads only the size; the pixels are read by Restore and released by
// Invalidate. Every operation does nothing while the picture is not loaded.
class Picture {
public:
    Picture();
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // folder + name; "kim" or "kan" at the end of the name, in any case. False (unloaded) for
    // another extension, a name that does not fit, or a header that cannot be read.
    bool Load(const char* name, const char* folder);
    void Free();
    // Reads the whole file; a still picture is uploaded to textures at once.
    void Restore();
    void Invalidate();
    // Builds the sprite's quads (white, depth 0) and moves them to (x, y).
    void Attach(i32 x, i32 y, Sprite& sprite) const;
    // Animations: starts from the first frame on the engine clock.
    void Play(bool loop);
    void Draw(const Sprite& sprite) const;
    // Still pictures: only the part left of the sprite's left edge + visibleWidth.
    void DrawCropped(const Sprite& sprite, i32 visibleWidth) const;
    // An animation that has not reached its end.
    bool IsPlaying() const;
    // Animations: stops and shows frame n; frames outside the animation are ignored.
    void SetFrame(i32 n);

    bool IsLoaded() const { return loaded != 0; }
    bool IsAnimation() const { return isAnimation != 0; }
    i32 Width() const { return width; }
    i32 Height() const { return height; }

private:
    char path[kPathFieldSize] = {};
    std::unique_ptr<TiledImage> image;
    std::unique_ptr<AnimatedImage> animation;
    u8 isAnimation = 0;
    u8 loaded = 0;
    // SetFrame holds the animation on its decoded frame until the next Play.
    u8 held = 0;
    i32 width = 0;
    i32 height = 0;
};
