/*
 * Tests Picture, which shows a still or an animation from a file, against a recording device and a
 * clock moved by hand. Load reads the file without making a texture; Restore, Attach and Draw then
 * bring it to the screen through a sprite, and Invalidate releases the texture again. The number
 * of texture uploads shows whether a frame was decoded anew.
 */
#include "gui/Picture.h"
#include "graphics/Sprite.h"
#include "tests/gui/GuiEnvironment.h"
#include "tests/gui/GuiTestFiles.h"
#include "tests/support/FakeClock.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace gui_test;

class PictureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        environment.Write("pics\\still.kim", KimBytes(16, 8, 0xFF0000));
        environment.Write("pics\\kim", KimBytes(4, 4, 0xFF0000));
        // This file and im below hold the same good bytes as still.kim, so when they are refused
        // the name is the reason.
        environment.Write("pics\\still.jpg", KimBytes(16, 8, 0xFF0000));
        environment.Write("pics\\im", KimBytes(16, 8, 0xFF0000));
        environment.Write("pics\\run.kan", KanBytes(8, 8, 10, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}));
    }

    // Released textures stay in the device's list, so their uploads go on counting and the sum
    // does not drop.
    i32 Uploads() const
    {
        i32 uploads = 0;
        for (const auto& texture : environment.device.Textures()) {
            uploads += texture->uploads;
        }
        return uploads;
    }

    GuiEnvironment environment;
    FakeClock clock;
};

TEST_F(PictureTest, TheLastThreeCharactersOfTheNameChooseTheKind)
{
    struct Case {
        const char* name;
        bool loaded;
        bool animation;
    };
    // kim is its own last three letters and needs no dot; im is one letter short. none.kim has a
    // good ending but no file.
    const Case cases[] = {
        {"still.kim", true, false}, {"STILL.KIM", true, false}, {"run.KaN", true, true}, {"kim", true, false},
        {"still.jpg", false, false}, {"im", false, false},      {"none.kim", false, false}, {"", false, false},
    };
    for (const Case& c : cases) {
        Picture picture;
        EXPECT_EQ(picture.Load(c.name, "pics\\"), c.loaded) << c.name;
        EXPECT_EQ(picture.IsLoaded(), c.loaded) << c.name;
        if (c.loaded) {
            EXPECT_EQ(picture.IsAnimation(), c.animation) << c.name;
        }
    }
    Picture tooLong;
    EXPECT_FALSE(tooLong.Load((std::string(300, 'a') + ".kim").c_str(), "pics\\"));
}

TEST_F(PictureTest, ANameLeavingTheDataFolderIsRefusedAndSaid)
{
    // A good picture one folder above pics: the two names that climb there with .. would find it
    // if they were followed, so a missing file cannot explain their refusal.
    environment.Write("still.kim", KimBytes(16, 8, 0xFF0000));
    for (const char* const name : {"..\\still.kim", "sub\\..\\..\\still.kim", "\\still.kim", "C:still.kim"}) {
        Picture picture;
        // The capture is ended in the same round, as a second one must not start while it runs;
        // hence EXPECT and not ASSERT between the two.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(picture.Load(name, "pics\\")) << name;
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(std::string("\"") + name + "\""), std::string::npos) << said;
        EXPECT_FALSE(picture.IsLoaded()) << name;
    }
}

TEST_F(PictureTest, AnUnloadedPictureDrawsNothing)
{
    Picture picture;
    picture.Load("still.jpg", "pics\\");
    Sprite sprite;
    picture.Restore();
    picture.Attach(5, 5, sprite);
    picture.Play(true);
    picture.Draw(sprite);
    picture.SetFrame(0);
    EXPECT_FALSE(picture.IsPlaying());
    EXPECT_TRUE(environment.device.Draws().empty());
    EXPECT_TRUE(environment.device.Textures().empty());
}

TEST_F(PictureTest, AttachPlacesTheQuadsAndHideReleasesTheTextures)
{
    Picture picture;
    ASSERT_TRUE(picture.Load("still.kim", "pics\\"));
    EXPECT_EQ(picture.Width(), 16);
    EXPECT_EQ(picture.Height(), 8);
    EXPECT_TRUE(environment.device.Textures().empty());
    picture.Restore();
    Sprite sprite;
    picture.Attach(0, 0, sprite);
    EXPECT_EQ(sprite.Vertices()[0].x, 0.0f);
    EXPECT_EQ(sprite.Vertices()[2].y, 8.0f);
    // The lower corners follow from the height of 8: 40 + 8 = 48.
    picture.Attach(30, 40, sprite);
    EXPECT_EQ(sprite.Vertices()[0].x, 30.0f);
    EXPECT_EQ(sprite.Vertices()[2].y, 48.0f);
    picture.Draw(sprite);
    ASSERT_EQ(environment.device.Draws().size(), 1u);
    picture.Invalidate();
    ASSERT_EQ(environment.device.Textures().size(), 1u);
    EXPECT_TRUE(environment.device.Textures()[0]->released);
}

TEST_F(PictureTest, AnAnimationPlayedOnceStopsOnItsLastFrame)
{
    Picture once;
    Picture looping;
    ASSERT_TRUE(once.Load("run.kan", "pics\\"));
    ASSERT_TRUE(looping.Load("run.kan", "pics\\"));
    once.Restore();
    looping.Restore();
    once.Play(false);
    looping.Play(true);
    clock.Advance(0.2);
    EXPECT_TRUE(once.IsPlaying());
    // Now 0.5 seconds after Play: the single run has ended by then, while the loop goes on.
    clock.Advance(0.3);
    EXPECT_FALSE(once.IsPlaying());
    EXPECT_TRUE(looping.IsPlaying());
    EXPECT_FALSE(Picture().IsPlaying());
}

TEST_F(PictureTest, SetFrameHoldsAFrameAndDecodesOnlyAChange)
{
    Picture picture;
    ASSERT_TRUE(picture.Load("run.kan", "pics\\"));
    picture.Restore();
    picture.Play(true);
    Sprite sprite;
    picture.Attach(0, 0, sprite);
    // Counted after Restore and Attach, so uploads made up to here stay out of the comparison.
    const i32 first = Uploads();
    picture.SetFrame(2);
    EXPECT_EQ(Uploads(), first + 1);
    picture.SetFrame(2);
    // The animation has frames 0 to 3, so 4 and -1 are ignored and frame 2 stays.
    picture.SetFrame(4);
    picture.SetFrame(-1);
    EXPECT_EQ(Uploads(), first + 1);
    EXPECT_FALSE(picture.IsPlaying());
    clock.Advance(0.15);
    environment.device.ClearDraws();
    picture.Draw(sprite);
    EXPECT_EQ(Uploads(), first + 1);
    ASSERT_EQ(environment.device.Draws().size(), 1u);
    const u32 shown = environment.device.Draws()[0].texture->PixelAt(0, 0);
    // Frame 2 is the blue one: the low byte is high and the red byte low. The bounds leave room
    // for inexact decoding.
    EXPECT_GT(shown & 0xFF, 200u);
    EXPECT_LT(shown >> 16 & 0xFF, 50u);
    picture.Play(true);
    EXPECT_TRUE(picture.IsPlaying());
}

}  // namespace
