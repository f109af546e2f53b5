/*
 * Draws plain, shaded and textured rectangles straight from screen coordinates, and offers small
 * helpers for white colours and for keeping a span on screen. Each quad is put together on the
 * stack and sent as a four-vertex triangle strip. The drawing functions set the blending, texture
 * and vertex format they need, because earlier draws may have left others, and do nothing without
 * a render device.
 */
#include "gui/ScreenDrawing.h"

#include "graphics/RenderDevice.h"
#include "gui/ColourVertex.h"
#include "gui/GuiRoot.h"

#include <algorithm>
#include <array>

namespace {

constexpr u8 kShadeAlpha = 128;

// The array goes to the device as raw memory, so the field order must match position, diffuse
// colour, texture coordinates in the vertex format.
struct ColourTexturedVertex {
    f32 x;
    f32 y;
    f32 z;
    u32 colour;
    f32 u;
    f32 v;
};

struct TexturedCorner {
    f32 x;
    f32 y;
    f32 z;
    f32 u;
    f32 v;
};

}  // namespace

u32 WhiteWithAlpha(const f32 fraction)
{
    // Clamped before the conversion, which cuts off the fraction: 0.5 gives 127.5, then 127, and
    // the colour 0x7FFFFFFF.
    const f32 clamped = std::clamp(fraction, 0.0f, 1.0f);
    return WhiteWithAlphaByte(static_cast<i32>(clamped * 255.0f));
}

u32 WhiteWithAlphaByte(const i32 alpha)
{
    // The clamp keeps the alpha within its eight bits: 300 becomes 255 and the result is
    // 0xFFFFFFFF.
    return static_cast<u32>(std::clamp(alpha, 0, 255)) << 24 | 0x00FFFFFFu;
}

void DrawBlackScreen()
{
    DrawFilledRect(0.0f, 0.0f, static_cast<f32>(kGuiScreenWidth), static_cast<f32>(kGuiScreenHeight), 0xFF000000u);
}

void DrawFilledRect(const f32 left, const f32 top, const f32 right, const f32 bottom, const u32 colour)
{
    RenderDevice* const device = g_renderDevice;
    if (device == nullptr) {
        return;
    }
    // Takes 0xAARRGGBB apart, each cast keeping the low byte: 0xFF102030 passes 0x10, 0x20, 0x30
    // and 0xFF.
    const u32 packed = device->MakeColor(static_cast<u8>(colour >> 16), static_cast<u8>(colour >> 8),
                                         static_cast<u8>(colour), static_cast<u8>(colour >> 24));
    // Strip order is top left, top right, bottom left, bottom right. The two triangles share the
    // middle pair, so swapping the last two corners would no longer fill the rectangle.
    const std::array<ColourVertex, 4> quad = {
        {{left, top, 0.0f, packed}, {right, top, 0.0f, packed}, {left, bottom, 0.0f, packed}, {right, bottom, 0.0f, packed}}};
    device->SetState(RenderState::AlphaBlendEnable, 0);
    device->SetVertexFormat(VertexFormat::Position | VertexFormat::Diffuse);
    device->SetTexture(nullptr);
    device->DrawUP(static_cast<u32>(PrimitiveType::TriangleStrip), quad.data(), static_cast<u32>(quad.size()));
}

void DrawShadeBox(const i32 left, const i32 top, const i32 width, const i32 height)
{
    RenderDevice* const device = g_renderDevice;
    if (device == nullptr) {
        return;
    }
    const f32 x0 = static_cast<f32>(left);
    const f32 y0 = static_cast<f32>(top);
    const f32 x1 = static_cast<f32>(left + width);
    const f32 y1 = static_cast<f32>(top + height);
    const u32 shade = PackArgb(0, 0, 0, kShadeAlpha);
    const ColourVertex box[4] = {{x0, y0, 0.0f, shade}, {x1, y0, 0.0f, shade}, {x0, y1, 0.0f, shade},
                                 {x1, y1, 0.0f, shade}};
    device->SetTexture(nullptr);
    device->SetState(RenderState::AlphaBlendEnable, 1);
    // Black at alpha 128 leaves 127/255 of what is below: a channel of 200 ends near 100.
    device->SetBlend(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
    device->SetVertexFormat(kColourVertexFormat);
    device->DrawUP(static_cast<u32>(PrimitiveType::TriangleStrip), box, 4);
}

i32 KeptWithin(const i32 start, const i32 size, const i32 limit)
{
    // The lower bound is applied last, so it wins for a span that is too long. With a limit of
    // 800, start 750 and size 200 give 600, while size 900 gives 0.
    return std::max(0, std::min(start, limit - size));
}

void DrawTexturedQuad(const QuadCorner (&corners)[4], Texture* const texture, const u32 colour, const bool blended)
{
    RenderDevice* const device = g_renderDevice;
    if (device == nullptr) {
        return;
    }
    device->SetTexture(texture);
    device->SetState(RenderState::AlphaBlendEnable, 1);
    device->SetBlend(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
    // Alpha blending is on in both cases; the flag decides only whether the vertices carry the
    // colour. Without it, colour is ignored.
    if (blended) {
        std::array<ColourTexturedVertex, 4> quad = {};
        for (std::size_t index = 0; index < quad.size(); ++index) {
            quad[index] = {corners[index].x, corners[index].y, 0.0f, colour, corners[index].u, corners[index].v};
        }
        device->SetVertexFormat(VertexFormat::Position | VertexFormat::Diffuse | VertexFormat::TexCoord1);
        device->DrawUP(static_cast<u32>(PrimitiveType::TriangleStrip), quad.data(), static_cast<u32>(quad.size()));
        return;
    }
    std::array<TexturedCorner, 4> quad = {};
    for (std::size_t index = 0; index < quad.size(); ++index) {
        quad[index] = {corners[index].x, corners[index].y, 0.0f, corners[index].u, corners[index].v};
    }
    device->SetVertexFormat(VertexFormat::Position | VertexFormat::TexCoord1);
    device->DrawUP(static_cast<u32>(PrimitiveType::TriangleStrip), quad.data(), static_cast<u32>(quad.size()));
}
