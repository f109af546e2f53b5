#pragma once

#include "graphics/Sprite.h"
#include "platform/Types.h"

#include <string_view>
#include <vector>

class Font;

// One line of text as one textured quad per glyph, drawn in one call.
class TextLine {
public:
    TextLine() = default;
    TextLine(const TextLine&) = delete;
    TextLine& operator=(const TextLine&) = delete;

    // The font of the global table at the index; none (nothing built) outside the table.
    void SetFont(i32 index);
    void UseFont(const Font* value) { font = value; }

    // Glyph quads from (x, y), pen moving right by each glyph's width, up to a zero byte. An empty
    // text, or no font, leaves the line empty.
    void Build(std::string_view text, const f32 (&rgba)[4], f32 x, f32 y);
    // Moves every vertex so that the first lands on (x, y).
    void MoveTo(i32 x, i32 y);
    void SetColor(const f32 (&rgba)[4]);
    // Turns the line in the screen plane about the bottom left corner of its first glyph.
    void Rotate(f32 radians);
    void Draw() const;

    bool IsEmpty() const { return vertexCount == 0; }
    i32 VertexCount() const { return vertexCount; }
    i32 IndexCount() const { return indexCount; }
    const SpriteVertex* Vertices() const { return vertices.data(); }
    const u16* Indices() const { return indices.data(); }

private:
    std::vector<SpriteVertex> vertices;
    i32 vertexCount = 0;
    std::vector<u16> indices;
    i32 indexCount = 0;
    const Font* font = nullptr;
};

// Times 255, clamped to 0..255, rounded to the nearest integer, packed as ARGB.
u32 RoundedColour(const f32 (&rgba)[4]);
