/*
 * Shows an item's picture in a slot and, while the mouse is over it, a box with the item's name
 * beside the pointer. The owner sets picture and name by separate messages, and receives click,
 * enter and leave events. The mouse handlers only record the position; DrawFloating later combines
 * it with the hover flag and the name to decide whether and where to draw the box.
 */
#include "gui/GuiAInvSlot.h"

#include "graphics/RenderDevice.h"
#include "graphics/TiledImage.h"
#include "gui/Font.h"
#include "gui/FontTable.h"
#include "gui/GuiHandler.h"
#include "gui/GuiRoot.h"
#include "gui/ScreenDrawing.h"

namespace {

constexpr i32 kNameFont = 7;
constexpr f32 kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
// The name box sits this far right of and below the mouse; the name is inset by the margin.
constexpr i32 kBoxOffset = 16;
constexpr i32 kBoxMargin = 4;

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
    // The slot keeps the pointer, not a copy, so the image has to outlive its use here. Null
    // empties the slot.
    item = image;
    if (item != nullptr) {
        itemSprite.Build(*item, false, 0.0f, kWhite);
        itemSprite.Translate(static_cast<f32>(left), static_cast<f32>(top), 0.0f);
    }
}

void GuiAInvSlot::SetName(const char* const value)
{
    name = value != nullptr ? value : "";
    // Reset before the early return, so that an empty name does not keep the width of the previous
    // one.
    nameWidth = 0;
    if (name.empty()) {
        return;
    }
    nameLine.SetFont(kNameFont);
    // Built at 0, 0 because its place is not known yet; DrawFloating moves it next to the mouse on
    // each draw.
    nameLine.Build(name, kWhite, 0.0f, 0.0f);
    const Font* const font = FontAt(kNameFont);
    nameWidth = font != nullptr ? font->MeasureText(name) : 0;
}

void GuiAInvSlot::Show()
{
    // Showing the slot empties it, so the item has to be set afterwards. The name is kept.
    item = nullptr;
    hovered = 0;
    nameLine.SetFont(kNameFont);
}

void GuiAInvSlot::OnMoved()
{
    if (item != nullptr) {
        // Built anew and then shifted by the whole new position; shifting the old sprite by left
        // and top would add to the shift it already has.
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
    // Only while the pointer is over the slot: not once it has been dragged off, nor once the slot
    // has moved from under it.
    if (item == nullptr || hovered == 0 || name.empty() || !Contains(mouseX, mouseY) || g_renderDevice == nullptr) {
        return;
    }
    const Font* const font = FontAt(kNameFont);
    const i32 lineHeight = font != nullptr ? font->LineHeight() : 0;
    // The margin counts on both sides: a name 60 wide and 14 high gives a box of 68 by 22. With
    // the mouse at 100, 100 the box is asked for at 116, 116, and if it stays there the name
    // starts at 120, 120.
    const i32 boxWidth = nameWidth + 2 * kBoxMargin;
    const i32 boxHeight = lineHeight + 2 * kBoxMargin;
    const i32 boxLeft = KeptWithin(mouseX + kBoxOffset, boxWidth, kGuiScreenWidth);
    const i32 boxTop = KeptWithin(mouseY + kBoxOffset, boxHeight, kGuiScreenHeight);
    // Drawn before the name, which would otherwise lie under the box.
    DrawShadeBox(boxLeft, boxTop, boxWidth, boxHeight);
    nameLine.MoveTo(boxLeft + kBoxMargin, boxTop + kBoxMargin);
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
    KeepMouse(x, y);
}

void GuiAInvSlot::OnMouseDrag(const i32 x, const i32 y)
{
    // Drags are recorded too, so the kept position follows a pointer that leaves the slot with the
    // button down and the name box can disappear.
    KeepMouse(x, y);
}

void GuiAInvSlot::OnMouseDown(const i32 x, const i32 y)
{
    KeepMouse(x, y);
}

void GuiAInvSlot::OnMouseUp(const i32 x, const i32 y)
{
    KeepMouse(x, y);
}

void GuiAInvSlot::KeepMouse(const i32 x, const i32 y)
{
    // Handlers get positions relative to the slot, but the box is placed on the screen: left 200
    // and x 5 give 205. Kept this way, the point stays put when the slot moves, which lets
    // DrawFloating notice that the slot is no longer under it.
    mouseX = left + x;
    mouseY = top + y;
}
