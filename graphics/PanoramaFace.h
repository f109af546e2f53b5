#pragma once

#include "graphics/BoundingBox.h"
#include "graphics/Sprite.h"
#include "platform/Types.h"

#include <memory>

class AnimatedImage;
class Stream;
class TiledImage;
struct Matrix4;

// The cube of a panorama: six square faces around the viewer at the origin.
inline constexpr i32 kPanoramaFaceCount = 6;
// A face picture covers this many pixels each way.
inline constexpr i32 kPanoramaFacePixels = 768;
inline constexpr f32 kPanoramaHalfSize = 4.95f;
// 9.9 / 768: the side of one face pixel in cube units.
inline constexpr f32 kPanoramaUnitsPerPixel = 0.012890625f;

// The turn from face 0 (the plane z = 4.95) onto the face: 1 left (-x), 2 back (-z), 3 right
// (+x), 4 top (+y), 5 bottom (-y). The face must be 0 to 5.
const Matrix4& PanoramaFaceMatrix(i32 face);

// One side of one layer: a still picture or an animation, placed on the cube by its sprite.
class PanoramaFace {
public:
    PanoramaFace();
    PanoramaFace(const PanoramaFace&) = delete;
    PanoramaFace& operator=(const PanoramaFace&) = delete;
    ~PanoramaFace();

    // One face record (kind, x, y, then a "KIM10" picture or a "KAN10" animation), placed on the
    // face. False when the record is cut short or its picture cannot be read; the face then stays
    // empty. A picture refused for its size is said by name.
    bool Read(Stream& stream, i32 face, const char* name);
    // Turns the sprite by the matrix's rotation part and recomputes the bounds.
    void Turn(const Matrix4& rotation);
    // The picture, or the animation's frame for the clock's time; nothing for an empty face.
    void Draw();

    bool IsAnimated() const { return animated != 0; }
    bool IsEmpty() const { return image == nullptr && animation == nullptr; }
    // Null unless the face holds a still picture.
    TiledImage* Image() const { return image.get(); }
    // Null unless the face is animated.
    AnimatedImage* Animation() const { return animation.get(); }
    const Sprite& GetSprite() const { return sprite; }
    const BoundingBox& Bounds() const { return bounds; }

private:
    bool ReadPicture(Stream& stream, u8 kind, const char* name);
    void Place(i32 face, u16 left, u16 top);
    void ComputeBounds();

    u8 animated = 0;
    std::unique_ptr<TiledImage> image;
    std::unique_ptr<AnimatedImage> animation;
    Sprite sprite;
    BoundingBox bounds;
};
