/*
 * Checks how the animation records of a model description select, pose and replace a mesh that
 * several of them share. The fixture writes small mesh and animation files and loads the
 * description; the tests then select or play records, advance the fake clock, call Update and read
 * vertex positions. Vertex 0 carries the answer: its x shows how far an animation has slid, and
 * its y shows whether the sub-mesh's own matrix (10) or an animation track (0) placed it.
 * Advancing the clock alone moves nothing until Update runs.
 */
#include "graphics/Model.h"
#include "platform/DiskFile.h"
#include "tests/graphics/model/AnimationFixtures.h"
#include "tests/graphics/model/ModelFixtures.h"
#include "tests/support/FakeClock.h"
#include "tests/support/RecordingRenderDevice.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace model_test;

// One sub-mesh of three vertices along x, its matrix lifting it by 10.
Mesh LiftedMesh()
{
    // Vertex 0 lies at x = 0 and vertex 2 at x = 2, so under a scale of 2 the tests expect vertex
    // 2 at x = 4.
    Mesh mesh;
    SetMaterialNames(mesh, {"Paint"});
    mesh.SubMeshes().push_back(MakeSubMesh("Body", 3, {0, 1, 2}, {{0, 0, 3}}));
    // The lift marks the mesh: y = 10 after one bake of this matrix, 20 if it were baked twice, 0
    // when a track takes its place.
    mesh.SubMeshes()[0].matrix.SetTranslation({0.0f, 10.0f, 0.0f});
    return mesh;
}

// Slides its one track from x = 0 to x = distance over the length.
Animation SlideBy(const f32 distance, const f32 length)
{
    // The position runs linearly between the two keys: a slide by 4 over 2 s stands at x = 2 after
    // 1 s.
    Animation animation;
    animation.SetLength(length);
    animation.Tracks().push_back(
        MakeTrack("Root", kNoParent, {{0.0f, {}, {}}, {length, {distance, 0.0f, 0.0f}, {}}}));
    animation.Bindings().push_back(RigidBinding("Body", 0));
    return animation;
}

class ModelTest : public testing::Test {
protected:
    void SetUp() override
    {
        device.Install();
        WriteFile("body.kms", MeshBytes(LiftedMesh()));
        Mesh other = LiftedMesh();
        // An identity matrix makes other.kms tell itself apart from body.kms by y = 0 when no
        // animation plays.
        other.SubMeshes()[0].matrix = Matrix4();
        WriteFile("other.kms", MeshBytes(other));
        Animation slide = SlideBy(4.0f, 2.0f);
        WriteFile("slide.ksa", AnimationBytes(slide));
        Animation back = SlideBy(-4.0f, 2.0f);
        WriteFile("back.ksa", AnimationBytes(back, 10));
        Animation blink = SlideBy(1.0f, 1e-6f);
        WriteFile("blink.ksa", AnimationBytes(blink));
        // Records are numbered in order of the anim elements, and the note element takes no
        // number: Slide 0, Back 1, Still 2, Other 3, Blink 4, Lost 5, NoMesh 6. Missing files
        // named here do not fail Load; they matter when a record is selected. The material name
        // differs in case from the mesh's "Paint" on purpose of matching.
        WriteFile("model.kmd", "<model><animations>"
                               "<anim name='Slide' kms='body.kms' ksa='slide.ksa'/>"
                               "<anim name='Back' kms='body.kms' ksa='back.ksa'/>"
                               "<note/>"
                               "<anim name='Still' kms='body.kms'/>"
                               "<anim name='Other' kms='other.kms'/>"
                               "<anim name='Blink' kms='body.kms' ksa='blink.ksa'/>"
                               "<anim name='Lost' kms='body.kms' ksa='missing.ksa'/>"
                               "<anim name='NoMesh' kms='missing.kms'/>"
                               "</animations><camera/><materials>"
                               "<material name='PAINT'><color rgba='0,0,1,1'/></material>"
                               "</materials></model>");
        ASSERT_TRUE(model.Load(ModelPath().c_str()));
    }

    void WriteFile(const std::string& name, const std::string& bytes) const { folder.Write(name, bytes); }
    std::string ModelPath() const { return folder.WindowsPath() + "\\model.kmd"; }
    // The unanimated x of vertex 0 is 0, so this is the slide distance itself.
    f32 FirstX() const { return model.GetMesh().SubMeshAt(0).vertices[0].x; }
    f32 FirstY() const { return model.GetMesh().SubMeshAt(0).vertices[0].y; }

    TempFolder folder;
    FakeClock clock;
    RecordingRenderDevice device;
    Model model;
};

TEST_F(ModelTest, TheDescriptionGivesRecordsMaterialsAndTheFolder)
{
    ASSERT_EQ(model.RecordCount(), 7);
    EXPECT_STREQ(model.RecordAt(2).name, "Still");
    EXPECT_STREQ(model.RecordAt(2).animFile, "");
    EXPECT_STREQ(model.RecordAt(1).animFile, "back.ksa");
    EXPECT_EQ(model.Materials().Count(), 1);
    EXPECT_EQ(model.Dir(), folder.WindowsPath() + "\\");
    // Loading the description brings in no mesh; that waits for a selection, and until then Render
    // draws nothing.
    EXPECT_FALSE(model.HasMesh());
    model.Render();
    EXPECT_TRUE(device.Draws().empty());

    struct Case {
        const char* path;
        const char* dir;
    };
    // The folder is set even when Load fails. It keeps its trailing separator, and a path without
    // a folder gives ".\".
    for (const Case& c : {Case{"Models\\lamp\\lamp.kmd", "Models\\lamp\\"}, Case{"lamp.kmd", ".\\"}}) {
        Model missing;
        EXPECT_FALSE(missing.Load(c.path));
        EXPECT_STREQ(missing.Dir(), c.dir);
    }
}

TEST_F(ModelTest, SelectingLoadsTheMeshBindsMaterialsAndChecksTheIndex)
{
    EXPECT_FALSE(model.SetAnimationIndex(-1));
    // Seven records make 0 to 6 the valid indices, so 7 is the first one past the end.
    EXPECT_FALSE(model.SetAnimationIndex(7));
    EXPECT_FALSE(model.SetAnimation("nothing"));
    // This record exists, but its mesh file does not, so the selection fails and leaves the model
    // without a mesh.
    EXPECT_FALSE(model.SetAnimation("NoMesh"));
    EXPECT_FALSE(model.HasMesh());
    // Names are found whatever their case: the record is called "Still".
    ASSERT_TRUE(model.SetAnimation("still"));
    EXPECT_STREQ(model.GetMesh().Name(), "body.kms");
    EXPECT_NE(model.GetMesh().MaterialRefAt(0).material, nullptr);
    model.Render();
    ASSERT_EQ(device.Draws().size(), 1u);
    ASSERT_NE(device.Draws()[0].texture, nullptr);
    // The colour 0,0,1,1 of the material reaches the draw as an opaque blue texture.
    EXPECT_EQ(device.Draws()[0].texture->PixelAt(0, 0), PackArgb(0, 0, 255, 255));
}

TEST_F(ModelTest, AStaticRecordReselectedOnAKeptMeshIsBakedOnce)
{
    model.SetScale({2.0f, 1.0f, 1.0f});
    ASSERT_TRUE(model.SetAnimation("Still"));
    EXPECT_FLOAT_EQ(FirstY(), 10.0f);
    EXPECT_FLOAT_EQ(model.GetMesh().SubMeshAt(0).vertices[2].x, 4.0f);
    // Selecting the same record again, by name or by index, keeps the mesh. A second bake would
    // show as y = 20 and x = 8.
    ASSERT_TRUE(model.SetAnimation("Still"));
    ASSERT_TRUE(model.SetAnimationIndex(2));
    EXPECT_FLOAT_EQ(FirstY(), 10.0f);
    EXPECT_FLOAT_EQ(model.GetMesh().SubMeshAt(0).vertices[2].x, 4.0f);
}

TEST_F(ModelTest, ARecordWithoutAnimationClearsTheCurrentOne)
{
    ASSERT_TRUE(model.Play("Slide", true, false));
    clock.Advance(1.0);
    model.Update();
    EXPECT_FLOAT_EQ(FirstX(), 2.0f);
    ASSERT_TRUE(model.SetAnimation("Still"));
    EXPECT_EQ(model.Current(), nullptr);
    EXPECT_FLOAT_EQ(FirstX(), 0.0f) << "the unanimated vertices came back";
    // Time passes with no animation current, so Update must leave the vertices where they are.
    clock.Advance(0.5);
    model.Update();
    EXPECT_FLOAT_EQ(FirstX(), 0.0f);
    EXPECT_TRUE(model.Play("Slide", false, false)) << "the cleared animation plays again";
}

TEST_F(ModelTest, AStillRecordBetweenAnimationsOnOneMeshBakesNothingTwice)
{
    model.SetScale({2.0f, 1.0f, 1.0f});
    // Checks two things at each step: x = 4 means the scale was applied exactly once, and y tells
    // whether the matrix or a track placed the mesh.
    const auto expectPose = [this](const char* step, const f32 y) {
        EXPECT_FLOAT_EQ(FirstY(), y) << step;
        EXPECT_FLOAT_EQ(model.GetMesh().SubMeshAt(0).vertices[2].x, 4.0f) << step;
    };
    ASSERT_TRUE(model.SetAnimation("Slide"));
    expectPose("animated", 0.0f);
    ASSERT_TRUE(model.SetAnimation("Still"));
    expectPose("still", 10.0f);
    ASSERT_TRUE(model.SetAnimation("Slide"));
    expectPose("animated again", 0.0f);
    ASSERT_TRUE(model.SetAnimation("Still"));
    // Back meets a mesh that Still has just baked, so it has to start from the unbaked vertices or
    // y would not be 0.
    ASSERT_TRUE(model.Play("Back", false, false));
    expectPose("another animation after the still one", 0.0f);
}

TEST_F(ModelTest, AnAnimationAfterAStillFirstSelectionBindsTheUnbakedMesh)
{
    model.SetScale({2.0f, 1.0f, 1.0f});
    // The mesh is baked here before an animation was ever bound to it, so the unbaked vertices
    // must have been kept for the Play that follows.
    ASSERT_TRUE(model.SetAnimation("Still"));
    ASSERT_TRUE(model.Play("Slide", false, false));
    EXPECT_FLOAT_EQ(FirstY(), 0.0f);
    EXPECT_FLOAT_EQ(model.GetMesh().SubMeshAt(0).vertices[2].x, 4.0f);
    ASSERT_TRUE(model.SetAnimation("Still"));
    EXPECT_FLOAT_EQ(FirstY(), 10.0f);
    EXPECT_FLOAT_EQ(model.GetMesh().SubMeshAt(0).vertices[2].x, 4.0f);
}

TEST_F(ModelTest, PlayingTheCurrentAnimationDoesNotRestartItEvenAfterItEnded)
{
    ASSERT_TRUE(model.Play("Slide", false, false));
    clock.Advance(1.0);
    model.Update();
    EXPECT_FLOAT_EQ(FirstX(), 2.0f);
    // The clock now stands at 6 s, beyond the 2 s length. The play ends and the vertices keep the
    // last pose evaluated, x = 2, instead of moving on to 4.
    clock.Advance(5.0);
    model.Update();
    EXPECT_FALSE(model.IsPlaying());
    EXPECT_FLOAT_EQ(FirstX(), 2.0f) << "the end time is not evaluated";
    // Play returns false for the record that is already current, even after it has ended; another
    // record has to be played in between to start it afresh.
    EXPECT_FALSE(model.Play("SLIDE", false, false));
    EXPECT_FALSE(model.IsPlaying());
    ASSERT_TRUE(model.Play("Back", false, false));
    EXPECT_FLOAT_EQ(FirstX(), 0.0f) << "the shared mesh is restored before the new binding";
    ASSERT_TRUE(model.Play("Slide", false, false));
    EXPECT_TRUE(model.IsPlaying());
    clock.Advance(0.5);
    model.Update();
    // Half a second of the 2 s slide is a quarter of 4, so the time was counted from the new Play.
    EXPECT_FLOAT_EQ(FirstX(), 1.0f);
}

TEST_F(ModelTest, LoopingFollowsTheClockModuloTheLength)
{
    ASSERT_TRUE(model.Play("Slide", true, false));
    clock.Advance(5.5);
    model.Update();
    EXPECT_TRUE(model.IsPlaying());
    // 5.5 s is 1.5 s into the third loop, and 4 * 1.5 / 2 = 3. One second later 6.5 s leaves 0.5
    // s, so x = 1.
    EXPECT_NEAR(FirstX(), 3.0f, 1e-4f);
    clock.Advance(1.0);
    model.Update();
    EXPECT_NEAR(FirstX(), 1.0f, 1e-4f);
}

TEST_F(ModelTest, ANearZeroLengthLoopAfterALongPlayEndsAtOnce)
{
    ASSERT_TRUE(model.Play("Blink", true, false));
    // A day holds about 8.64e10 loops of 1e-6 s, so taking off one length at a time would
    // practically hang. Where in the loop it lands is left open; x merely has to stay within the
    // slide from 0 to 1.
    clock.Advance(3600.0 * 24.0);
    model.Update();
    EXPECT_TRUE(model.IsPlaying());
    EXPECT_GE(FirstX(), 0.0f);
    EXPECT_LE(FirstX(), 1.0f);
}

TEST_F(ModelTest, AMissingAnimationFileFailsTheSelection)
{
    // The mesh of this record exists, yet the missing animation file alone fails the selection and
    // leaves nothing current, and Update must cope with that.
    EXPECT_FALSE(model.Play("Lost", true, false));
    EXPECT_EQ(model.Current(), nullptr);
    EXPECT_FALSE(model.IsPlaying());
    model.Update();
}

TEST_F(ModelTest, BlendingPullsTheNewAnimationTowardTheOldPose)
{
    ASSERT_TRUE(model.Play("Slide", true, false));
    clock.Advance(1.0);
    model.Update();
    ASSERT_TRUE(model.Play("Back", false, true));
    const AnimTrack& root = model.Current()->TrackAt(0);
    // On file, Back starts at x = 0. Blending replaces that first key with the pose Slide had
    // reached, x = 2.
    EXPECT_FLOAT_EQ(root.keys[0].position.x, 2.0f);
    EXPECT_FLOAT_EQ(root.keys[1].position.x, -4.0f) << "the key at 2 s is left";
    clock.Advance(0.5);
    model.Update();
    // After 0.5 s of 2 s a quarter of the way from 2 to -4 is done, which gives 0.5.
    EXPECT_NEAR(FirstX(), 2.0f + (-4.0f - 2.0f) * 0.25f, 1e-4f);
}

TEST_F(ModelTest, PreloadLoadsWithoutSelecting)
{
    model.SetScale({1.0f, 1.0f, 3.0f});
    model.Preload("back");
    const AnimRecord& back = model.RecordAt(1);
    EXPECT_EQ(back.animation.TrackCount(), 1);
    EXPECT_STREQ(back.animation.Name(), "back.ksa");
    // The scale set on the model before the preload is handed to the animation, although no record
    // is selected.
    EXPECT_EQ(back.animation.Scale(), Vec3(1.0f, 1.0f, 3.0f));
    EXPECT_FALSE(model.HasMesh());
}

TEST_F(ModelTest, ChangingTheMeshFileReplacesTheMesh)
{
    ASSERT_TRUE(model.Play("Slide", true, false));
    ASSERT_TRUE(model.SetAnimation("Other"));
    EXPECT_STREQ(model.GetMesh().Name(), "other.kms");
    EXPECT_FLOAT_EQ(FirstY(), 0.0f);
    ASSERT_TRUE(model.SetAnimation("Still"));
    // Going back to body.kms yields a mesh baked once, not one with leftovers of the earlier
    // animation.
    EXPECT_FLOAT_EQ(FirstY(), 10.0f);
}

}  // namespace
