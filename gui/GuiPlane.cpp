/*
 * Draws a flat, alpha-blended rectangle. Loading turns the control's edges and its colour into
 * four vertices, which each draw sends as they are. A colour message rewrites the vertex colours
 * and leaves the positions alone.
 */
#include "gui/GuiPlane.h"

#include "graphics/RenderDevice.h"
#include "platform/Numeric.h"
#include "platform/Xml.h"


GuiPlane::GuiPlane(const i32 x, const i32 y, const i32 w, const i32 h, const i32 id, IGuiHandler* const owner)
    : GuiControl(x, y, w, h, id, owner)
{
}

void GuiPlane::Load(const TiXmlElement& element, const char* const /*folder*/)
{
    const TiXmlElement* const color = element.FirstChildElement("color");
    f32 rgba[4] = {};
    if (color == nullptr || !XmlElementRef(color).Float4Attribute("rgba", rgba[0], rgba[1], rgba[2], rgba[3])) {
        return;
    }
    // Top left, top right, bottom left, bottom right is the order a triangle strip needs: vertices
    // 0-1-2 and 1-2-3 together cover the rectangle.
    const f32 corners[4][2] = {{static_cast<f32>(left), static_cast<f32>(top)},
                               {static_cast<f32>(right), static_cast<f32>(top)},
                               {static_cast<f32>(left), static_cast<f32>(bottom)},
                               {static_cast<f32>(right), static_cast<f32>(bottom)}};
    for (i32 corner = 0; corner < 4; ++corner) {
        vertices[corner].x = corners[corner][0];
        vertices[corner].y = corners[corner][1];
        vertices[corner].z = 0.0f;
    }
    SetColour(PackArgb(ChannelFromFloat(rgba[0]), ChannelFromFloat(rgba[1]), ChannelFromFloat(rgba[2]), ChannelFromFloat(rgba[3])));
    // Set last, once positions and colour are in place. A colour message does not set it, so a
    // plane loaded without a colour stays undrawn.
    coloured = 1;
}

void GuiPlane::SetColour(const u32 colour)
{
    for (ColourVertex& vertex : vertices) {
        vertex.colour = colour;
    }
}

i32 GuiPlane::Message(const i32 msg, const intptr_t /*a*/, const intptr_t b)
{
    if (msg == kPlaneSetColour) {
        SetColour(static_cast<u32>(b));
    }
    return 0;
}

void GuiPlane::Draw()
{
    if (coloured == 0 || g_renderDevice == nullptr) {
        return;
    }
    RenderDevice& device = *g_renderDevice;
    device.SetState(RenderState::AlphaBlendEnable, 1);
    device.SetBlend(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
    device.SetVertexFormat(kColourVertexFormat);
    // A texture left bound by an earlier draw would otherwise mix with the vertex colours.
    device.SetTexture(nullptr);
    device.DrawUP(static_cast<u32>(PrimitiveType::TriangleStrip), vertices, 4);
}
