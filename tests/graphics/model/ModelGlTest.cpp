/*
 * Draws a skinned tube through a GL window and judges the result by the colours of a few pixels.
 * The fixture has the tool write mesh, animation and description, loads them, and sets up camera
 * and lights. Each test then advances the fake clock and calls Draw, which poses the model for
 * that time, renders it and reads the screen into `frame`, where At samples it. Draw therefore has
 * to come before At, and before taking pick geometry from the model's mesh.
 */
#include "graphics/Camera.h"
#include "graphics/Light.h"
#include "graphics/Model.h"
#include "graphics/ResourceManager.h"
#include "graphics/SceneGeometry.h"
#include "tests/graphics/images/ImageFixtures.h"
#include "tests/graphics/pano/PanoramaFixtures.h"
#include "tests/support/FakeClock.h"
#include "tests/support/GlTestWindow.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>

namespace {

// One sampled pixel. Sum serves as its brightness, and 0 means the black that Draw clears to.
struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
    int Sum() const { return r + g + b; }
};

// A tube standing on the origin (2 high, radius 0.4), skinned to bend its upper half 60 degrees
// over the first second and back, textured with a grey checker; made with meshtool.
class ModelGlTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure inside a called function returns from that function alone, so the
        // wrapper is what stops SetUp here.
        ASSERT_NO_FATAL_FAILURE(screen.Open());
        ASSERT_TRUE(CreateResourceManager(false));
        const auto tool = [this](const std::string& arguments) {
            const pano_test::ToolResult result = pano_test::RunTool(folder, "meshtool", arguments);
            EXPECT_EQ(result.status, 0) << arguments << ": " << result.err;
        };
        const std::string dir = pano_test::Quoted(folder.Path()) + "/";
        // The order matters: the animation is made against tube.kms, and the description then
        // names both files.
        tool("tube " + dir + "tube.kms --segments 24 --rings 12 --radius 0.4 --height 2 --materials Skin,Band");
        tool("anim " + dir + "bend.ksa --v11 --skinned --mesh " + dir + "tube.kms --length 2 --angle 60");
        tool("model " + dir + "tube.kmd --anim Bend tube.kms --ksa bend.ksa --material Skin --texture checker.tga"
             " --material band --color 0.9,0.9,0.2,1");
        image_test::Bytes texels;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                // Both greys are bright, so the brightness limits in the tests do not hinge on
                // which square a sampled pixel lands in.
                const u8 grey = ((x + y) % 2) != 0 ? 255 : 200;
                texels.insert(texels.end(), {grey, grey, grey});
            }
        }
        const image_test::Bytes tga = image_test::TgaFile(2, 24, 8, 8, texels);
        folder.Write("checker.tga", std::string(tga.begin(), tga.end()));
        ASSERT_TRUE(model.Load((folder.WindowsPath() + "\\tube.kmd").c_str()));
        model.LoadTextures();
        ASSERT_TRUE(model.Play("bend", true, false));
        model.GetMesh().SetLighting(1);

        // 1.0471976 is a third of pi, a 60 degree field of view.
        camera.SetPerspective(1.0471976f, 0.5f, 100.0f, gl_test::kScreen);
        Matrix4 placement;
        placement.SetLookAt(kEye, {0.0f, 1.0f, 0.0f});
        camera.SetWorld(placement);
        // The position is handed over apart from the placement, both from kEye, and the frustum is
        // refreshed once projection, placement and position are set.
        camera.SetPosition(kEye);
        camera.RefreshFrustum();

        TiXmlDocument document;
        document.Parse("<set ambient='0.1,0.1,0.1'>"
                       "<dir color='0.5,0.5,0.5' lnorm='0.3,-0.4,0.87'/>"
                       "<point color='1,0.1,0.1' pos='-2.5,1,-1.5'/>"
                       "</set>");
        lights.Load(*document.RootElement());
    }

    // The model, the lights and then the renderer go with the fixture, in that order.
    void TearDown() override { DestroyResourceManager(); }

    // Renders one frame for the clock's present time and leaves it in `frame`. It uses a fatal
    // assertion, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as well.
    void Draw(const std::string& artifact, const bool lit)
    {
        RenderDevice& device = *screen.Device();
        device.BeginScene();
        device.Clear(0.0f, 0.0f, 0.0f);
        device.ClearDepth(1.0f);
        const Matrix4 view = camera.View();
        device.SetTransform(TransformKind::Projection, &camera.Projection());
        device.SetTransform(TransformKind::View, &view);
        MaterialColors material;
        material.diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
        material.ambient = {1.0f, 1.0f, 1.0f, 1.0f};
        device.SetMaterial(&material);
        device.SetState(RenderState::AlphaBlendEnable, 0);
        if (lit) {
            lights.Apply(true);
        } else {
            lights.Apply(false);
            // 26 is 0.1 * 255 rounded, the same ambient as the light set's, so the lit and unlit
            // frames differ by the directional and point lights.
            device.SetState(RenderState::Ambient, device.MakeColor(26, 26, 26, 0));
        }
        // Update moves the vertices to the clock's time, so it has to precede Render or the frame
        // would show the previous pose.
        model.Update();
        model.Render();
        device.EndScene();
        ASSERT_TRUE(gl_test::ReadFrame(device, frame, "3d", artifact));
    }

    Rgb At(const int x, const int y) const
    {
        // Pitch steps over rows and Bpp / 8 over pixels; at 32 bits, x = 385 starts 1540 bytes
        // into its row. Blue is stored first, hence the reversed indices below. The coordinates
        // are not checked, so they must lie inside the frame.
        const u8* const pixel = frame.Pixels() + y * frame.Pitch() + x * (frame.Bpp() / 8);
        return {pixel[2], pixel[1], pixel[0]};
    }

    const Vec3 kEye{0.0f, 1.0f, -4.0f};
    // The two low points lie 15 pixels either side of column 400, one on each flank of the tube.
    static constexpr int kLowLeft[2] = {385, 390};
    static constexpr int kLowRight[2] = {415, 390};
    // Where the top of the tube stands while it is straight.
    static constexpr int kTop[2] = {400, 195};

    // C++ destroys members from the last declared to the first, so the model and the lights go
    // before the window, and the folder with the files goes last.
    TempFolder folder;
    FakeClock clock;
    gl_test::GlTestWindow screen;
    Model model;
    Camera camera;
    LightSet lights;
    Bitmap frame;
};

TEST_F(ModelGlTest, ALitSkinnedModelBendsOverTheFirstSecond)
{
    ASSERT_NO_FATAL_FAILURE(Draw("model_t0.bmp", true));
    const Rgb low = At(kLowLeft[0], kLowLeft[1]);
    EXPECT_GT(low.Sum(), 120) << "the lower tube is lit";
    EXPECT_GT(At(kTop[0], kTop[1]).Sum(), 120) << "the straight tube reaches up here";
    // Grey texture under white light adds equally to red and blue, so the difference r - b
    // isolates the red point light.
    EXPECT_GT(low.r - low.b, At(kLowRight[0], kLowRight[1]).r - At(kLowRight[0], kLowRight[1]).b)
        << "the red point light stands on the left";
    EXPECT_EQ(At(200, 300).Sum(), 0) << "background";

    clock.Advance(0.5);
    ASSERT_NO_FATAL_FAILURE(Draw("model_t0.5.bmp", true));
    EXPECT_GT(At(kLowLeft[0], kLowLeft[1]).Sum(), 120);

    // The two steps add up to 1 s, the middle of the 2 s animation, where the bend is greatest.
    clock.Advance(0.5);
    ASSERT_NO_FATAL_FAILURE(Draw("model_t1.bmp", true));
    EXPECT_GT(At(kLowLeft[0], kLowLeft[1]).Sum(), 120) << "the lower half stays";
    EXPECT_EQ(At(kTop[0], kTop[1]).Sum(), 0) << "the top has bent away";
}

TEST_F(ModelGlTest, TheLightsBrightenTheModel)
{
    ASSERT_NO_FATAL_FAILURE(Draw("model_unlit.bmp", false));
    const int dark = At(kLowLeft[0], kLowLeft[1]).Sum();
    // The clock has not moved since the unlit frame, so the same pixel shows the same spot of the
    // tube.
    ASSERT_NO_FATAL_FAILURE(Draw("model_lit.bmp", true));
    const int bright = At(kLowLeft[0], kLowLeft[1]).Sum();
    // Without this check a black unlit frame would let the comparison below pass for almost any
    // lit one.
    EXPECT_GT(dark, 0) << "the ambient colour alone shows the model dimly";
    EXPECT_GT(bright, dark * 2);
}

TEST_F(ModelGlTest, RayPicksAgreeWithWhatIsDrawn)
{
    clock.Advance(1.0);
    ASSERT_NO_FATAL_FAILURE(Draw("model_pick.bmp", true));
    SceneGeometry geometry;
    // The geometry is built from the vertices as they stand now, so Draw has to pose them first;
    // otherwise the rays would meet the straight tube.
    geometry.LoadFromMesh(model.GetMesh());
    struct Case {
        int x;
        int y;
        bool hit;
    };
    for (const Case& c : {Case{kLowLeft[0], kLowLeft[1], true}, Case{kTop[0], kTop[1], false}, Case{200, 300, false}}) {
        Vec3 origin;
        Vec3 dir;
        camera.Unproject(c.x, c.y, &origin, &dir);
        Vec3 hit;
        EXPECT_EQ(geometry.RayPick(origin, dir, &hit), c.hit) << c.x << ", " << c.y;
        EXPECT_EQ(At(c.x, c.y).Sum() > 0, c.hit) << c.x << ", " << c.y;
    }
    // A pixel on the bent top, found on the screen, is picked too.
    bool found = false;
    // Walks one row in steps of 4 pixels and stops at the first one clearly brighter than the
    // background.
    for (int x = 250; x < 560 && !found; x += 4) {
        if (At(x, 240).Sum() > 60) {
            Vec3 origin;
            Vec3 dir;
            camera.Unproject(x, 240, &origin, &dir);
            Vec3 hit;
            EXPECT_TRUE(geometry.RayPick(origin, dir, &hit)) << x;
            // The tube is 2 high and bends in its upper half, so a hit above 1 belongs to the bent
            // part.
            EXPECT_GT(hit.y, 1.0f);
            found = true;
        }
    }
    // Guards against a scan that meets no bright pixel and so checks nothing.
    EXPECT_TRUE(found);
}

}  // namespace
