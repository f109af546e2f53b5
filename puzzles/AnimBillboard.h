#pragma once

#include "graphics/Object3D.h"
#include "graphics/Sprite.h"
#include "platform/Bitmap.h"
#include "platform/Types.h"

#include <memory>

class Camera;
class Texture;

// A camera-facing quad that loops through a sequence of TGA pictures (a candle's flame). Every
// frame must have the size of frame 0; a frame of another size, or one that does not load, is
// skipped (the previous picture stays).
class AnimBillboard : public Object3D {
public:
    static constexpr i32 kMaxFrames = 1000;

    AnimBillboard() = default;
    AnimBillboard(const AnimBillboard&) = delete;
    AnimBillboard& operator=(const AnimBillboard&) = delete;
    ~AnimBillboard() override;

    // The files named by the format (a printf format with one integer, the frame number) from 0 to
    // count - 1, through the file system; the texture made from frame 0. False when frame 0 does
    // not load or the format cannot be used.
    bool Load(const char* format, i32 count, i32 fps, f32 halfWidth, f32 halfHeight);
    // The frame of the engine clock since Load, uploaded when it changed.
    void Update();
    // The quad around the position, taken into the camera's space.
    void Build(const Camera& camera);
    // Draws the quad; the caller has set the world and view transforms to identity.
    void Render() const;

    i32 FrameCount() const { return frameCount; }
    i32 CurrentFrame() const { return currentFrame; }
    // The frame shown at that many seconds after Load.
    i32 FrameAt(f64 seconds) const;
    // True when frame i has a picture that will be shown.
    bool HasFrame(i32 index) const;
    const SpriteVertex* Vertices() const { return vertices; }

private:
    bool LoadFrame(const char* format, i32 index);

    std::unique_ptr<Bitmap[]> frames;
    i32 frameCount = 0;
    i32 fps = 0;
    i32 currentFrame = -1;
    f32 halfWidth = 0.0f;
    f32 halfHeight = 0.0f;
    Texture* texture = nullptr;
    i64 startTicks = 0;
    SpriteVertex vertices[4] = {};
};
