#pragma once

#include "graphics/Sprite.h"
#include "graphics/TiledImage.h"
#include "gui/GuiControl.h"
#include "gui/Picture.h"
#include "gui/TextLine.h"

class Bitmap;

// Control message of a slot: b points to a SlotContents; the slot shows them until it is shown again.
inline constexpr i32 kASlotSetContents = 0;
inline constexpr i32 kASlotLines = 3;

// What a screen hands to a slot: three text lines (null = empty) and a thumbnail picture (null = none).
struct SlotContents {
    const char* line1 = nullptr;
    const char* line2 = nullptr;
    const char* line3 = nullptr;
    const Bitmap* thumbnail = nullptr;
};

// Where a kind of slot puts its parts and in which colours it writes.
struct SlotStyle {
    i32 frameX = 0;
    i32 frameY = 0;
    // The control takes the frame picture's size.
    bool fitToFrame = false;
    i32 thumbnailX = 0;
    i32 thumbnailY = 0;
    i32 firstLineY = 0;
    f32 idleColour[4] = {};
    f32 highlightColour[4] = {};
};

// A load or save slot ("aslot"): a thumbnail and three centred text lines given by the screen, and
// a frame picture while highlighted. Clicks report (id, 0); entering asks for the "focus" sound.
class GuiASlot : public GuiControl {
public:
    GuiASlot(i32 x, i32 y, i32 w, i32 h, i32 id, IGuiHandler* owner);

    // "image" (src: the frame) and "sound" (type "focus", id).
    void Load(const TiXmlElement& element, const char* folder) override;
    i32 Message(i32 msg, intptr_t a, intptr_t b) override;
    void Show() override;
    void Hide() override;
    void Draw() override;
    void OnPress() override;
    void OnRelease() override;
    void OnClick() override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;

    // Fills the slot; returns false (and shows nothing) without contents.
    bool SetContents(const SlotContents* contents);

    bool IsHighlighted() const { return highlighted != 0; }
    bool IsEmpty() const { return empty != 0; }
    const TextLine& Line(i32 index) const { return lines[index]; }
    const Sprite& ThumbnailSprite() const { return thumbnailSprite; }

protected:
    GuiASlot(i32 x, i32 y, i32 w, i32 h, i32 id, IGuiHandler* owner, const SlotStyle& style);

private:
    void SetHighlighted(bool on);
    void FillThumbnail(const Bitmap* picture);

    const SlotStyle& style;
    Picture frame;
    Sprite frameSprite;
    TiledImage thumbnail;
    Sprite thumbnailSprite;
    u8 highlighted = 0;
    u8 empty = 1;
    TextLine lines[kASlotLines];
    i32 focusSound = -1;
};

// The second kind of slot ("aslot2"): the frame gives the size, other places and colours.
class GuiASlot2 : public GuiASlot {
public:
    GuiASlot2(i32 x, i32 y, i32 w, i32 h, i32 id, IGuiHandler* owner);
};
