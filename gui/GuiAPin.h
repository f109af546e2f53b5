#pragma once

#include "graphics/Sprite.h"
#include "gui/GuiControl.h"
#include "gui/Picture.h"

// Control message of a pin: a != 0 turns it on, b is the cursor shape while hovered.
inline constexpr i32 kAPinSetState = 0;

// A two-state pin ("apin"): on and off pictures; clickable only while on. Every show turns it off.
class GuiAPin : public GuiControl {
public:
    GuiAPin(i32 x, i32 y, i32 w, i32 h, i32 id, IGuiHandler* owner);

    // "image" (on, off).
    void Load(const TiXmlElement& element, const char* folder) override;
    i32 Message(i32 msg, intptr_t a, intptr_t b) override;
    void Show() override;
    void Hide() override;
    void Draw() override;
    void OnClick() override;

    bool IsOn() const { return state != 0; }

private:
    Picture on;
    Picture off;
    Sprite sprite;
    u8 state = 0;
};
