#pragma once

#include "gui/ColourVertex.h"
#include "gui/GuiControl.h"

// Control message of a plane: 0 sets the packed colour b.
inline constexpr i32 kPlaneSetColour = 0;

// A filled, blended rectangle ("plane") placed once at load: it does not follow group offsets.
class GuiPlane : public GuiControl {
public:
    GuiPlane(i32 x, i32 y, i32 w, i32 h, i32 id, IGuiHandler* owner);

    // A "color" child with "rgba": four integers 0 to 255. Without one nothing is drawn.
    void Load(const TiXmlElement& element, const char* folder) override;
    i32 Message(i32 msg, intptr_t a, intptr_t b) override;
    void Draw() override;

private:
    void SetColour(u32 colour);

    ColourVertex vertices[4] = {};
    u8 coloured = 0;
};
