#pragma once

#include "graphics/Sprite.h"
#include "gui/GuiControl.h"
#include "gui/Picture.h"

// Control message of a still picture: 0 tints every vertex with the packed colour b.
inline constexpr i32 kStaticSetColour = 0;

// A still or animated picture ("static"), played looping while its page is shown.
class GuiStatic : public GuiControl {
public:
    GuiStatic(i32 x, i32 y, i32 w, i32 h, i32 id, IGuiHandler* owner);

    // The last "image" child's "src".
    void Load(const TiXmlElement& element, const char* folder) override;
    i32 Message(i32 msg, intptr_t a, intptr_t b) override;
    void Show() override;
    void Hide() override;
    void OnMoved() override;
    void Draw() override;

private:
    Picture picture;
    Sprite sprite;
};
