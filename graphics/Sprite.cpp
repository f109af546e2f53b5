/*
 * Holds a picture as one quad of four vertices per tile and moves, turns, scales and hit-tests it
 * by changing those vertices in place. Build lays out the quads, and the other methods expect its
 * order: tiles row by row, corners from top left through top right and bottom right to bottom
 * left. MoveTo and Contains take the first vertex as the sprite's origin. Width and height are
 * kept apart from the vertices; Scale adjusts them, while turning leaves them alone.
 */
#include "graphics/Sprite.h"

#include "graphics/AnimatedImage.h"
#include "graphics/BoundingBox.h"
#include "graphics/Matrix4.h"
#include "graphics/RenderDevice.h"
#include "graphics/TiledImage.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// Times 255, clamped to 0..255, rounded to the nearest integer.
u8 RoundedChannel(const f32 value)
{
    return static_cast<u8>(std::lround(std::clamp(value * 255.0f, 0.0f, 255.0f)));
}

// Texture coordinates run from 0 to 1 over each quad, so each shows the whole of its tile. Depth
// and colour are left for Build to fill.
void PlaceQuad(SpriteVertex* quad, const f32 left, const f32 top, const f32 right, const f32 bottom)
{
    const f32 corners[kVerticesPerTile][4] = {
        {left, top, 0.0f, 0.0f}, {right, top, 1.0f, 0.0f}, {right, bottom, 1.0f, 1.0f}, {left, bottom, 0.0f, 1.0f}};
    for (i32 corner = 0; corner < kVerticesPerTile; ++corner) {
        quad[corner].x = corners[corner][0];
        quad[corner].y = corners[corner][1];
        quad[corner].u = corners[corner][2];
        quad[corner].v = corners[corner][3];
    }
}

}  // namespace

// An equal count keeps the buffer and its contents. Otherwise the old buffer is freed before the
// new one is requested, so a failed allocation leaves the sprite empty. Zero succeeds with no
// vertices; a negative count fails.
bool Sprite::SetVertexCount(const i32 count)
{
    if (count == vertexCount && vertices != nullptr) {
        return true;
    }
    vertices.reset();
    vertexCount = 0;
    if (count <= 0) {
        return count == 0;
    }
    vertices.reset(new (std::nothrow) SpriteVertex[static_cast<std::size_t>(count)]);
    if (vertices == nullptr) {
        return false;
    }
    vertexCount = count;
    return true;
}

void Sprite::Build(const TiledImage& image, const bool flipY, const f32 z, const f32 (&rgba)[4])
{
    width = image.Width();
    height = image.Height();
    if (!SetVertexCount(kVerticesPerTile * image.TileCount())) {
        return;
    }
    const u32 colour =
        PackArgb(RoundedChannel(rgba[0]), RoundedChannel(rgba[1]), RoundedChannel(rgba[2]), RoundedChannel(rgba[3]));
    // Flipped, the rows run from 0 down to minus the height, for a space whose y axis points up.
    const f32 ySign = flipY ? -1.0f : 1.0f;
    i32 top = 0;
    for (i32 row = 0; row < image.TilesY(); ++row) {
        i32 left = 0;
        for (i32 column = 0; column < image.TilesX(); ++column) {
            const i32 index = row * image.TilesX() + column;
            const TileInfo& tile = image.Tile(index);
            SpriteVertex* quad = vertices.get() + kVerticesPerTile * index;
            PlaceQuad(quad, static_cast<f32>(left), ySign * static_cast<f32>(top),
                      static_cast<f32>(left + tile.width), ySign * static_cast<f32>(top + tile.height));
            for (i32 corner = 0; corner < kVerticesPerTile; ++corner) {
                quad[corner].z = z;
                quad[corner].colour = colour;
            }
            // Tiles may differ in width, so positions are summed: after a tile 256 wide, one 44
            // wide spans 256 to 300.
            left += tile.width;
        }
        // The first tile of the row sets the step to the next, so all tiles of a row must share
        // its height.
        top += image.Tile(row * image.TilesX()).height;
    }
}

void Sprite::BuildFromAnimation(AnimatedImage& animation, const bool flipY, const f32 z, const f32 (&rgba)[4])
{
    // A negative frame number gets frame 0 decoded first, so that Picture is read after a decode.
    if (animation.Frame() < 0) {
        animation.DecodeFrame(0);
    }
    Build(animation.Picture(), flipY, z, rgba);
}

void Sprite::Transform3x3(const Matrix4& matrix)
{
    for (i32 i = 0; i < vertexCount; ++i) {
        SpriteVertex& vertex = vertices[i];
        const Vec3 turned = matrix.TransformNormal(Vec3(vertex.x, vertex.y, vertex.z));
        vertex.x = turned.x;
        vertex.y = turned.y;
        vertex.z = turned.z;
    }
}

// The angle is in radians; a quarter turn about (0, 0) takes (1, 0) to (0, 1). Both offsets are
// read before x is overwritten, since the new y needs the old x.
void Sprite::Rotate(const f32 angle, const Vec2& centre)
{
    const f32 cosine = std::cos(angle);
    const f32 sine = std::sin(angle);
    for (i32 i = 0; i < vertexCount; ++i) {
        SpriteVertex& vertex = vertices[i];
        const f32 dx = vertex.x - centre.x;
        const f32 dy = vertex.y - centre.y;
        vertex.x = dx * cosine - dy * sine + centre.x;
        vertex.y = dx * sine + dy * cosine + centre.y;
    }
}

void Sprite::Translate(const f32 dx, const f32 dy, const f32 dz)
{
    for (i32 i = 0; i < vertexCount; ++i) {
        vertices[i].x += dx;
        vertices[i].y += dy;
        vertices[i].z += dz;
    }
}

// Shifts the sprite so that its first vertex lands on the point; the others keep their offsets
// from it.
void Sprite::MoveTo(const f32 x, const f32 y, const f32 z)
{
    if (vertexCount > 0) {
        Translate(x - vertices[0].x, y - vertices[0].y, z - vertices[0].z);
    }
}

// Scales about the origin, not the sprite's own corner: x from 10 to 20 scaled by 2 becomes 20 to
// 40. The size is cut to whole units, so 15 by 0.5 gives 7.
void Sprite::Scale(const f32 sx, const f32 sy, const f32 sz)
{
    for (i32 i = 0; i < vertexCount; ++i) {
        vertices[i].x *= sx;
        vertices[i].y *= sy;
        vertices[i].z *= sz;
    }
    width = static_cast<i32>(static_cast<f32>(width) * sx);
    height = static_cast<i32>(static_cast<f32>(height) * sy);
}

void Sprite::SetColour(const u32 argb)
{
    for (i32 i = 0; i < vertexCount; ++i) {
        vertices[i].colour = argb;
    }
}

void Sprite::GetBounds(BoundingBox* out) const
{
    if (vertexCount < 2) {
        *out = BoundingBox();
        return;
    }
    const SpriteVertex& first = vertices[0];
    // The second to last vertex is the bottom right corner of the last tile, for example index 6
    // of 8. With the first vertex it spans the whole sprite while its edges run along the axes;
    // min and max also cover a flipped one.
    const SpriteVertex& corner = vertices[vertexCount - 2];
    out->min = Vec3(std::min(first.x, corner.x), std::min(first.y, corner.y), std::min(first.z, corner.z));
    out->max = Vec3(std::max(first.x, corner.x), std::max(first.y, corner.y), std::max(first.z, corner.z));
}

void Sprite::CopyFrom(const Sprite& other)
{
    // A matching vertex count reuses the buffer; a failed allocation leaves this sprite empty.
    if (this == &other || !SetVertexCount(other.vertexCount)) {
        return;
    }
    std::copy_n(other.vertices.get(), other.vertexCount, vertices.get());
}

bool Sprite::Contains(const i32 x, const i32 y) const
{
    if (vertexCount == 0) {
        return false;
    }
    const f32 px = static_cast<f32>(x);
    const f32 py = static_cast<f32>(y);
    const f32 x0 = vertices[0].x;
    const f32 y0 = vertices[0].y;
    // All four edges count as inside: a sprite 100 wide at x = 10 takes 10 to 110. The rectangle
    // extends from the first vertex towards greater x and y.
    return x0 <= px && px <= x0 + static_cast<f32>(width) && y0 <= py && py <= y0 + static_cast<f32>(height);
}
