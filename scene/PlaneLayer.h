#pragma once

#include "gui/ColourVertex.h"
#include "scene/Layer.h"

// A rectangle of one colour, blended by its alpha.
class PlaneLayer final : public Layer {
public:
    PlaneLayer(i32 minX, i32 minY, i32 maxX, i32 maxY, u32 colour);

    void Draw() const override;

private:
    ColourVertex vertices[4];
};
