/*
 * Blends a black rectangle over the whole screen, or does nothing without a render device. The
 * blend, vertex format and texture states it sets are not restored afterwards.
 */
#include "screens/DrawFade.h"

#include "graphics/RenderDevice.h"
#include "gui/ColourVertex.h"
#include "gui/GuiRoot.h"

#include <algorithm>
#include <array>

void DrawFade(const f32 alpha)
{
    RenderDevice* const device = g_renderDevice;
    if (device == nullptr) {
        return;
    }
    constexpr f32 kWidth = static_cast<f32>(kGuiScreenWidth);
    constexpr f32 kHeight = static_cast<f32>(kGuiScreenHeight);
    const f32 opacity = std::clamp(alpha, 0.0f, 1.0f);
    // Clamping first keeps the product within 0 to 255 for the cast; an alpha of 0.5 gives 127.
    const u32 colour = device->MakeColor(0, 0, 0, static_cast<u8>(opacity * 255.0f));
    // A triangle strip needs this zigzag order: top left, top right, bottom left, bottom right.
    const std::array<ColourVertex, 4> quad = {{{0.0f, 0.0f, 0.0f, colour},
                                               {kWidth, 0.0f, 0.0f, colour},
                                               {0.0f, kHeight, 0.0f, colour},
                                               {kWidth, kHeight, 0.0f, colour}}};
    device->SetState(RenderState::AlphaBlendEnable, 1);
    device->SetBlend(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
    device->SetVertexFormat(VertexFormat::Position | VertexFormat::Diffuse);
    device->SetTexture(nullptr);
    device->DrawUP(static_cast<u32>(PrimitiveType::TriangleStrip), quad.data(), static_cast<u32>(quad.size()));
}
