#include "gui/GuiAInvSlot.h"

#include "graphics/RenderDevice.h"
#include "graphics/TiledImage.h"
#include "gui/ColourVertex.h"
#include "gui/Font.h"
#include "gui/FontTable.h"
#include "gui/GuiHandler.h"

namespace {

constexpr i32 kNameFont = 7;
constexpr f32 kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
// The name box sits this far right of and below the mouse; the name is inset by the margin.
constexpr i32 kBoxOffset = 16;
constexpr i32 kBoxMargin = 4;
constexpr u8 kBoxAlpha = 128;

}  // namespace

GuiAInvSlot::GuiAInvSlot(const i32 x, const i32 y, const i32 w, const i32 h, const i32 id,
                         IGuiHandler* const owner)
    : GuiControl(x, y, w, h, id, owner)
{
}

i32 GuiAInvSlot::Message(const i32 msg, const intptr_t a, const intptr_t b)
{
    if (msg == kAInvSlotSetItem) {
        SetItem(reinterpret_cast<const TiledImage*>(b), static_cast<i32>(a));
    } else if (msg == kAInvSlotSetName) {
        SetName(reinterpret_cast<const char*>(b));
    }
    return 0;
}

void GuiAInvSlot::SetItem(const TiledImage* const image, const i32 cursorShape)
{
    cursor = cursorShape;
    item = image;
    if (item != nullptr) {
        itemSprite.Build(*item, false, 0.0f, kWhite);
        itemSprite.Translate(static_cast<f32>(left), static_cast<f32>(top), 0.0f);
    }
}

void GuiAInvSlot::SetName(const char* const value)
{
    name = value != nullptr ? value : "";
    nameWidth = 0;
    if (name.empty()) {
        return;
    }
    nameLine.SetFont(kNameFont);
    nameLine.Build(name, kWhite, 0.0f, 0.0f);
    const Font* const font = FontAt(kNameFont);
    nameWidth = font != nullptr ? font->MeasureText(name) : 0;
}

void GuiAInvSlot::Show()
{
    item = nullptr;
    hovered = 0;
    nameLine.SetFont(kNameFont);
}

void GuiAInvSlot::OnMoved()
{
    if (item != nullptr) {
        itemSprite.Build(*item, false, 0.0f, kWhite);
        itemSprite.Translate(static_cast<f32>(left), static_cast<f32>(top), 0.0f);
    }
}

void GuiAInvSlot::Draw()
{
    if (item != nullptr) {
        item->Draw(itemSprite);
    }
}

void GuiAInvSlot::DrawFloating()
{
    if (item == nullptr || hovered == 0 || name.empty() || g_renderDevice == nullptr) {
        return;
    }
    const Font* const font = FontAt(kNameFont);
    const i32 lineHeight = font != nullptr ? font->LineHeight() : 0;
    const f32 x0 = static_cast<f32>(mouseX + kBoxOffset);
    const f32 y0 = static_cast<f32>(mouseY + kBoxOffset);
    const f32 x1 = x0 + static_cast<f32>(nameWidth + 2 * kBoxMargin);
    const f32 y1 = y0 + static_cast<f32>(lineHeight + 2 * kBoxMargin);
    const u32 shade = PackArgb(0, 0, 0, kBoxAlpha);
    const ColourVertex box[4] = {{x0, y0, 0.0f, shade}, {x1, y0, 0.0f, shade}, {x0, y1, 0.0f, shade},
                                 {x1, y1, 0.0f, shade}};
    RenderDevice& device = *g_renderDevice;
    device.SetTexture(nullptr);
    device.SetState(RenderState::AlphaBlendEnable, 1);
    device.SetBlend(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
    device.SetVertexFormat(kColourVertexFormat);
    device.DrawUP(static_cast<u32>(PrimitiveType::TriangleStrip), box, 4);
    nameLine.MoveTo(mouseX + kBoxOffset + kBoxMargin, mouseY + kBoxOffset + kBoxMargin);
    nameLine.Draw();
}

void GuiAInvSlot::OnClick()
{
    ReportEvent(kGuiEventClick);
}

void GuiAInvSlot::OnMouseEnter()
{
    hovered = 1;
    ReportEvent(kGuiEventMouseEnter);
}

void GuiAInvSlot::OnMouseLeave()
{
    hovered = 0;
    ReportEvent(kGuiEventMouseLeave);
}

void GuiAInvSlot::OnMouseMove(const i32 x, const i32 y)
{
    mouseX = left + x;
    mouseY = top + y;
}

void GuiAInvSlot::OnMouseDrag(const i32 x, const i32 y)
{
    mouseX = left + x;
    mouseY = top + y;
}
