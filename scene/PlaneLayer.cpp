/*
 * Draws a flat rectangle from four corners that are fixed at construction, and draws nothing while
 * there is no render device.
 */
#include "scene/PlaneLayer.h"

#include "graphics/RenderDevice.h"

PlaneLayer::PlaneLayer(const i32 minX, const i32 minY, const i32 maxX, const i32 maxY, const u32 colour)
{
    const f32 left = static_cast<f32>(minX);
    const f32 top = static_cast<f32>(minY);
    const f32 right = static_cast<f32>(maxX);
    const f32 bottom = static_cast<f32>(maxY);
    // The corners zigzag because Draw sends them as a strip: 0, 1, 2 and 1, 2, 3 are the two
    // triangles, sharing the diagonal from top right to bottom left.
    vertices[0] = ColourVertex{left, top, 0.0f, colour};
    vertices[1] = ColourVertex{right, top, 0.0f, colour};
    vertices[2] = ColourVertex{left, bottom, 0.0f, colour};
    vertices[3] = ColourVertex{right, bottom, 0.0f, colour};
}

void PlaneLayer::Draw() const
{
    if (g_renderDevice == nullptr) {
        return;
    }
    RenderDevice& device = *g_renderDevice;
    device.SetState(RenderState::AlphaBlendEnable, 1);
    device.SetBlend(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
    device.SetVertexFormat(kColourVertexFormat);
    device.SetTexture(nullptr);
    device.DrawUP(static_cast<u32>(PrimitiveType::TriangleStrip), vertices, 4);
}
