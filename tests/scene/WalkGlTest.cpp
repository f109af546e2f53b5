/*
 * Walks between two panoramas in a real GL window and judges the result by the average colour of
 * the frames read back. The suite builds both panorama files once with the command-line tool, and
 * each test copies them into its own scene. The faces have distinct colours, so the channel means
 * tell which node and which side is on screen. Time moves only through the fake clock, which lets
 * a test stop at a chosen moment of the turn or cross-fade.
 */
#include "graphics/RenderDevice.h"
#include "platform/Bitmap.h"
#include "tests/graphics/pano/PanoramaFixtures.h"
#include "tests/scene/WalkFixture.h"
#include "tests/support/GlTestWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using pano_test::FacePicture;
using pano_test::Quoted;
using pano_test::RunTool;
using pano_test::ToolResult;

// Channel means of a frame, on the 0 to 255 scale of its bytes.
struct MeanColour {
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
};

// The two labelled panoramas: "hall" shows the face pictures in face order (the front a red N),
// "yard" the same pictures two faces on (the front a blue S, the right a cyan B).
class WalkGlTest : public WalkTest {
protected:
    // Runs once for the suite because building the panoramas starts an external tool; the tests
    // then share the output folder.
    static void SetUpTestSuite()
    {
        folder = std::make_unique<TempFolder>();
        for (const int shift : {0, 2}) {
            std::string faces;
            for (int face = 0; face < 6; ++face) {
                const std::filesystem::path path =
                    folder->Path() / ("face" + std::to_string(shift) + "_" + std::to_string(face) + ".bmp");
                // With shift 2, face 0 gets picture 2 and face 5 wraps round to picture 1, so the
                // same direction shows different colours in the two nodes.
                FacePicture((face + shift) % 6).Save(path);
                faces += ' ';
                faces += Quoted(path);
            }
            const std::string output = shift == 0 ? "hall.kpn" : "yard.kpn";
            const ToolResult written = RunTool(*folder, "pantool", Quoted(folder->Path() / output) + faces);
            ASSERT_EQ(written.status, 0) << written.err;
        }
    }

    // Removes the shared folder when the suite ends instead of leaving it to the destruction of
    // statics at exit.
    static void TearDownTestSuite() { folder.reset(); }

    // Runs after the base constructor, so these node files replace the empty hall and yard written
    // there. They carry no entry or leave commands; the tests here look at pixels.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(screen.Open());
        WriteNode("hall.kpn", ReadFileBytes(folder->Path() / "hall.kpn"));
        WriteNode("yard.kpn", ReadFileBytes(folder->Path() / "yard.kpn"));
        WriteNode("hall.xml", "<node type=\"pano\"><panorama file=\"hall.kpn\"/><hotspots>"
                              "<hotspot id=\"1\" side=\"E\" min=\"0,0\" max=\"768,768\"/></hotspots>"
                              "<actions><action id=\"1\"><cmd name=\"walk\" node=\"yard\"/></action></actions></node>");
        WriteNode("yard.xml", "<node type=\"pano\"><panorama file=\"yard.kpn\"/></node>");
    }

    void TearDown() override
    {
        // The scene goes first, while the device that its graphics were made with is still open.
        scene.reset();
        screen.Close();
    }

    // One game frame after the clock has moved, drawn, read back and written as an artifact.
    MeanColour DrawFrame(const double seconds, const std::string& artifact)
    {
        clock.Advance(seconds);
        RenderDevice& device = *screen.Device();
        device.BeginScene();
        // Black adds nothing to the means, so a part left undrawn darkens the result instead of
        // showing an older frame.
        device.Clear(0.0f, 0.0f, 0.0f);
        device.SetViewport(gl_test::kScreen);
        scene->Frame();
        device.EndScene();
        Bitmap frame;
        EXPECT_TRUE(gl_test::ReadFrame(device, frame, "walk", artifact));
        return Mean(frame);
    }

    static MeanColour Mean(const Bitmap& frame)
    {
        MeanColour mean;
        // Returns zeros for an empty picture, which also avoids dividing by a pixel count of zero.
        if (!frame.HasPixels()) {
            return mean;
        }
        const int step = frame.Bpp() / 8;
        for (int y = 0; y < frame.Height(); ++y) {
            // Rows are found through the pitch, since a row may take more bytes than its visible
            // pixels.
            const u8* row = frame.Pixels() + y * frame.Pitch();
            for (int x = 0; x < frame.Width(); ++x) {
                // The bytes of a pixel lie in the order blue, green, red.
                mean.b += row[x * step];
                mean.g += row[x * step + 1];
                mean.r += row[x * step + 2];
            }
        }
        const double count = static_cast<double>(frame.Width()) * frame.Height();
        return {mean.r / count, mean.g / count, mean.b / count};
    }

    inline static std::unique_ptr<TempFolder> folder;
    gl_test::GlTestWindow screen;
};

TEST_F(WalkGlTest, AClickTurnsTowardTheHotspotAndCrossFadesIntoTheNextNode)
{
    LoadWalkScene();
    const MeanColour before = DrawFrame(0.0, "1_before.bmp");
    EXPECT_GT(before.r, 2.0 * before.g) << "the hall's red front";
    EXPECT_GT(before.r, 2.0 * before.b);

    Node("hall")->ClickHotspot(1);
    DrawFrame(0.0, "2_turn_start.bmp");
    DrawFrame(1.0, "3_turn_half.bmp");
    // At 2.01 s the two-second turn is over, so the view faces the hall's right side and the
    // cross-fade has barely begun. Yellow means high red and green with little blue.
    const MeanColour turned = DrawFrame(1.01, "4_cross_fade_start.bmp");
    EXPECT_GT(turned.g, 2.0 * turned.b) << "the hall's yellow right face";
    EXPECT_GT(turned.r, 2.0 * turned.b);

    // Halfway through the 1.5 s cross-fade. Blue can come only from the yard's cyan and red only
    // from the hall's yellow, so both channels together prove a mixture.
    const MeanColour mid = DrawFrame(0.75, "5_cross_fade_half.bmp");
    EXPECT_GT(mid.b, turned.b + 30.0) << "the yard's cyan shows through";
    EXPECT_GT(mid.r, 40.0) << "the hall's yellow still shows";

    // 0.75 + 0.8 = 1.55 s, just past the end of the cross-fade.
    const MeanColour after = DrawFrame(0.8, "6_after.bmp");
    EXPECT_EQ(scene->CurrentNode(), Node("yard"));
    EXPECT_GT(after.b, 2.0 * after.r) << "the yard's cyan right face";
    EXPECT_GT(after.g, 2.0 * after.r);
}

TEST_F(WalkGlTest, TheThumbnailIsTheGameViewAt150By75)
{
    LoadWalkScene();
    DrawFrame(0.0, "thumbnail_source.bmp");
    Bitmap thumbnail;
    RenderDevice& device = *screen.Device();
    device.BeginScene();
    device.Clear(0.0f, 0.0f, 0.0f);
    // Drawn between BeginScene and EndScene like a normal frame; the picture is examined only
    // after the scene has ended.
    scene->RenderThumbnail(&thumbnail);
    device.EndScene();
    ASSERT_TRUE(thumbnail.HasPixels());
    EXPECT_EQ(thumbnail.Width(), 150);
    EXPECT_EQ(thumbnail.Height(), 75);
    gl_test::SaveArtifact(thumbnail, "walk", "thumbnail.bmp");
    const MeanColour mean = Mean(thumbnail);
    EXPECT_GT(mean.r, 2.0 * mean.g) << "the hall's red front, small";
}

}  // namespace
