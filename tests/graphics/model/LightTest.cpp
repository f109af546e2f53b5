/*
 * Checks how a LightSet reads its XML, fills its slots and pushes its state to a recording device.
 * The fixture installs the device in SetUp, Load parses a string into the document and hands its
 * root to the set, and Apply then leaves light calls and an ambient render state on the device for
 * the assertions. A recorded call that carries a light switches that slot on, and a call without
 * one switches it off. The last test builds its own LightSet, so that it can watch the set being
 * destroyed.
 */
#include "graphics/Light.h"
#include "tests/support/RecordingRenderDevice.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <string>

namespace {

class LightSetTest : public testing::Test {
protected:
    void SetUp() override { device.Install(); }

    void Load(const std::string& xml)
    {
        document.Parse(xml.c_str());
        set.Load(*document.RootElement());
    }

    // Declared before the set and so destroyed after it: a LightSet makes device calls when it
    // dies, and the device must still be there to take them.
    RecordingRenderDevice device;
    TiXmlDocument document;
    LightSet set;
};

TEST_F(LightSetTest, AmbientIsAppliedRoundedHalfToEvenWithAlphaZero)
{
    // 0.3 * 255 is 76.5, which rounds to the even 76; below, 0.5 * 255 is 127.5, which rounds to
    // the even 128. The XML gives no fourth component, hence alpha 0.
    Load("<set ambient='0.2,0.2,0.3'/>");
    set.Apply(true);
    EXPECT_EQ(device.State(RenderState::Ambient), PackArgb(51, 51, 76, 0));
    EXPECT_TRUE(device.LightCalls().empty());
    set.SetAmbient(2.0f, -1.0f, 0.5f, 1.0f);
    set.Apply(true);
    EXPECT_EQ(device.State(RenderState::Ambient), PackArgb(255, 0, 128, 255)) << "clamped before rounding";
}

TEST_F(LightSetTest, LightChildrenBecomeDeviceLightsInTheirSlots)
{
    // The fog element takes no slot, so the five lights land in slots 0 to 4 without a gap.
    Load("<set>"
         "<dir color='1,0.5,0' intensity='2' rot='0,0,0,1' shadow='TRUE'/>"
         "<fog/>"
         "<point color='0.5,0.5,0.5' pos='1,2,3' range='40'/>"
         "<dir lnorm='0,-2,0'/>"
         "<dir rot='0,1,0,1'/>"
         "<dir rot='2,0,0,2'/>"
         "</set>");
    set.Apply(true);
    const std::vector<LightCall>& calls = device.LightCalls();
    ASSERT_EQ(calls.size(), 5u);
    for (u32 i = 0; i < 5; ++i) {
        EXPECT_EQ(calls[i].index, i);
        // The light is optional in the record; stopping here keeps the lines below from reading
        // through an empty one.
        ASSERT_TRUE(calls[i].light.has_value());
        EXPECT_EQ(calls[i].light->deviceIndex, i);
        EXPECT_EQ(calls[i].light->ambient, ColorValue(0, 0, 0, 0));
        EXPECT_EQ(calls[i].light->specular, ColorValue(0, 0, 0, 0));
        EXPECT_FLOAT_EQ(calls[i].light->attenuation[0], 1.0f);
        EXPECT_FLOAT_EQ(calls[i].light->attenuation[1], 0.0f);
    }
    const Light& sun = *calls[0].light;
    EXPECT_EQ(sun.type, static_cast<u32>(kLightDirectional));
    // Colour times intensity: (1, 0.5, 0) * 2 gives (2, 1, 0). The result is not clamped to 1, and
    // alpha stays 0.
    EXPECT_EQ(sun.diffuse, ColorValue(2.0f, 1.0f, 0.0f, 0.0f));
    EXPECT_NEAR(sun.direction.x, 0.0f, 1e-6f);
    EXPECT_NEAR(sun.direction.y, 0.0f, 1e-6f);
    EXPECT_NEAR(sun.direction.z, -1.0f, 1e-6f);
    EXPECT_EQ(sun.castShadow, 1);
    const Light& lamp = *calls[1].light;
    EXPECT_EQ(lamp.type, static_cast<u32>(kLightPoint));
    EXPECT_EQ(lamp.diffuse, ColorValue(0.5f, 0.5f, 0.5f, 0.0f)) << "a missing intensity is 1";
    EXPECT_EQ(lamp.position, Vec3(1.0f, 2.0f, 3.0f));
    EXPECT_FLOAT_EQ(lamp.range, 40.0f);
    EXPECT_EQ(lamp.castShadow, 0);
    EXPECT_EQ(calls[2].light->direction, Vec3(0.0f, -2.0f, 0.0f)) << "lnorm is taken as given";
    EXPECT_FLOAT_EQ(calls[2].light->range, Light::kUnlimitedRange);
    // (0, 0, -1) times the quaternion's matrix: a quarter turn about y, then about x.
    const Vec3 aboutY = calls[3].light->direction;
    EXPECT_NEAR(aboutY.x, -1.0f, 1e-5f);
    EXPECT_NEAR(aboutY.y, 0.0f, 1e-5f);
    EXPECT_NEAR(aboutY.z, 0.0f, 1e-5f);
    const Vec3 aboutX = calls[4].light->direction;
    EXPECT_NEAR(aboutX.x, 0.0f, 1e-5f);
    EXPECT_NEAR(aboutX.y, 1.0f, 1e-5f) << "the quaternion is normalised first";
    EXPECT_NEAR(aboutX.z, 0.0f, 1e-5f);
}

TEST_F(LightSetTest, NineLightsKeepEightAndADirectionlessLightIsRefused)
{
    // Nine children for eight slots. The bare dir uses up slot 0 although it is refused, so point
    // i goes to slot i + 1 and the point at x = 7 finds no slot left. Apply then sends seven
    // lights.
    std::string xml = "<set><dir/>";
    for (int i = 0; i < 8; ++i) {
        xml += "<point pos='" + std::to_string(i) + ",0,0'/>";
    }
    Load(xml + "</set>");
    EXPECT_EQ(set.LightAt(0), nullptr) << "no rot and no lnorm: no direction";
    for (i32 i = 1; i < LightSet::kSlotCount; ++i) {
        ASSERT_NE(set.LightAt(i), nullptr) << i;
        EXPECT_FLOAT_EQ(set.LightAt(i)->position.x, static_cast<f32>(i - 1));
    }
    set.Apply(true);
    EXPECT_EQ(device.LightCalls().size(), 7u);
}

TEST_F(LightSetTest, SwitchingOffDisablesTheLightsAndLeavesTheAmbient)
{
    Load("<set ambient='1,0,0'><point/><point/></set>");
    set.Apply(true);
    // Forgets the two switching-on calls, so the count below covers Apply(false) alone.
    device.ClearLightCalls();
    // Changes the set's ambient to green after red was applied. The device must still hold red
    // afterwards, which shows that Apply(false) does not write the ambient.
    set.SetAmbient(0.0f, 1.0f, 0.0f, 0.0f);
    set.Apply(false);
    ASSERT_EQ(device.LightCalls().size(), 2u);
    EXPECT_FALSE(device.LightCalls()[0].light.has_value());
    EXPECT_EQ(device.LightCalls()[1].index, 1u);
    EXPECT_EQ(device.State(RenderState::Ambient), PackArgb(255, 0, 0, 0));
}

TEST_F(LightSetTest, LightsSetInCodeClearTheAmbientAndAreSwitchedOffWithTheSet)
{
    {
        // The inner scope ends the set's life before the checks below. Apply is not called, yet
        // the destructor still sends a switch-off for slot 3.
        LightSet code;
        code.SetAmbient(0.05f, 0.05f, 0.05f, 0.0f);
        // Built with index 7 but stored in slot 3: SetLight must overwrite the light's own
        // deviceIndex with the slot's number.
        Light source(7);
        source.SetPoint({}, {0.5f, 0.4f, 0.3f, 0.0f}, {1, 1, 1, 1}, {5, 5, 5}, 1.0f, 0.0f, 0.0f);
        code.SetLight(3, source);
        // Slot 8 is one past the last; the light is dropped and LightAt(8) answers null.
        code.SetLight(8, source);
        EXPECT_EQ(code.Ambient(), ColorValue(0, 0, 0, 0));
        ASSERT_NE(code.LightAt(3), nullptr);
        EXPECT_EQ(code.LightAt(3)->deviceIndex, 3u);
        EXPECT_EQ(code.LightAt(3)->specular, ColorValue(1, 1, 1, 1));
        EXPECT_EQ(code.LightAt(8), nullptr);
    }
    ASSERT_EQ(device.LightCalls().size(), 1u);
    EXPECT_EQ(device.LightCalls()[0].index, 3u);
    EXPECT_FALSE(device.LightCalls()[0].light.has_value());
}

}  // namespace
