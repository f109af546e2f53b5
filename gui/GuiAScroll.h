#pragma once

#include "graphics/Sprite.h"
#include "gui/GuiControl.h"
#include "gui/Picture.h"

// Control messages of a game slider.
enum AScrollMessage : i32 {
    // value = a; the knob is placed.
    kAScrollSetValue = 0,
    // Answers the value.
    kAScrollGetValue = 1,
    // min = a, max = b; the knob is placed.
    kAScrollSetRange = 2,
};

// A horizontal slider of the game's screens ("ascroll"): a bar filled up to the value and a knob
// under it. Presses and drags set the value and report (id, 0); the owner reads it with message 1.
class GuiAScroll : public GuiControl {
public:
    GuiAScroll(i32 x, i32 y, i32 w, i32 h, i32 id, IGuiHandler* owner);

    // "image" (slider, stripe) and "properties" (min, max, pos).
    void Load(const TiXmlElement& element, const char* folder) override;
    i32 Message(i32 msg, intptr_t a, intptr_t b) override;
    void Show() override;
    void Hide() override;
    void Draw() override;
    void OnMouseDown(i32 x, i32 y) override;
    void OnMouseDrag(i32 x, i32 y) override;

    i32 Value() const { return value; }
    i32 FillWidth() const { return fillWidth; }
    const Sprite& SliderSprite() const { return sliderSprite; }

private:
    // The value's place on the bar, 0 for an empty range.
    f32 Fraction() const;
    void Place();
    void SetFromPosition(i32 x);

    Picture stripe;
    Picture slider;
    Sprite stripeSprite;
    Sprite sliderSprite;
    i32 min = 0;
    i32 max = 100;
    i32 value = 0;
    i32 fillWidth = 0;
};
