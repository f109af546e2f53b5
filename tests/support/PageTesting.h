#pragma once

// Helpers of the headless control tests: pages parsed from a list of controls, and the solid
// pictures they draw told apart by colour. Header-only: it needs the GUI, which the test support
// library does not link.

#include "gui/GuiScreen.h"
#include "platform/Types.h"

#include <tinyxml.h>

#include <string>

namespace gui_test {

inline constexpr u32 kRed = 0xFF0000;
inline constexpr u32 kGreen = 0x00FF00;
inline constexpr u32 kBlue = 0x0000FF;
inline constexpr u32 kWhite = 0xFFFFFF;

// The colour (0xRRGGBB: red, green, blue, white or black) a JPEG-coded solid picture was made of,
// from one of its ARGB texels.
inline u32 NearestSolid(const u32 argb)
{
    u32 best = 0;
    i32 bestDistance = 1 << 30;
    for (const u32 candidate : {kRed, kGreen, kBlue, kWhite, 0u}) {
        i32 distance = 0;
        for (const int shift : {0, 8, 16}) {
            const i32 delta = static_cast<i32>((argb >> shift) & 0xFF) - static_cast<i32>((candidate >> shift) & 0xFF);
            distance += delta * delta;
        }
        if (distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

// The controls as an 800 by 600 page with its pictures under "pics\", shown; false when they do
// not parse (the page is not shown then).
inline bool ParsePage(GuiScreen& page, const std::string& controls)
{
    TiXmlDocument document;
    document.Parse(("<page pos=\"0,0\" size=\"800,600\">" + controls + "</page>").c_str());
    if (!page.ParseRoot(document.RootElement(), "pics\\")) {
        return false;
    }
    page.Show();
    return true;
}

}  // namespace gui_test
