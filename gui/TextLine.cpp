/*
 * Turns a line of text into textured quads, four vertices and six indices per glyph, and draws
 * them in one call. The font has to be set before Build, which takes sizes and texture coordinates
 * from it, while Draw binds that font's texture. MoveTo, SetColor and Rotate change the built
 * vertices in place, so no new layout is needed. vertexCount and indexCount, not the vector sizes,
 * tell how much is valid.
 */
#include "gui/TextLine.h"

#include "graphics/RenderDevice.h"
#include "gui/Font.h"
#include "gui/FontTable.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr i32 kIndicesPerGlyph = 6;
// 16-bit indices reach four vertices per glyph of this many glyphs.
constexpr std::size_t kMaxGlyphs = 65536 / kVerticesPerTile;

u8 RoundedChannel(const f32 value)
{
    // Rounds to the nearest value, so 0.5 becomes 128. The clamp comes first because a value
    // outside 0 to 255 would wrap in the cast.
    return static_cast<u8>(std::lround(std::clamp(value * 255.0f, 0.0f, 255.0f)));
}

void PlaceGlyph(SpriteVertex* const quad, const Glyph& glyph, const f32 pen, const f32 y, const u32 colour)
{
    // The quad is one pixel narrower than the glyph, but Build moves the pen by the full width: at
    // pen 10 and width 8 it spans 10 to 17, and the next glyph starts at 18.
    const f32 right = pen + static_cast<f32>(glyph.width) - 1.0f;
    const f32 bottom = y + static_cast<f32>(glyph.height);
    // Corners run from the top left to the top right, bottom right and bottom left. MoveTo relies
    // on the first being top left, Rotate on the fourth being bottom left.
    quad[0] = {pen, y, 0.0f, colour, glyph.uMin, glyph.vMin};
    quad[1] = {right, y, 0.0f, colour, glyph.uMax, glyph.vMin};
    quad[2] = {right, bottom, 0.0f, colour, glyph.uMax, glyph.vMax};
    quad[3] = {pen, bottom, 0.0f, colour, glyph.uMin, glyph.vMax};
}

}  // namespace

u32 RoundedColour(const f32 (&rgba)[4])
{
    return PackArgb(RoundedChannel(rgba[0]), RoundedChannel(rgba[1]), RoundedChannel(rgba[2]),
                    RoundedChannel(rgba[3]));
}

void TextLine::SetFont(const i32 index)
{
    font = FontAt(index);
}

void TextLine::Build(std::string_view text, const f32 (&rgba)[4], const f32 x, const f32 y)
{
    // Reset before the early return, so a text that cannot be built leaves an empty line and not
    // the previous one.
    vertexCount = 0;
    indexCount = 0;
    text = TextUpToZero(text.data(), static_cast<i32>(std::min<std::size_t>(text.size(), 0x7FFFFFFF)));
    if (text.empty() || font == nullptr || font->IsEmpty()) {
        return;
    }
    const std::size_t capacity = std::min(text.size(), kMaxGlyphs);
    // The buffers only grow, and both grow together, so checking the vertices is enough. A shorter
    // text reuses them.
    if (vertices.size() < capacity * kVerticesPerTile) {
        vertices.resize(capacity * kVerticesPerTile);
        indices.resize(capacity * kIndicesPerGlyph);
    }
    const u32 colour = RoundedColour(rgba);
    f32 pen = x;
    std::size_t glyphCount = 0;
    while (!text.empty() && glyphCount < capacity) {
        const GlyphStep step = font->DecodeGlyph(text);
        text.remove_prefix(static_cast<std::size_t>(step.length));
        PlaceGlyph(&vertices[glyphCount * kVerticesPerTile], *step.glyph, pen, y, colour);
        pen += static_cast<f32>(step.glyph->width);
        // Two triangles share the edge from top right to bottom left. The third glyph has base 8
        // and the indices 8, 9, 11 and 9, 10, 11.
        const u16 base = static_cast<u16>(glyphCount * kVerticesPerTile);
        u16* const glyphIndices = &indices[glyphCount * kIndicesPerGlyph];
        glyphIndices[0] = base;
        glyphIndices[1] = static_cast<u16>(base + 1);
        glyphIndices[2] = static_cast<u16>(base + 3);
        glyphIndices[3] = static_cast<u16>(base + 1);
        glyphIndices[4] = static_cast<u16>(base + 2);
        glyphIndices[5] = static_cast<u16>(base + 3);
        ++glyphCount;
    }
    vertexCount = static_cast<i32>(glyphCount * kVerticesPerTile);
    indexCount = static_cast<i32>(glyphCount * kIndicesPerGlyph);
}

void TextLine::MoveTo(const i32 x, const i32 y)
{
    if (vertexCount == 0) {
        return;
    }
    // The first vertex is the reference: if it is at (0, 32) and the target is (20, 40), each
    // vertex moves by (20, 8).
    const f32 dx = static_cast<f32>(x) - vertices[0].x;
    const f32 dy = static_cast<f32>(y) - vertices[0].y;
    for (i32 index = 0; index < vertexCount; ++index) {
        vertices[static_cast<std::size_t>(index)].x += dx;
        vertices[static_cast<std::size_t>(index)].y += dy;
    }
}

void TextLine::SetColor(const f32 (&rgba)[4])
{
    const u32 colour = RoundedColour(rgba);
    for (i32 index = 0; index < vertexCount; ++index) {
        vertices[static_cast<std::size_t>(index)].colour = colour;
    }
}

void TextLine::Rotate(const f32 radians)
{
    if (vertexCount < kVerticesPerTile) {
        return;
    }
    // The pivot is the bottom left corner of the first glyph. As y grows downwards, a positive
    // angle turns the line clockwise on screen, and repeated calls add up.
    const f32 cx = vertices[3].x;
    const f32 cy = vertices[3].y;
    const f32 cosine = std::cos(radians);
    const f32 sine = std::sin(radians);
    for (i32 index = 0; index < vertexCount; ++index) {
        SpriteVertex& vertex = vertices[static_cast<std::size_t>(index)];
        const f32 dx = vertex.x - cx;
        const f32 dy = vertex.y - cy;
        vertex.x = cx + dx * cosine - dy * sine;
        vertex.y = cy + dx * sine + dy * cosine;
    }
}

void TextLine::Draw() const
{
    if (vertexCount == 0 || font == nullptr || g_renderDevice == nullptr) {
        return;
    }
    RenderDevice& device = *g_renderDevice;
    device.SetTextureMode(TextureModeKind::Address, static_cast<u32>(TextureAddress::Clamp));
    device.SetState(RenderState::AlphaBlendEnable, 1);
    device.SetBlend(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
    device.SetTextureMode(TextureModeKind::Filter, static_cast<u32>(TextureFilter::Point));
    device.SetVertexFormat(kSpriteVertexFormat);
    device.SetTexture(font->GetTexture());
    // Passes the counts of the last Build, since the vectors may still hold glyphs of a longer
    // text behind them.
    device.DrawIndexedUP(static_cast<u32>(PrimitiveType::TriangleList), vertices.data(), static_cast<u32>(vertexCount),
                         indices.data(), static_cast<u32>(indexCount));
}
