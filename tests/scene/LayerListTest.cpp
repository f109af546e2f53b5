/*
 * Checks how the colour text of a plane becomes the colour drawn, from XML parsing through
 * LayerList to the vertices that a recording device keeps.
 */
#include "gui/ColourVertex.h"
#include "scene/LayerList.h"
#include "tests/support/RecordingRenderDevice.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>

namespace {

// The colour of a plane layer of that "color" value, as drawn.
u32 DrawnPlaneColour(const std::string& color)
{
    RecordingRenderDevice device;
    device.Install();
    TiXmlDocument document;
    document.Parse(("<back><plane min=\"0,0\" max=\"8,8\" color=\"" + color + "\"/></back>").c_str());
    LayerList layers;
    layers.Load(*document.RootElement(), "");
    layers.DrawAll();
    // ADD_FAILURE does not end the function, so the return keeps the index below off an empty
    // list.
    if (device.Draws().size() != 1) {
        ADD_FAILURE() << "no plane drawn for " << color;
        return 0;
    }
    return device.Draws()[0].VerticesAs<ColourVertex>()[0].colour;
}

TEST(LayerListTest, APlaneColourIsHeldToZeroTo255ChannelByChannelWhateverTheFileGives)
{
    struct Case {
        const char* color;
        u32 argb;
    };
    // Fractions are cut, so 12.9 gives 12. Values beyond the range of a 32-bit integer still end
    // at the nearer bound, and nan ends at 0.
    const Case cases[] = {
        {"255,128,0,64", PackArgb(255, 128, 0, 64)},
        {"-1,300,12.9,255.9", PackArgb(0, 255, 12, 255)},
        {"nan,inf,-inf,nan", PackArgb(0, 255, 0, 0)},
        {"2147483648,4294967295,-2147483649,1e30", PackArgb(255, 255, 0, 255)},
        {"-2147483648,2147483647,1e-30,-0.5", PackArgb(0, 255, 0, 0)},
    };
    for (const Case& entry : cases) {
        EXPECT_EQ(DrawnPlaneColour(entry.color), entry.argb) << entry.color;
    }
}

}  // namespace
