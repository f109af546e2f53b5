#pragma once

#include "graphics/Sprite.h"
#include "gui/GuiControl.h"
#include "gui/TextLine.h"

#include <string>

class TiledImage;

// Control messages of an inventory slot.
enum AInvSlotMessage : i32 {
    // a: the cursor shape while hovered, b: the item image (const TiledImage*, not owned) or null.
    kAInvSlotSetItem = 0,
    // b: the item's name (const char*) or null; copied.
    kAInvSlotSetName = 1,
};

// An inventory slot ("ainvslot"): an item image and, while the pointer is over it, the item's
// name in a box at the pointer, kept inside the screen. Reports clicks (id, 0), entering (id, 1)
// and leaving (id, 2).
class GuiAInvSlot : public GuiControl {
public:
    GuiAInvSlot(i32 x, i32 y, i32 w, i32 h, i32 id, IGuiHandler* owner);

    i32 Message(i32 msg, intptr_t a, intptr_t b) override;
    void Show() override;
    void OnMoved() override;
    void Draw() override;
    // The name box, over the slots beside it.
    void DrawFloating() override;
    void OnClick() override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnMouseMove(i32 x, i32 y) override;
    void OnMouseDrag(i32 x, i32 y) override;
    void OnMouseDown(i32 x, i32 y) override;
    void OnMouseUp(i32 x, i32 y) override;

    void SetItem(const TiledImage* image, i32 cursorShape);
    void SetName(const char* value);

    const TiledImage* Item() const { return item; }
    bool IsHovered() const { return hovered != 0; }

private:
    // The pointer at local (x, y), in screen coordinates.
    void KeepMouse(i32 x, i32 y);

    const TiledImage* item = nullptr;
    Sprite itemSprite;
    std::string name;
    i32 nameWidth = 0;
    u8 hovered = 0;
    i32 mouseX = 0;
    i32 mouseY = 0;
    TextLine nameLine;
};
