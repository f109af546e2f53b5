#pragma once

#include "platform/Types.h"

#include <memory>

class AnimatedImage;
class TiledImage;
struct BoundingBox;
struct Matrix4;
struct Vec2;

// One corner of a tile quad: position, packed ARGB colour, texture coordinates.
struct SpriteVertex {
    f32 x = 0.0f;
    f32 y = 0.0f;
    f32 z = 0.0f;
    u32 colour = 0;
    f32 u = 0.0f;
    f32 v = 0.0f;
};

// Position, diffuse colour and one set of texture coordinates.
inline constexpr u32 kSpriteVertexFormat = 0x15;
inline constexpr i32 kVerticesPerTile = 4;

// The screen quads that place a tiled image: per tile top-left, top-right, bottom-right,
// bottom-left, drawn as a fan.
class Sprite {
public:
    Sprite() = default;
    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;
    ~Sprite() = default;

    // Four vertices per tile in pixels from the origin, all at depth z, in the colour rgba (0..1
    // each); flipY negates every y (pictures placed in 3D).
    void Build(const TiledImage& image, bool flipY, f32 z, const f32 (&rgba)[4]);
    // Decodes frame 0 first when the animation has not decoded a frame yet.
    void BuildFromAnimation(AnimatedImage& animation, bool flipY, f32 z, const f32 (&rgba)[4]);

    // Rotation and scale of the matrix, no translation.
    void Transform3x3(const Matrix4& matrix);
    // Turns about the centre in the x-y plane.
    void Rotate(f32 angle, const Vec2& centre);
    void Translate(f32 dx, f32 dy, f32 dz);
    // Moves every vertex so that the first lands on the point.
    void MoveTo(f32 x, f32 y, f32 z);
    // Scales positions; width and height scale too, truncated.
    void Scale(f32 sx, f32 sy, f32 sz);
    void SetColour(u32 argb);
    // The box of the first vertex and the bottom-right corner of the last tile.
    void GetBounds(BoundingBox* out) const;
    // The vertices only; width and height stay.
    void CopyFrom(const Sprite& other);
    // Inside the picture's rectangle at the first vertex, both ends inclusive.
    bool Contains(i32 x, i32 y) const;

    const SpriteVertex* Vertices() const { return vertices.get(); }
    SpriteVertex* Vertices() { return vertices.get(); }
    i32 VertexCount() const { return vertexCount; }
    i32 Width() const { return width; }
    i32 Height() const { return height; }

private:
    bool SetVertexCount(i32 count);

    std::unique_ptr<SpriteVertex[]> vertices;
    i32 vertexCount = 0;
    i32 width = 0;
    i32 height = 0;
};
