#pragma once

#include "graphics/ColorValue.h"
#include "platform/Types.h"

#include <array>

class Bitmap;

// The shield of the coat of arms composed on the processor: an outline mask (first byte above 0
// inside the shield) and an optional pattern mask of the same size (first byte the region number)
// give a 32-bit picture in the region colours, with the border and the lines between the fields in
// dark grey, halved by a 2 x 2 box average.
namespace coat_of_arms {

inline constexpr i32 kRegionCount = 7;
inline constexpr u8 kLineGrey = 64;

using RegionColours = std::array<ColorValue, kRegionCount>;

// The half-size picture into out (32 bits); false when the outline has no pixels or is smaller
// than 2 x 2. A pattern of another size than the outline is not used (the shield stays white); a
// region number of 7 or more is white. Pixels beyond the outline's edges count as outside.
bool ComposeCanvas(const Bitmap& outline, const Bitmap* pattern, const RegionColours& colours, Bitmap& out);

// The region number of the pattern at canvas pixel (x, y) of a canvas of that side, the point
// clamped to the pattern (-1 without pixels).
i32 RegionAt(const Bitmap& pattern, i32 canvasX, i32 canvasY, i32 canvasSide);

}  // namespace coat_of_arms
