/*
 * Draws a cube panorama, built by pantool, in a GL test window and compares the frame with the
 * face pictures it was built from. The suite writes cube.kpn once; each test opens the window,
 * reads the file, calls Draw with a pitch and a yaw, and then checks the frame. For a screen
 * pixel, SeenAt makes a ray from the camera and HitCube finds the face pixel that ray meets.
 * Colours are compared as palette indices, not as exact values. Draw must run before the checks,
 * since they use both its frame and the camera it turned.
 */
#include "graphics/Panorama.h"
#include "graphics/RenderDevice.h"
#include "graphics/ViewCameras.h"
#include "platform/Bitmap.h"
#include "platform/MemoryFile.h"

#include "tests/graphics/pano/PanoramaFixtures.h"
#include "tests/support/GlTestWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

using namespace pano_test;

// The faces lie 4.95 units from the centre and are 9.9 units wide over 768 pixels, so one pixel is
// about 0.0129 units.
constexpr float kHalf = 4.95f;
constexpr float kPixel = 9.9f / 768.0f;
constexpr float kDegree = std::numbers::pi_v<float> / 180.0f;
// Samples this close to a colour edge of a face picture, or to a cube edge, are not judged.
constexpr int kMargin = 6;

// px and py count from the top left of the face and keep their fraction; ExpectedNear cuts it off.
struct CubeHit {
    int face = 0;
    float px = 0.0f;
    float py = 0.0f;
};

// The face and face pixel a direction from the centre meets, by the table of faces.
CubeHit HitCube(const Vec3& d)
{
    const float ax = std::fabs(d.x);
    const float ay = std::fabs(d.y);
    const float az = std::fabs(d.z);
    float x = 0.0f;
    float y = 0.0f;
    int face = 0;
    // The largest component picks the face, and a tie goes to z, then to x. Scaling by kHalf over
    // that component puts the point on the face's plane. For d = (1, 0, -0.5) the point is (4.95,
    // 0, -2.475), so face 3 gets x = 2.475 and px = 7.425 / 0.012890625 = 576.
    if (az >= ax && az >= ay) {
        const Vec3 p = d * (kHalf / az);
        face = d.z > 0.0f ? 0 : 2;
        x = d.z > 0.0f ? p.x : -p.x;
        y = p.y;
    } else if (ax >= ay) {
        const Vec3 p = d * (kHalf / ax);
        face = d.x > 0.0f ? 3 : 1;
        x = d.x > 0.0f ? -p.z : p.z;
        y = p.y;
    } else {
        const Vec3 p = d * (kHalf / ay);
        face = d.y > 0.0f ? 4 : 5;
        x = p.x;
        y = d.y > 0.0f ? -p.z : p.z;
    }
    // x grows to the right as px does, but y grows upwards while py grows downwards, hence the two
    // different subtractions.
    return {face, (x + kHalf) / kPixel, (kHalf - y) / kPixel};
}

// A rectangle in face pixels that hides the face picture below it. The default face -1 matches no
// face, so a default overlay covers nothing.
struct Overlay {
    int face = -1;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    Rgb colour;
};

// Indices into the palette: 0 to 5 full face colours, 6 to 11 half, 12 the letters, 13 an overlay.
std::vector<Rgb> Palette(const Overlay& overlay)
{
    std::vector<Rgb> palette;
    for (const FaceStyle& style : kFaceStyles) {
        palette.push_back(style.colour);
    }
    for (const FaceStyle& style : kFaceStyles) {
        palette.push_back(Dimmed(style.colour));
    }
    palette.push_back({});
    palette.push_back(overlay.colour);
    return palette;
}

// Picks the entry with the smallest squared distance. The comparison is strict, so of two equal
// entries the lower index wins: with a default overlay, entries 12 and 13 are the same colour and
// the answer is 12.
int Nearest(const std::vector<Rgb>& palette, const Rgb& colour)
{
    int best = 0;
    int bestDistance = 1 << 30;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const int dr = palette[i].r - colour.r;
        const int dg = palette[i].g - colour.g;
        const int db = palette[i].b - colour.b;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(i);
        }
    }
    return best;
}

// What the face pictures show at a face pixel, as a palette index.
int ExpectedAt(const int face, const int px, const int py, const Overlay& overlay, const std::vector<Picture>& faces)
{
    // The rectangle includes its left and top edges but not its right and bottom ones: left 100
    // with width 384 covers px 100 to 483.
    if (face == overlay.face && px >= overlay.left && px < overlay.left + overlay.width && py >= overlay.top &&
        py < overlay.top + overlay.height) {
        return 13;
    }
    // Picture pixels are three bytes, blue first, with rows from the top; the braces below put
    // them back in red, green, blue order.
    const u8* const pixel = faces[static_cast<std::size_t>(face)].pixels.data() + (py * kFaceSide + px) * 3;
    return Nearest(Palette(overlay), {pixel[2], pixel[1], pixel[0]});
}

// The palette index the face shows around the pixel, or -1 when it changes within the margin.
int ExpectedNear(const CubeHit& hit, const Overlay& overlay, const std::vector<Picture>& faces)
{
    const int px = static_cast<int>(hit.px);
    const int py = static_cast<int>(hit.py);
    // This check also keeps the probes below inside the picture, since they reach kMargin pixels
    // to either side and ExpectedAt does no bounds check of its own.
    if (px < kMargin || py < kMargin || px >= kFaceSide - kMargin || py >= kFaceSide - kMargin) {
        return -1;
    }
    const int centre = ExpectedAt(hit.face, px, py, overlay, faces);
    // Nine points stand for the whole neighbourhood. With an overlay from px 100, px 103 is
    // skipped because its left probe at 97 falls outside the overlay, while px 106 still probes
    // 100 and is judged.
    for (const int dy : {-kMargin, 0, kMargin}) {
        for (const int dx : {-kMargin, 0, kMargin}) {
            if (ExpectedAt(hit.face, px + dx, py + dy, overlay, faces) != centre) {
                return -1;
            }
        }
    }
    return centre;
}

class PanoramaGlTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder = std::make_unique<TempFolder>();
        const std::string faces = WriteFacePictures(*folder);
        Picture(384, 256, {250, 250, 250}).Save(folder->Path() / "lamp.bmp");
        // The lamp goes on face 0 with its top left at pixel (100, 200).
        // AShownOverlayCoversItsRectangleOfTheFront repeats these numbers and the picture's size
        // and colour, so the two must change together.
        const ToolResult written =
            RunTool(*folder, "pantool",
                    Quoted(folder->Path() / "cube.kpn") + faces + " --layer lamp 0 100 200 " +
                        Quoted(folder->Path() / "lamp.bmp"));
        ASSERT_EQ(written.status, 0) << written.err;
    }

    static void TearDownTestSuite() { folder.reset(); }

    void SetUp() override
    {
        // The window comes first because reading the panorama already creates textures for the
        // base layer. The macro is needed since a fatal failure inside Open would otherwise end
        // only Open, not this function.
        ASSERT_NO_FATAL_FAILURE(screen.Open());
        MemoryFile file;
        ASSERT_TRUE(file.Open((folder->Path() / "cube.kpn").c_str()));
        ASSERT_TRUE(panorama.Read(file));
        cameras.SetPerspective(62.0f * kDegree, 0.5f, 20000.0f, gl_test::kScreen);
        // Pushed in face order, because ExpectedAt uses the face number as the index.
        for (int face = 0; face < 6; ++face) {
            faces.push_back(FacePicture(face));
        }
    }

    void TearDown() override
    {
        // Cleared while the window is still open, in the reverse order of SetUp.
        panorama.Clear();
        screen.Close();
    }

    // Draws the panorama as the panorama node does and reads the frame back.
    void Draw(const float pitch, const float yaw, const std::string& artifact)
    {
        Matrix4 turnX;
        turnX.SetRotationXYZ(Vec3(pitch, 0.0f, 0.0f));
        Matrix4 turnY;
        turnY.SetRotationXYZ(Vec3(0.0f, yaw, 0.0f));
        Camera& camera = cameras.panorama;
        // The pitch is applied in the camera's own frame and the yaw after it about the vertical
        // axis, so a pitched view keeps its horizon level at each yaw.
        camera.SetWorld(turnX * turnY);
        // Render leaves out faces outside the camera's frustum, so the frustum has to follow the
        // new turn before drawing.
        camera.RefreshFrustum();

        RenderDevice& device = *screen.Device();
        device.BeginScene();
        device.Clear(0.0f, 0.0f, 0.0f);
        device.SetState(RenderState::CullMode, static_cast<u32>(CullMode::None));
        // An overlay lies in the same plane as its base face, so depth cannot separate them. With
        // depth off, the drawing order alone puts the overlay on top.
        device.SetState(RenderState::ZWriteEnable, 0);
        device.SetState(RenderState::ZEnable, 0);
        device.SetState(RenderState::Lighting, 0);
        const Matrix4 identity;
        // Kept in a named variable because SetTransform is given its address.
        const Matrix4 view = camera.View();
        device.SetTransform(TransformKind::Projection, &camera.Projection());
        device.SetTransform(TransformKind::World, &identity);
        device.SetTransform(TransformKind::View, &view);
        panorama.Render(cameras);
        device.EndScene();

        ASSERT_TRUE(gl_test::ReadFrame(device, frame, "pano", artifact));
    }

    Rgb ScreenAt(const int x, const int y) const
    {
        // Pitch is the number of bytes from one row to the next and need not equal the width times
        // the pixel size. Blue comes first here too.
        const u8* const pixel = frame.Pixels() + y * frame.Pitch() + x * (frame.Bpp() / 8);
        return {pixel[2], pixel[1], pixel[0]};
    }

    // The face and face pixel the panorama camera shows at the centre of a screen pixel.
    CubeHit SeenAt(const int x, const int y) const
    {
        const Camera& camera = cameras.panorama;
        const Matrix4& projection = camera.Projection();
        // The 0.5 aims at the middle of the pixel on the 800 x 600 screen. Column 4 gives 4.5 /
        // 400 - 1 = -0.98875, and row 4 gives 1 - 4.5 / 300 = 0.985, as y points up after
        // projection.
        const float ndcX = (static_cast<float>(x) + 0.5f) / 400.0f - 1.0f;
        const float ndcY = 1.0f - (static_cast<float>(y) + 0.5f) / 300.0f;
        // Undoes the projection at depth 1: a point there lands at x * m[0] / m[11], so x is ndcX
        // * m[11] / m[0], and y likewise with m[5].
        const Vec3 local(ndcX * projection.m[11] / projection.m[0], ndcY * projection.m[11] / projection.m[5], 1.0f);
        return HitCube(camera.World().TransformNormal(local));
    }

    // Every judged sample of a grid over the screen shows the colour its face picture has there.
    void ExpectTheFacesOnScreen(const Overlay& overlay = {})
    {
        const std::vector<Rgb> palette = Palette(overlay);
        int judged = 0;
        int wrong = 0;
        // The grid has 38 rows of 50 samples, 1900 in all.
        for (int y = 4; y < 600; y += 16) {
            for (int x = 4; x < 800; x += 16) {
                const CubeHit hit = SeenAt(x, y);
                const int expected = ExpectedNear(hit, overlay, faces);
                if (expected < 0) {
                    continue;
                }
                ++judged;
                const int actual = Nearest(palette, ScreenAt(x, y));
                // The count goes up for each mismatch, but only the first five are reported one by
                // one.
                if (actual != expected && ++wrong <= 5) {
                    ADD_FAILURE() << "screen (" << x << ", " << y << ") shows palette colour " << actual
                                  << ", face " << hit.face << " pixel (" << hit.px << ", " << hit.py << ") has "
                                  << expected;
                }
            }
        }
        EXPECT_EQ(wrong, 0) << "of " << judged;
        // Guards against a pass in which nearly all samples were skipped as too close to an edge.
        EXPECT_GT(judged, 1000);
    }

    // A face's full colour quadrant is its top left: where it shows tells turns and mirrors.
    void ExpectQuadrant(const int x, const int y, const int face, const bool full) const
    {
        const Rgb colour = full ? kFaceStyles[static_cast<std::size_t>(face)].colour
                                : Dimmed(kFaceStyles[static_cast<std::size_t>(face)].colour);
        // Both colours go through the palette, so a small colour shift in decoding or drawing does
        // not fail the test.
        EXPECT_EQ(Nearest(Palette({}), ScreenAt(x, y)), Nearest(Palette({}), colour))
            << "screen (" << x << ", " << y << ")";
    }

    // Shared by the whole suite because running pantool for each test is not needed; the members
    // below it are new for each test.
    inline static std::unique_ptr<TempFolder> folder;
    gl_test::GlTestWindow screen;
    Panorama panorama;
    ViewCameras cameras;
    std::vector<Picture> faces;
    Bitmap frame;
};

TEST_F(PanoramaGlTest, YawZeroShowsTheFrontUnmirrored)
{
    Draw(0.0f, 0.0f, "yaw000.bmp");
    // These points are the middles of three screen quarters. A mirrored face would show its full
    // colour at (600, 150), and one turned upside down would show none at (200, 150).
    ExpectQuadrant(200, 150, 0, true);
    ExpectQuadrant(600, 150, 0, false);
    ExpectQuadrant(200, 450, 0, false);
    ExpectTheFacesOnScreen();
}

TEST_F(PanoramaGlTest, YawNinetyShowsTheRightFace)
{
    Draw(0.0f, 90.0f * kDegree, "yaw090.bmp");
    // The right face shows -z on its right side, which is also the camera's right after a quarter
    // turn, so the full quadrant is again at the top left.
    ExpectQuadrant(200, 150, 3, true);
    ExpectQuadrant(600, 150, 3, false);
    ExpectTheFacesOnScreen();
}

TEST_F(PanoramaGlTest, YawOneEightyShowsTheBackFace)
{
    Draw(0.0f, 180.0f * kDegree, "yaw180.bmp");
    ExpectQuadrant(200, 150, 2, true);
    ExpectQuadrant(600, 150, 2, false);
    ExpectTheFacesOnScreen();
}

TEST_F(PanoramaGlTest, YawTwoSeventyShowsTheLeftFace)
{
    Draw(0.0f, 270.0f * kDegree, "yaw270.bmp");
    ExpectQuadrant(200, 150, 1, true);
    ExpectQuadrant(600, 150, 1, false);
    ExpectTheFacesOnScreen();
}

// Looking down, the bottom face joins the front face along its top edge.
TEST_F(PanoramaGlTest, PitchFortyShowsTheBottomBelowTheFront)
{
    Draw(40.0f * kDegree, 0.0f, "pitch040.bmp");
    // On face 5 the picture's y is the world's z, so its top row touches the front. Row 560 falls
    // in the upper half of that face, where the left quadrant has the full colour.
    ExpectQuadrant(200, 560, 5, true);
    ExpectQuadrant(600, 560, 5, false);
    ExpectTheFacesOnScreen();
}

TEST_F(PanoramaGlTest, PitchMinusFortyShowsTheTopAboveTheFront)
{
    Draw(-40.0f * kDegree, 0.0f, "pitch-040.bmp");
    // Face 4 has y = -z, so its bottom edge meets the front and the part near it shows only dimmed
    // quadrants. The grid comparison does the whole check here.
    ExpectTheFacesOnScreen();
}

TEST_F(PanoramaGlTest, AShownOverlayCoversItsRectangleOfTheFront)
{
    // The first showing decodes the overlay's picture, so it must come before Draw.
    panorama.SetLayerVisible(panorama.FindLayer("lamp"), true);
    Draw(0.0f, 0.0f, "yaw000-lamp.bmp");
    ExpectTheFacesOnScreen({0, 100, 200, 384, 256, {250, 250, 250}});
}

}  // namespace
