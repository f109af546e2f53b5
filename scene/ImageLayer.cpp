/*
 * Shows one picture on a sprite of its own, hidden until told otherwise. Play makes it visible
 * with a loop choice that is not kept, so Restore returns to the constructor's.
 */
#include "scene/ImageLayer.h"

ImageLayer::ImageLayer(const char* const file, const char* const folder, const i32 x, const i32 y, const bool loop)
    : x(x), y(y), loop(loop)
{
    if (file != nullptr) {
        picture.Load(file, folder);
    }
}

void ImageLayer::Restore()
{
    picture.Restore();
    picture.Play(loop);
    picture.Attach(x, y, sprite);
}

void ImageLayer::Invalidate()
{
    picture.Invalidate();
}

void ImageLayer::Draw() const
{
    picture.Draw(sprite);
}

void ImageLayer::SetFrame(const i32 frame)
{
    picture.SetFrame(frame);
}

void ImageLayer::Play(const bool loopAnimation)
{
    visible = true;
    picture.Play(loopAnimation);
}
