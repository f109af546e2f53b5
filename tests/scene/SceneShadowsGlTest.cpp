/*
 * Renders a cube, a floor and a grey panorama in a GL window, reads the picture back and judges
 * shadows and a movie face by the colour at chosen scene points. The panorama is built once for
 * the suite with the command-line tool; each test then gets its own window and scene files. A test
 * loads a scene, calls DrawFrame, and only then asks At for colours, since At reads the picture
 * that DrawFrame stored. Shadow settings are put in place before the scene is loaded.
 */
#include "graphics/Camera.h"
#include "graphics/RenderDevice.h"
#include "platform/Bitmap.h"
#include "scene/MovieEffect.h"
#include "tests/graphics/model/ModelFixtures.h"
#include "tests/graphics/model/SquareFixtures.h"
#include "tests/graphics/pano/PanoramaFixtures.h"
#include "tests/movie/MovieFixtures.h"
#include "tests/scene/WalkFixture.h"
#include "tests/support/GlTestWindow.h"
#include "tests/support/HangGuard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

using namespace model_test;

// Signed ints rather than bytes, so differences between channels can be negative without wrapping.
struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
};

// Takes the part by value, because it is finished and then moved into the mesh; the caller's copy
// stays as it was.
std::string MeshOf(SubMesh subMesh, const char* material)
{
    Mesh mesh;
    SetMaterialNames(mesh, {material});
    FinishSubMesh(subMesh);
    mesh.SubMeshes().push_back(std::move(subMesh));
    return MeshBytes(mesh);
}

// The floor at y = -1.2 from z = 0 to 16 (stored half turned, as scene geometry is).
std::string FloorMeshBytes()
{
    SubMesh floor;
    // The second and third vectors are half edges, and their cross product gives the facing:
    // (0,0,8) x (8,0,0) points along +y, so swapping them would turn the floor face down. The half
    // turn takes z = -16..0 to 0..16.
    AddSquare(floor, {0.0f, -1.2f, -8.0f}, {0.0f, 0.0f, 8.0f}, {8.0f, 0.0f, 0.0f});
    return MeshOf(floor, "Floor");
}

// A closed cube of side 2 about its origin, faces wound outward.
std::string CubeMeshBytes()
{
    SubMesh body;
    AddCube(body);
    return MeshOf(body, "Paint");
}

// The hall's panorama in a plain light grey, a floor under the view and a cube standing on it
// six units ahead, drawn on the renderer; pictures go to artifacts/scene_shadows/.
class SceneShadowsGlTest : public WalkTest {
protected:
    // Runs once before the first test. The tool receives the output path followed by six quoted
    // face paths; all six pictures are the same grey, so any change of colour on screen comes from
    // the scene.
    static void SetUpTestSuite()
    {
        folder = std::make_unique<TempFolder>();
        std::string faces;
        for (int face = 0; face < 6; ++face) {
            const std::filesystem::path path = folder->Path() / ("grey" + std::to_string(face) + ".bmp");
            pano_test::Picture(pano_test::kFaceSide, pano_test::kFaceSide, {200, 200, 200}).Save(path);
            faces += ' ';
            faces += pano_test::Quoted(path);
        }
        const pano_test::ToolResult written =
            pano_test::RunTool(*folder, "pantool", pano_test::Quoted(folder->Path() / "grey.kpn") + faces);
        ASSERT_EQ(written.status, 0) << written.err;
    }

    static void TearDownTestSuite() { folder.reset(); }

    void SetUp() override
    {
        // A fatal failure inside Open only returns from Open; the wrapper also stops this method
        // before it uses the device.
        ASSERT_NO_FATAL_FAILURE(screen.Open(true));
        // The white material the game sets once it has started: lights and ambient show on it.
        MaterialColors white;
        white.diffuse = ColorValue{1.0f, 1.0f, 1.0f, 1.0f};
        white.ambient = ColorValue{1.0f, 1.0f, 1.0f, 1.0f};
        screen.Device()->SetMaterial(&white);
        settings.dynamicShadow = 1;
        settings.shadowDetail = 256;
        WriteNode("grey.kpn", ReadFileBytes(folder->Path() / "grey.kpn"));
        // Makes the hall a panorama node showing the grey picture built for the suite.
        WriteNode("hall.xml", "<node type=\"pano\"><panorama file=\"grey.kpn\"/></node>");
        WriteNode("floor.kms", FloorMeshBytes());
        data.Write("level_00/Models/cube.kms", CubeMeshBytes());
        data.Write("level_00/Models/cube.kmd", "<model><animations><anim name='Still' kms='cube.kms'/></animations>"
                                               "</model>");
    }

    // The scene goes first, while the device it was drawn on still exists.
    void TearDown() override
    {
        scene.reset();
        screen.Close();
    }

    // Only the light varies. The cube has side 2 and its centre at y = -0.2, so its underside lies
    // at -1.2, exactly on the floor, and it spans z = 5 to 7.
    void LoadShadowScene(const std::string& light)
    {
        LoadWalkScene("<model file='floor.kms'/><shadow color='60,60,60'/><lights ambient='0.4,0.4,0.4'>" + light +
                      "</lights><objects><object name='cube' file='cube.kmd' pos='0,-0.2,6' vis='true' "
                      "shadow='true'/></objects>");
    }

    // Call it through ASSERT_NO_FATAL_FAILURE, as its own ASSERT cannot stop the calling test.
    // Colour and depth are both cleared, so nothing of an earlier frame can hide or tint this one.
    void DrawFrame(const std::string& artifact)
    {
        clock.Advance(0.01);
        RenderDevice& device = *screen.Device();
        device.BeginScene();
        device.Clear(0.0f, 0.0f, 0.0f);
        device.ClearDepth(1.0f);
        device.SetViewport(gl_test::kScreen);
        scene->Frame();
        device.EndScene();
        ASSERT_TRUE(gl_test::ReadFrame(device, frame, "scene_shadows", artifact));
    }

    // The colour on screen where the hall's camera sees the point.
    Rgb At(const Vec3& point) const
    {
        Camera& camera = *scene->CurrentNode()->GetCamera();
        const Vec4 clip = (camera.View() * camera.Projection()).Transform(point);
        // Dividing by w gives -1..1 across the view, mapped to 0..width, so 0 lands in the middle
        // column. The row is flipped because row 0 is the top. The point must lie inside the view,
        // or the pixel address falls outside the picture.
        const int x = static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * static_cast<float>(frame.Width()));
        const int y = static_cast<int>((0.5f - clip.y / clip.w * 0.5f) * static_cast<float>(frame.Height()));
        const u8* const pixel = frame.Pixels() + y * frame.Pitch() + x * (frame.Bpp() / 8);
        // Pixels are stored blue first, hence the reversed indices.
        return {pixel[2], pixel[1], pixel[0]};
    }

    inline static std::unique_ptr<TempFolder> folder;
    gl_test::GlTestWindow screen;
    Bitmap frame;
};

TEST_F(SceneShadowsGlTest, APointLightStraightAboveShadowsTheFloorAroundTheCube)
{
    LoadShadowScene("<point color='1,1,1' pos='0,3,6' shadow='true'/>");
    ASSERT_NO_FATAL_FAILURE(DrawFrame("point_above.bmp"));
    const Rgb open = At({3.2f, -1.2f, 6.0f});
    // The light is 2.2 above the cube's top and 4.2 above the floor, so the cube's half width of 1
    // spreads to 4.2 / 2.2, about 1.9, on the floor. x = 1.5 is therefore in shadow and x = 3.2
    // outside it.
    const Rgb shadowed = At({1.5f, -1.2f, 6.0f});
    EXPECT_GT(open.r, 180) << "the panorama's grey beyond the shadow";
    // Grey 200 times 60/255 is about 47, well under the limit.
    EXPECT_LT(shadowed.r, 90) << "multiplied by the shadow colour";
    EXPECT_NEAR(shadowed.r, shadowed.b, 8);
    const Rgb front = At({0.0f, -0.2f, 5.0f});
    // 0.4 of 255 is 102, the brightness of a white material in ambient light alone.
    EXPECT_NEAR(front.r, 102, 12) << "the cube's front, turned from the light, in the ambient 0.4";
}

TEST_F(SceneShadowsGlTest, ASlantedPointLightThrowsTheShadowAwayFromIt)
{
    LoadShadowScene("<point color='1,1,1' pos='-5,4,4' shadow='true'/>");
    ASSERT_NO_FATAL_FAILURE(DrawFrame("point_slanted.bmp"));
    // The line from the light to this point enters the cube's top near (-0.7, 0.8, 6.2), so the
    // light is blocked.
    EXPECT_LT(At({2.0f, -1.2f, 7.5f}).r, 90) << "behind the cube, away from the light";
    // Between the light at x = -5 and this point at x = -2 the line never reaches the cube, whose
    // side is at x = -1.
    EXPECT_GT(At({-2.0f, -1.2f, 5.0f}).r, 180) << "the lit side";
    EXPECT_GT(At({0.7f, -0.9f, 5.0f}).r, 20) << "the cube's front hides the floor's shadow behind it";
}

TEST_F(SceneShadowsGlTest, WithDynamicShadowOffTheFloorStaysLit)
{
    // Overrides the value from SetUp before the scene loads. The light and the floor point are
    // those of the first test, where the same point is dark.
    settings.dynamicShadow = 0;
    LoadShadowScene("<point color='1,1,1' pos='0,3,6' shadow='true'/>");
    ASSERT_NO_FATAL_FAILURE(DrawFrame("off.bmp"));
    EXPECT_GT(At({1.5f, -1.2f, 6.0f}).r, 180);
}

TEST_F(SceneShadowsGlTest, AMovieFacePlaysOnThePanorama)
{
    const std::filesystem::path movie = movie_test::FixturePath("halves.kmv");
    ASSERT_TRUE(std::filesystem::exists(movie)) << movie;
    WriteNode("film.kmv", ReadFileBytes(movie));
    // The second movie has a larger area but no file, so the panorama must still show beside the
    // film.
    LoadWalkScene("<particles><movie name='film' side='N' min='184,184' max='584,584' file='film.kmv'/>"
                  "<movie name='frame' side='N' min='134,134' max='634,634'/></particles>");
    const auto& face = dynamic_cast<const MovieEffect&>(*scene->FindEffect("film")->effect);
    ASSERT_NO_FATAL_FAILURE(DrawFrame("movie_start.bmp"));
    // The movie's decode thread hands its first frame over in real time, late on a loaded machine.
    for (const HangGuard guard; !guard.Expired() && face.Frame() == nullptr;) {
        // Only real time passes here; the scene clock is not advanced while the decode thread
        // works.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        scene->Frame();
    }
    // Tells a guard that ran out from a frame that arrived, since the loop ends on either.
    ASSERT_NE(face.Frame(), nullptr) << "the movie's first frame arrives";
    ASSERT_NO_FATAL_FAILURE(DrawFrame("movie_face.bmp"));
    const Rgb top = At({0.0f, 1.5f, 4.95f});
    const Rgb bottom = At({0.0f, -1.5f, 4.95f});
    EXPECT_GT(top.r, 150) << "the movie's red upper half";
    EXPECT_LT(top.b, 100);
    EXPECT_GT(bottom.b, 150) << "the movie's blue lower half";
    EXPECT_LT(bottom.r, 100);
    const Rgb around = At({2.9f, 0.0f, 4.95f});
    EXPECT_GT(around.g, 180) << "the panorama's grey around it";
}

}  // namespace
