#pragma once

#include "graphics/Sprite.h"
#include "gui/GuiControl.h"
#include "gui/Picture.h"

// Control message of a check box: 60 answers whether it is checked.
inline constexpr i32 kCheckBoxIsChecked = 60;

// A check box ("checkbox"): its mark is drawn while it is checked; clicks invert it.
class GuiCheckBox : public GuiControl {
public:
    GuiCheckBox(i32 x, i32 y, i32 w, i32 h, i32 id, IGuiHandler* owner);

    // "image" (src) of the mark and "state" (checked "true").
    void Load(const TiXmlElement& element, const char* folder) override;
    i32 Message(i32 msg, intptr_t a, intptr_t b) override;
    void Show() override;
    void Hide() override;
    void OnMoved() override;
    void Draw() override;
    void OnClick() override;

private:
    u8 checked = 0;
    Picture mark;
    Sprite sprite;
};
