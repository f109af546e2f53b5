/*
 * Tests the object viewer control on a page, with small models written to the test's data folder
 * and a clock moved by hand. A model is a mesh file with one flat triangle plus a description
 * naming it, so its box is known exactly and the camera distance can be worked out on paper.
 * ParseViewer puts a viewer on the page and records its id, which Viewer, Turn and SetAngles then
 * use. A timed turn moves on when the viewer is drawn, so those tests advance the clock and then
 * draw.
 */
#include "gui/GuiAObjView.h"
#include "tests/graphics/model/ModelFixtures.h"
#include "tests/gui/ControlPageTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace gui_test;

constexpr f32 kQuarterTurn = 1.5707963f;
constexpr f32 kAngleTolerance = 1e-4f;

// A mesh of one triangle through two opposite corners of its box.
std::string CornerMesh(const Vec3& low, const Vec3& high)
{
    Mesh mesh;
    // Two vertices are enough: the indices 0, 1, 1 give a triangle without area that still spans
    // the whole box.
    SubMesh subMesh = model_test::MakeSubMesh("body", 2, {0, 1, 1}, {{0, 0, 3}});
    subMesh.vertices[0].SetPosition(low);
    subMesh.vertices[1].SetPosition(high);
    subMesh.RecomputeBox();
    mesh.SubMeshes().push_back(subMesh);
    model_test::SetMaterialNames(mesh, {"Skin"});
    return model_test::MeshBytes(mesh);
}

std::string Description(const char* const record, const char* const mesh)
{
    return std::string("<model><animations><anim name=\"") + record + "\" kms=\"" + mesh +
           "\"/></animations><materials><material name=\"Skin\"/></materials></model>";
}

std::string ViewerOf(const i32 id, const std::string& file)
{
    return "<aobjview id=\"" + std::to_string(id) + "\" pos=\"200,100\" size=\"400,300\"><object file=\"" + file +
           "\"/></aobjview>";
}

// Id 1 is also the first value of viewerId, so tests that parse this text can use Viewer, Turn and
// SetAngles without ParseViewer.
const std::string kViewer = ViewerOf(1, "cube.kmd");

class ObjectViewerTest : public ControlPageTest {
protected:
    void SetUp() override
    {
        ControlPageTest::SetUp();
        WriteModel("models\\cube", "loop", {-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f});
    }

    void WriteModel(const std::string& stem, const char* const record, const Vec3& low, const Vec3& high)
    {
        environment.Write(stem + ".kms", CornerMesh(low, high));
        // The description names the mesh without its folder: models\cube gives cube.kms. A stem
        // with no backslash stays whole, as npos + 1 wraps to 0.
        const std::string mesh = stem.substr(stem.rfind('\\') + 1) + ".kms";
        environment.Write(stem + ".kmd", Description(record, mesh.c_str()));
    }

    // A page parsed again keeps its controls: tables give each case a viewer id of its own.
    GuiAObjView& Viewer() { return ControlOf<GuiAObjView>(viewerId); }

    void ParseViewer(const i32 id, const std::string& file, const std::string& more = "")
    {
        viewerId = id;
        Parse(ViewerOf(id, file) + more);
    }

    void Turn(const u32 seconds, const f32 pitchDegrees, const f32 yawDegrees)
    {
        // The order is pitch, then yaw, in degrees. The array ends with this call, so a turn that
        // runs on over later draws can rest on its values but not on its address.
        const f32 angles[2] = {pitchDegrees, yawDegrees};
        page.SendMessage(viewerId, kAObjViewTurn, seconds, reinterpret_cast<intptr_t>(angles));
    }

    void SetAngles(const f32 pitchDegrees, const f32 yawDegrees)
    {
        const f32 angles[2] = {pitchDegrees, yawDegrees};
        page.SendMessage(viewerId, kAObjViewSetAngles, 0, reinterpret_cast<intptr_t>(angles));
    }

    // Where the model's world matrix takes the point.
    Vec3 Placed(const Vec3& point)
    {
        const Vec4 moved = Viewer().GetModel()->GetMesh().World().Transform(point);
        return {moved.x, moved.y, moved.z};
    }

    i32 viewerId = 1;
};

TEST_F(ObjectViewerTest, TheScreenNamesAModelInTheModelsFolderBesideIt)
{
    Parse(kViewer);
    GuiAObjView& viewer = Viewer();
    EXPECT_STREQ(viewer.ModelPath(), "pics\\..\\models\\cube.kmd");
    ASSERT_NE(viewer.GetModel(), nullptr);
    EXPECT_TRUE(viewer.GetModel()->HasMesh());
    const std::span<const f32, 4> viewport = viewer.GetCamera().Viewport();
    EXPECT_EQ(std::vector<f32>(viewport.begin(), viewport.end()), (std::vector<f32>{200.0f, 100.0f, 400.0f, 300.0f}));
    EXPECT_FLOAT_EQ(viewer.GetCamera().Fov(), kAObjViewFieldOfView);
    EXPECT_EQ(viewer.Pitch(), 0.0f);
    EXPECT_EQ(viewer.Yaw(), 0.0f);
}

struct DistanceCase {
    const char* name;
    Vec3 low;
    Vec3 high;
    f32 distance;
};

TEST_F(ObjectViewerTest, TheCameraStandsOnTheAxisClearOfTheModel)
{
    // The distance is 1.2 times the box's diagonal, but no less than the minimum. The cube's
    // diagonal is the root of 4 + 4 + 4 = 12; the rod's is 5, from sides 3 and 4, which gives 6;
    // the sliver's 0.12 gives way to the minimum.
    const DistanceCase cases[] = {
        {"cube", {-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f}, 1.2f * std::sqrt(12.0f)},
        {"rod", {0.0f, 0.0f, 0.0f}, {3.0f, 4.0f, 0.0f}, 6.0f},
        // A point or a sliver keeps the camera outside the near plane and off the model's centre.
        {"point", {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, kAObjViewMinimumDistance},
        {"sliver", {0.0f, 0.0f, 0.0f}, {0.1f, 0.0f, 0.0f}, kAObjViewMinimumDistance},
    };
    i32 id = 10;
    for (const DistanceCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteModel(std::string("models\\") + c.name, "Loop", c.low, c.high);
        ParseViewer(++id, std::string(c.name) + ".kmd");
        ASSERT_NE(Viewer().GetModel(), nullptr);
        const Vec3 eye = Viewer().GetCamera().Position();
        EXPECT_NEAR(eye.z, -c.distance, 1e-4f);
        EXPECT_EQ(eye.x, 0.0f);
        EXPECT_EQ(eye.y, 0.0f);
        // The view takes the origin straight ahead.
        const Vec4 origin = Viewer().GetCamera().View().Transform(Vec3());
        EXPECT_NEAR(origin.x, 0.0f, 1e-4f);
        EXPECT_NEAR(origin.y, 0.0f, 1e-4f);
        EXPECT_NEAR(origin.z, c.distance, 1e-4f);
    }
}

TEST_F(ObjectViewerTest, AModelThatDoesNotLoadShowsNothingOnAWorkingPage)
{
    environment.Write("models\\broken.kmd", "<model><animations>");
    WriteModel("models\\still", "pose", {-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f});
    struct Case {
        const char* file;
        bool loaded;
    };
    i32 id = 10;
    for (const Case c : {Case{"missing.kmd", false}, Case{"broken.kmd", false}, Case{"still.kmd", true}}) {
        SCOPED_TRACE(c.file);
        ParseViewer(++id, c.file, "<plane id=\"2\" pos=\"0,0\" size=\"10,10\"/>");
        EXPECT_EQ(Viewer().GetModel() != nullptr, c.loaded);
        // Without a "loop" record no mesh is chosen, so nothing is drawn either.
        EXPECT_TRUE(DrawsOf(Viewer()).empty());
        EXPECT_NE(page.ControlById(2), nullptr);
    }
}

TEST_F(ObjectViewerTest, DraggingTurnsHalfADegreePerPixel)
{
    Parse(kViewer);
    GuiAObjView& viewer = Viewer();
    viewer.OnMouseDown(300, 150);
    // Eighteen steps of 10 pixels, from 300 to 120, make 180 pixels, which at half a degree each
    // is 90 degrees.
    for (i32 x = 290; x >= 120; x -= 10) {
        viewer.OnMouseDrag(x, 150);
    }
    EXPECT_NEAR(viewer.Yaw(), kQuarterTurn, kAngleTolerance) << "180 pixels to the left";
    EXPECT_EQ(viewer.Pitch(), 0.0f);
    // A quarter turn about the vertical axis takes the model's x axis onto its z axis.
    const Vec3 side = Placed({1.0f, 0.0f, 0.0f});
    EXPECT_NEAR(side.x, 0.0f, kAngleTolerance);
    // The sign is left open: the test fixes the axis, not which way the turn goes.
    EXPECT_NEAR(std::fabs(side.z), 1.0f, kAngleTolerance);

    // The new press starts afresh: the jump from (120, 150) to (10, 10) must not count. The 60
    // pixels after it are 30 degrees, a third of a quarter turn, so yaw goes from 90 to 60 and
    // pitch from 0 to -30.
    viewer.OnMouseDown(10, 10);
    viewer.OnMouseDrag(70, 70);
    EXPECT_NEAR(viewer.Yaw(), kQuarterTurn - kQuarterTurn / 3.0f, kAngleTolerance) << "60 pixels back right";
    EXPECT_NEAR(viewer.Pitch(), -kQuarterTurn / 3.0f, kAngleTolerance) << "60 pixels down";
}

TEST_F(ObjectViewerTest, SetAnglesTurnsTheModelAtOnce)
{
    Parse(kViewer);
    SetAngles(90.0f, 0.0f);
    EXPECT_NEAR(Viewer().Pitch(), kQuarterTurn, kAngleTolerance);
    const Vec3 up = Placed({0.0f, 1.0f, 0.0f});
    EXPECT_NEAR(up.y, 0.0f, kAngleTolerance);
    EXPECT_NEAR(std::fabs(up.z), 1.0f, kAngleTolerance);
    // The pitch turns about the screen's horizontal axis after the yaw: a quarter turn of each
    // stands the model's side axis upright.
    SetAngles(90.0f, 90.0f);
    // Yaw first takes the side axis onto z, then pitch takes z onto y. In the other order pitch
    // would leave the side axis where it is and yaw would end on z, with y at 0.
    const Vec3 turned = Placed({1.0f, 0.0f, 0.0f});
    EXPECT_NEAR(std::fabs(turned.y), 1.0f, kAngleTolerance);
    page.SendMessage(1, kAObjViewSetAngles, 0, 0);
    EXPECT_NEAR(Viewer().Pitch(), kQuarterTurn, kAngleTolerance) << "no angles given: nothing changes";
}

// Seconds to add to the clock before one draw, and the angles and turning state expected after it.
struct TurnStep {
    f64 advance;
    f32 pitchDegrees;
    f32 yawDegrees;
    bool turning;
};

struct TurnCase {
    const char* name;
    u32 seconds;
    f32 targetPitch;
    f32 targetYaw;
    std::vector<TurnStep> steps;
};

TEST_F(ObjectViewerTest, ATurnReachesItsTargetOverItsDurationAsFramesAreDrawn)
{
    // Angles run evenly with time and stop at the target. In the first case 1.5 of 2 seconds gives
    // 67.5 of 90 degrees; in the second, one of 4 seconds gives a quarter, and the 5 seconds after
    // it run past the end without passing the target.
    const TurnCase cases[] = {
        {"two seconds", 2, 0.0f, 90.0f, {{0.0, 0.0f, 0.0f, true}, {1.0, 0.0f, 45.0f, true}, {0.5, 0.0f, 67.5f, true},
                                         {0.5, 0.0f, 90.0f, false}, {1.0, 0.0f, 90.0f, false}}},
        {"both axes", 4, -40.0f, 80.0f, {{1.0, -10.0f, 20.0f, true}, {5.0, -40.0f, 80.0f, false}}},
        {"no time", 0, 30.0f, -60.0f, {{0.0, 30.0f, -60.0f, false}}},
    };
    i32 id = 10;
    for (const TurnCase& c : cases) {
        SCOPED_TRACE(c.name);
        ParseViewer(++id, "cube.kmd");
        Turn(c.seconds, c.targetPitch, c.targetYaw);
        // This holds for the turn of 0 seconds too: it waits for the first draw, which takes it to
        // its target at once.
        EXPECT_TRUE(Viewer().IsTurning());
        EXPECT_EQ(Viewer().Yaw(), 0.0f) << "the angles move only as frames are drawn";
        for (const TurnStep& step : c.steps) {
            clock.Advance(step.advance);
            DrawsOf(Viewer());
            EXPECT_NEAR(Viewer().Pitch(), step.pitchDegrees * kAObjViewRadiansPerDegree, kAngleTolerance);
            EXPECT_NEAR(Viewer().Yaw(), step.yawDegrees * kAObjViewRadiansPerDegree, kAngleTolerance);
            EXPECT_EQ(Viewer().IsTurning(), step.turning);
        }
    }
}

TEST_F(ObjectViewerTest, SettingAnglesDuringATurnLeavesTheTurnOnItsCourse)
{
    Parse(kViewer);
    Turn(2, 0.0f, 90.0f);
    clock.Advance(0.5);
    DrawsOf(Viewer());
    SetAngles(10.0f, -30.0f);
    EXPECT_NEAR(Viewer().Yaw(), -30.0f * kAObjViewRadiansPerDegree, kAngleTolerance);
    clock.Advance(0.5);
    DrawsOf(Viewer());
    // The turn goes by its own start, not by the angles set meanwhile: after 1 of 2 seconds it is
    // halfway from 0 to 90, although -30 was shown just before.
    EXPECT_NEAR(Viewer().Pitch(), 0.0f, kAngleTolerance);
    EXPECT_NEAR(Viewer().Yaw(), 45.0f * kAObjViewRadiansPerDegree, kAngleTolerance);
}

TEST_F(ObjectViewerTest, DrawingUsesTheViewersCameraAndLeavesTheScreenAsItWas)
{
    Parse(kViewer);
    const std::vector<DrawRecord> draws = DrawsOf(Viewer());
    ASSERT_EQ(draws.size(), 1U);
    EXPECT_EQ(draws[0].vertexFormat, kMeshVertexFormat);
    EXPECT_EQ(environment.device.Transform(TransformKind::Projection), Viewer().GetCamera().Projection());
    EXPECT_EQ(environment.device.Transform(TransformKind::View), Viewer().GetCamera().View());
}

TEST_F(ObjectViewerTest, TheModelGoesWithThePageAndComesBackOrIsReplaced)
{
    // 5 units long, so the camera belongs at 1.2 * 5 = 6.
    WriteModel("models\\other", "LOOP", {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 5.0f});
    Parse(kViewer);
    SetAngles(0.0f, 90.0f);
    // Hiding drops the model, while the path and the angles outlast it, so Show can load it again
    // as it was turned.
    page.Hide();
    EXPECT_EQ(Viewer().GetModel(), nullptr);
    page.Show();
    ASSERT_NE(Viewer().GetModel(), nullptr);
    EXPECT_NEAR(std::fabs(Placed({1.0f, 0.0f, 0.0f}).z), 1.0f, kAngleTolerance) << "shown as it was turned";

    // A path sent by message is taken as it stands, unlike the file name in the page data, which
    // gets the models folder put before it.
    page.SendMessage(1, kAObjViewSetModel, 0, reinterpret_cast<intptr_t>("models\\other.kmd"));
    EXPECT_STREQ(Viewer().ModelPath(), "models\\other.kmd");
    ASSERT_NE(Viewer().GetModel(), nullptr);
    EXPECT_NEAR(Viewer().GetCamera().Position().z, -6.0f, 1e-4f);
    // A null path unloads the model and empties the stored path.
    page.SendMessage(1, kAObjViewSetModel, 0, 0);
    EXPECT_EQ(Viewer().GetModel(), nullptr);
    EXPECT_STREQ(Viewer().ModelPath(), "");
}

}  // namespace
