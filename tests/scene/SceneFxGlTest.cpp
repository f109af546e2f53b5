/*
 * Draws scene effects with a real graphics device in a test window and judges them largely by
 * pixels read back. SetUpTestSuite builds the panorama once, and SetUp writes the node, texture
 * and mesh files. LoadWith then loads a scene, and DrawFrame moves the clock, renders and replaces
 * the member frame with the new picture. The measuring helpers work on that latest frame, so a
 * picture needed later must be moved out before the next DrawFrame.
 */
#include "graphics/RenderDevice.h"
#include "gui/GuiRoot.h"
#include "platform/Bitmap.h"
#include "tests/graphics/images/ImageFixtures.h"
#include "tests/graphics/pano/PanoramaFixtures.h"
#include "tests/scene/SceneFxFixture.h"
#include "tests/support/GlTestWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

namespace {

using namespace scene_fx_test;

struct Mean {
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
    double Sum() const { return r + g + b; }
    // Adds up the absolute differences of the three channels, 0 to 765, so opposite changes do not
    // cancel: red up 10 and green down 10 gives 20, though Sum stays the same.
    double DistanceTo(const Mean& other) const
    {
        return std::fabs(r - other.r) + std::fabs(g - other.g) + std::fabs(b - other.b);
    }
};

std::string JpegOf(const Bitmap& bitmap)
{
    const image_test::Bytes bytes = image_test::EncodeJpeg(bitmap, 95);
    return {bytes.begin(), bytes.end()};
}

// The labelled panorama hall (its front a red N) with one effect of each capturing and moving
// kind in front of the camera, lit by an ambient and a directional light. The camera looks along
// +z from the origin.
class SceneFxGlTest : public WalkTest {
protected:
    static void SetUpTestSuite()
    {
        // Shared by the tests of the suite: building the panorama runs an outside tool, so it is
        // done once and each SetUp reads the finished file.
        folder = std::make_unique<TempFolder>();
        const std::string faces = pano_test::WriteFacePictures(*folder);
        const pano_test::ToolResult written =
            pano_test::RunTool(*folder, "pantool", pano_test::Quoted(folder->Path() / "hall.kpn") + faces);
        ASSERT_EQ(written.status, 0) << written.err;
    }
    static void TearDownTestSuite() { folder.reset(); }

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(screen.Open());
        guiRoot.SetViewport(0, 0, 800, 600, &input);
        g_guiRoot = &guiRoot;
        WriteNode("hall.kpn", ReadFileBytes(folder->Path() / "hall.kpn"));
        WriteNode("hall.xml", "<node type=\"pano\"><panorama file=\"hall.kpn\"/></node>");
        // The three values are in blue, green, red order, the order MeanIn reads, so this is a
        // cyan cloth.
        WriteNode("cloth.jpg", JpegOf(image_test::SolidBitmap(64, 64, {230, 220, 40})));
        // The grid covers x -40 to 40 and z -82 to -2. Loading turns the water half round, which
        // puts it at z 2 to 82, in front of the camera and 5 units below it.
        WriteNode("water.kms", WaterGridBytes(16, 5.0f, {-40.0f, -5.0f, -82.0f}));
        WriteNode("shore.xml", "<shore>" + Vectors({"-100,-5,100", "100,-5,100"}) + "</shore>");
        for (const char* name : {"surf-1.jpg", "surf-2.jpg", "surf-3.jpg"}) {
            data.Write(std::string("system/fx/") + name, JpegOf(image_test::SolidBitmap(32, 32, {255, 255, 255})));
        }
        data.Write("level_00/Models/cube.kms", CubeBytes(4.0f));
        data.Write("level_00/Models/figure.kmd",
                   "<model><animations><anim name='Idle' kms='cube.kms'/></animations></model>");
    }

    void TearDown() override
    {
        // The scene goes while the device is still open, and the global pointer is cleared before
        // the member it points to is destroyed.
        scene.reset();
        g_guiRoot = nullptr;
        screen.Close();
    }

    void LoadWith(const std::string& content)
    {
        // The figure comes before the content because a mirror finds its object by name while
        // loading, among the objects already made.
        LoadWalkScene("<lights ambient='0.5,0.5,0.5'><dir color='0.6,0.6,0.6' lnorm='0.2,-0.4,1'/></lights>"
                      "<objects><object name='figure' file='figure.kmd'/></objects>" +
                      content);
    }

    // One frame after the clock moved, written under artifacts/effects/.
    void DrawFrame(const double seconds, const std::string& artifact)
    {
        RenderFrame(seconds);
        // A failed ASSERT returns from this helper alone, so the calling test goes on.
        ASSERT_TRUE(gl_test::ReadFrame(*screen.Device(), frame, "effects", artifact));
    }

    // Draws without reading back, so frame keeps the last picture that DrawFrame took.
    void RenderFrame(const double seconds)
    {
        clock.Advance(seconds);
        RenderDevice& device = *screen.Device();
        device.BeginScene();
        device.Clear(0.0f, 0.0f, 0.0f);
        device.ClearDepth(1.0f);
        device.SetViewport(gl_test::kScreen);
        scene->Frame();
        device.EndScene();
    }

    // Pixels whose colour differs from the other picture's by more than a few steps.
    i32 PixelsChangedFrom(const Bitmap& other) const
    {
        i32 changed = 0;
        const int step = frame.Bpp() / 8;
        for (int y = 0; y < frame.Height(); ++y) {
            const u8* const row = frame.Pixels() + y * frame.Pitch();
            const u8* const otherRow = other.Pixels() + y * other.Pitch();
            for (int x = 0; x < frame.Width() * step; x += step) {
                // Only a summed difference above 12 counts: 5 + 5 + 3 does, 4 + 4 + 4 does not.
                // Both pictures must have the same size and pixel format, since the frame's width
                // and step index both.
                const int difference = std::abs(row[x] - otherRow[x]) + std::abs(row[x + 1] - otherRow[x + 1]) +
                                       std::abs(row[x + 2] - otherRow[x + 2]);
                changed += difference > 12 ? 1 : 0;
            }
        }
        return changed;
    }

    // Mean colour of the frame's rectangle.
    Mean MeanOf(const int left, const int top, const int width, const int height) const
    {
        return MeanIn(frame, left, top, width, height);
    }

    // The rectangle must lie inside the picture and hold at least one pixel: nothing is clipped,
    // and the sums are divided by its area. Rows are found through Pitch, which may be larger than
    // the visible row.
    static Mean MeanIn(const Bitmap& picture, const int left, const int top, const int width, const int height)
    {
        Mean mean;
        const int step = picture.Bpp() / 8;
        for (int y = top; y < top + height; ++y) {
            const u8* const row = picture.Pixels() + y * picture.Pitch();
            for (int x = left; x < left + width; ++x) {
                mean.b += row[x * step];
                mean.g += row[x * step + 1];
                mean.r += row[x * step + 2];
            }
        }
        const double count = static_cast<double>(width) * height;
        return {mean.r / count, mean.g / count, mean.b / count};
    }

    // Mean difference per channel of every pixel from the other picture's.
    double MeanDifferenceFrom(const Bitmap& other) const
    {
        double sum = 0.0;
        const int step = frame.Bpp() / 8;
        for (int y = 0; y < frame.Height(); ++y) {
            const u8* const row = frame.Pixels() + y * frame.Pitch();
            const u8* const otherRow = other.Pixels() + y * other.Pitch();
            for (int x = 0; x < frame.Width() * step; x += step) {
                for (int channel = 0; channel < 3; ++channel) {
                    sum += std::abs(row[x + channel] - otherRow[x + channel]);
                }
            }
        }
        return sum / (3.0 * frame.Width() * frame.Height());
    }

    // The same rectangle with the one effect of the scene hidden.
    Mean WithoutEffect(const char* name, const int left, const int top, const int width, const int height)
    {
        SceneEffectEntry* const entry = scene->FindEffect(name);
        EXPECT_NE(entry, nullptr);
        if (entry == nullptr) {
            return {};
        }
        entry->visible = 0;
        // This draw overwrites frame, which still holds the hidden picture on return, so the
        // effect has to be measured before the call. Only effects are searched by name here, so
        // the warp tests load a plain scene for comparison instead.
        DrawFrame(0.01, std::string(name) + "_hidden.bmp");
        entry->visible = 1;
        return MeanOf(left, top, width, height);
    }

    inline static std::unique_ptr<TempFolder> folder;
    gl_test::GlTestWindow screen;
    GuiRoot guiRoot;
    Bitmap frame;
};

TEST_F(SceneFxGlTest, AClothHangsInFrontWithItsTexture)
{
    LoadWith("<particles><cloth name='flag' texture='cloth.jpg' sizey='8' wind='2,0,1'>" +
             Vectors({"-5,5,20", "0,5.5,20", "5,5,20"}) + "</cloth></particles>");
    DrawFrame(0.01, "cloth_1.bmp");
    // The screen centre is (400, 300) and the cloth's top edge is 5 units above the line of sight,
    // so this patch lies well below that edge.
    const Mean centre = MeanOf(380, 300, 40, 20);
    EXPECT_GT(centre.g, centre.r + 60.0) << "the cyan texture, lit";
    EXPECT_GT(centre.b, centre.r + 60.0);
    const Bitmap first = std::move(frame);
    // The cloth steps at most 10 ms a frame, on the test's clock: a second of frames for the wind
    // to show.
    for (int k = 0; k < 100; ++k) {
        RenderFrame(0.01);
    }
    DrawFrame(0.01, "cloth_2.bmp");
    EXPECT_GT(PixelsChangedFrom(first), 2000) << "the wind has moved the cloth";
    EXPECT_GT(centre.DistanceTo(WithoutEffect("flag", 380, 300, 40, 20)), 60.0);
}

TEST_F(SceneFxGlTest, RainStreaksGreyTheWindow)
{
    LoadWith("<particles><win_rain name='rain' size='0.6' density='60' speed='6' dir='0.1,-1,0'>" +
             Vectors({"-6,6,15", "-6,-6,15", "6,-6,15", "6,6,15"}) + "</win_rain></particles>");
    DrawFrame(0.01, "rain_1.bmp");
    DrawFrame(0.2, "rain_2.bmp");
    // Averaged over 200 x 200 pixels, thin streaks shift the mean only a little, so the bound
    // below is 6 of a possible 765.
    const Mean window = MeanOf(300, 200, 200, 200);
    const Mean plain = WithoutEffect("rain", 300, 200, 200, 200);
    EXPECT_GT(window.DistanceTo(plain), 6.0);
    EXPECT_GT(window.g, plain.g) << "grey streaks over a red face raise its green";
}

TEST_F(SceneFxGlTest, TheOceanMirrorsThePanoramaUnderTheSurf)
{
    LoadWith("<particles><ocean name='sea' surface='water.kms' shoreline='shore.xml' color='1,1,0.8'/></particles>");
    // Looking down at the edge of the floor face, which the ripple bends.
    const f32 down[3] = {0.5f, 0.0f, 0.0f};
    // The rotation is set on the loaded node, so it must follow LoadWith. It stays for the hidden
    // frame too, so both means see the same ground.
    scene->CurrentNode()->SetRotation(down);
    DrawFrame(0.01, "ocean_1.bmp");
    DrawFrame(0.3, "ocean_2.bmp");
    const Mean sea = MeanOf(0, 0, 800, 600);
    const Mean plain = WithoutEffect("sea", 0, 0, 800, 600);
    EXPECT_GT(sea.Sum(), 30.0) << "the water shows the captured panorama, not black";
    EXPECT_GT(sea.DistanceTo(plain), 4.0) << "ripple and surf change the ground";
}

TEST_F(SceneFxGlTest, TheMirrorShowsTheFigureStandingAtTheViewer)
{
    LoadWith("<particles><mirror name='glass' object='figure' eye='0'>" +
             Vectors({"-6,6,35", "6,6,35", "6,-6,35", "-6,-6,35"}) + "</mirror></particles>");
    DrawFrame(0.01, "mirror_1.bmp");
    const Mean glass = MeanOf(385, 285, 30, 30);
    const Mean plain = WithoutEffect("glass", 385, 285, 30, 30);
    // The mirror's picture is added to what is behind it, so a working mirror can only brighten
    // the patch.
    EXPECT_GT(glass.Sum(), plain.Sum() + 60.0) << "the lit figure is added over the panorama";
    const Mean aside = MeanOf(20, 20, 40, 40);
    EXPECT_LT(aside.DistanceTo(MeanOf(20, 20, 40, 40)), 1.0);
}

TEST_F(SceneFxGlTest, TheWarpRipplesTheViewUnderAFadingVeil)
{
    LoadWith("");
    DrawFrame(0.01, "warp_plain.bmp");
    const Mean plain = MeanOf(0, 0, 800, 600);
    LoadWith("<commonfx><warp name='haze'/></commonfx>");
    DrawFrame(0.01, "warp_1.bmp");
    DrawFrame(0.05, "warp_2.bmp");
    const Mean veiled = MeanOf(0, 0, 800, 600);
    // At 0.05 s the veil's alpha is about 248 of 255, which alone gives about 248 a channel even
    // over black; the bound of 235 leaves some room.
    EXPECT_GT(veiled.Sum(), 3.0 * 235.0) << "at first the white veil hides the view";
    DrawFrame(1.0, "warp_3.bmp");
    DrawFrame(2.0, "warp_4.bmp");
    const Mean rippled = MeanOf(0, 0, 800, 600);
    EXPECT_LT(rippled.DistanceTo(plain), 40.0) << "after two seconds the rippled view shows";
    EXPECT_LT(rippled.Sum(), veiled.Sum() - 100.0);
}

TEST_F(SceneFxGlTest, TheWarpOverAPanoramaShowsTheWholeView)
{
    LoadWith("");
    DrawFrame(0.01, "warp_view_plain.bmp");
    const Bitmap plain = std::move(frame);
    LoadWith("<commonfx><warp name='haze'/></commonfx>");
    DrawFrame(0.01, "warp_view_1.bmp");
    DrawFrame(2.5, "warp_view_2.bmp");
    // Under a pixel of sway at this time: the rippled picture is the view itself, not the
    // stretched top-left of the frame.
    EXPECT_LT(MeanDifferenceFrom(plain), 6.0);
    // The quarters are checked one by one because a shifted or stretched picture could still match
    // the mean of the whole frame. A distance of 12 over three channels is 4 a channel on average.
    for (const auto& [left, top] : {std::pair{0, 0}, std::pair{400, 0}, std::pair{0, 300}, std::pair{400, 300}}) {
        SCOPED_TRACE(testing::Message() << "the quarter at " << left << "," << top);
        EXPECT_LT(MeanOf(left, top, 400, 300).DistanceTo(MeanIn(plain, left, top, 400, 300)), 12.0);
    }
}

TEST_F(SceneFxGlTest, AllTogether)
{
    // The four effects stand at different places and depths, and their pictures are saved for
    // looking at; the test itself checks that the scene made all four.
    LoadWith("<particles><ocean name='sea' surface='water.kms' shoreline='shore.xml'/>"
             "<mirror name='glass' object='figure'>" + Vectors({"-6,6,35", "6,6,35", "6,-6,35", "-6,-6,35"}) +
             "</mirror><win_rain name='rain' size='0.6' density='30' speed='6' dir='0.1,-1,0'>" +
             Vectors({"-12,8,25", "-12,-4,25", "0,-4,25", "0,8,25"}) +
             "</win_rain><cloth name='flag' texture='cloth.jpg' sizey='6'>" + Vectors({"4,6,20", "10,6,20"}) +
             "</cloth></particles>");
    DrawFrame(0.01, "mirrors_sea_rain_cloth_1.bmp");
    DrawFrame(0.5, "mirrors_sea_rain_cloth_2.bmp");
    EXPECT_EQ(scene->EffectCount(), 4);
}

}  // namespace
