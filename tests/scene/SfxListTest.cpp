#include "platform/Xml.h"
#include "scene/SfxList.h"

#include <gtest/gtest.h>

namespace {

TEST(SfxListTest, PanAndVolumeFollowTheAngleFromTheView)
{
    struct Case {
        f32 degrees;
        i32 pan;
        f32 factor;
    };
    const Case cases[] = {
        {0.0f, 128, 1.0f},   {45.0f, 64, 1.0f},   {90.0f, 0, 1.0f},     {135.0f, 64, 0.75f},
        {180.0f, 128, 0.5f}, {225.0f, 192, 0.75f}, {270.0f, 254, 1.0f}, {315.0f, 192, 1.0f},
        {359.0f, 130, 1.0f},
    };
    for (const Case& c : cases) {
        const SfxList::Direction direction = SfxList::DirectionFor(c.degrees);
        EXPECT_EQ(direction.pan, c.pan) << c.degrees;
        EXPECT_FLOAT_EQ(direction.factor, c.factor) << c.degrees;
    }
}

TEST(SfxListTest, EffectsTakeTheirPositionAsDefaultIdAndTheirAttributes)
{
    TiXmlDocument document;
    document.Parse(R"(<effects><fx file="a.mp3"/><other/><fx file="b.mp3" loop="FALSE" active="no" dir="0,90,0"/>)"
                   R"(<fx file="c.mp3" id="0" loop="True"/></effects>)");
    SfxList list;
    list.Load(document.RootElement());
    ASSERT_EQ(list.Count(), 3);
    struct Case {
        i32 id;
        const char* file;
        bool loop;
        bool active;
        bool hasDir;
        f32 yaw;
    };
    const Case cases[] = {
        {0, "a.mp3", true, true, false, 0.0f},
        {1, "b.mp3", false, false, true, 90.0f},
        {0, "c.mp3", true, true, false, 0.0f},
    };
    for (i32 index = 0; index < list.Count(); ++index) {
        const SfxList::Entry& entry = list.At(index);
        const Case& c = cases[index];
        EXPECT_EQ(entry.id, c.id) << index;
        EXPECT_STREQ(entry.file, c.file) << index;
        EXPECT_EQ(entry.loop, c.loop) << index;
        EXPECT_EQ(entry.active, c.active) << index;
        EXPECT_EQ(entry.hasDir, c.hasDir) << index;
        EXPECT_FLOAT_EQ(entry.dir[1], c.yaw) << index;
    }
}

}  // namespace
