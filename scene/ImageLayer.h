#pragma once

#include "graphics/Sprite.h"
#include "gui/Picture.h"
#include "scene/Layer.h"

// A still picture or an animation at a screen position.
class ImageLayer final : public Layer {
public:
    // A picture that cannot be loaded draws nothing.
    ImageLayer(const char* file, const char* folder, i32 x, i32 y, bool loop);

    void Restore() override;
    void Invalidate() override;
    void Draw() const override;
    void SetFrame(i32 frame) override;
    void Play(bool loopAnimation) override;

private:
    Picture picture;
    Sprite sprite;
    i32 x = 0;
    i32 y = 0;
    bool loop = false;
};
