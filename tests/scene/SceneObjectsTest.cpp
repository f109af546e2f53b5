/*
 * Exercises the objects of a scene: how their elements become records, what decides whether they
 * are visible, and how they are picked, clicked, animated and drawn. Helpers build a small cube
 * mesh and sliding animations in memory, and the fixture writes them out as model files before any
 * scene is loaded. A test then loads the walk scene with its own object elements, changes it
 * through calls by object name or by running frames, and reads back the records or the device's
 * draws.
 */
#include "graphics/Model.h"
#include "graphics/TiledImage.h"
#include "tests/graphics/model/AnimationFixtures.h"
#include "tests/graphics/model/ModelFixtures.h"
#include "tests/scene/WalkFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using namespace model_test;

// A cube of side 2 about its origin, as one sub-mesh named "Body" plus a sub-mesh "Lid".
std::string CubeMeshBytes()
{
    Mesh mesh;
    SetMaterialNames(mesh, {"Paint"});
    for (const char* name : {"Body", "Lid"}) {
        SubMesh subMesh;
        CopyBounded(subMesh.name, name);
        for (int corner = 0; corner < 8; ++corner) {
            MeshVertex vertex;
            // The bits of the corner number choose the signs of x, y and z: corner 5 has bits 0
            // and 2 set and lies at (1, -1, 1).
            vertex.SetPosition({corner & 1 ? 1.0f : -1.0f, corner & 2 ? 1.0f : -1.0f, corner & 4 ? 1.0f : -1.0f});
            vertex.SetNormal({0.0f, 1.0f, 0.0f});
            subMesh.vertices.push_back(vertex);
        }
        // Two triangles are enough here, one on the side z = -1 and one on z = 1. All eight
        // corners stay in the vertex list, and the draw test recognises the cube by that count.
        subMesh.indices = {0, 1, 2, 5, 6, 7};
        subMesh.ranges = {{0, 0, 6}};
        // The box is worked out from the sub-mesh's contents, so this has to follow the filling of
        // the vertices.
        subMesh.RecomputeBox();
        mesh.SubMeshes().push_back(std::move(subMesh));
    }
    return MeshBytes(mesh);
}

// Slides the body along x over that many seconds.
std::string SlideBytes(const f32 seconds)
{
    Animation animation;
    animation.SetLength(seconds);
    animation.Tracks().push_back(MakeTrack("Root", kNoParent, {{0.0f, {}, {}}, {seconds, {1.0f, 0.0f, 0.0f}, {}}}));
    // Only "Body" is bound to the track; "Lid" gets no binding.
    animation.Bindings().push_back(RigidBinding("Body", 0));
    return AnimationBytes(animation);
}

// The walk scene with crate models in the level's Models folder; the hall's scene camera looks
// along +z, so an object at (0, 0, 10) lies under the screen's centre, over hotspot 2.
class SceneObjectsTest : public WalkTest {
protected:
    SceneObjectsTest()
    {
        game.DeclareVariable("door", 0);
        game.DeclareVariable("picked", 0);
        data.Write("level_00/Models/cube.kms", CubeMeshBytes());
        // The two lengths differ on purpose for the tests: the 1 second wave can run out within a
        // few frames of test time, well before one pass of the 4 second sway.
        data.Write("level_00/Models/sway.ksa", SlideBytes(4.0f));
        data.Write("level_00/Models/wave.ksa", SlideBytes(1.0f));
        // The order of the entries gives the record numbers that the tests expect: Idle is 0, Walk
        // is 1 and Wave is 2.
        data.Write("level_00/Models/crate.kmd", "<model><animations><anim name='Idle' kms='cube.kms' ksa='sway.ksa'/>"
                                                "<anim name='Walk' kms='cube.kms' ksa='sway.ksa'/>"
                                                "<anim name='Wave' kms='cube.kms' ksa='wave.ksa'/>"
                                                "</animations></model>");
        // A model without any animation record; an object that names it is left out of the scene.
        data.Write("level_00/Models/empty.kmd", "<model><animations/></model>");
    }

    void LoadObjects(const std::string& objects) { LoadWalkScene("<objects>" + objects + "</objects>"); }

    // Gives null for a name the scene does not have. The record belongs to the scene, so the
    // pointer must not be used after that scene is gone.
    const SceneObjectRecord* Object(const char* name) const { return scene->FindObject(name); }

    // A press and release of the left button (1) at the centre of the screen.
    void ClickAtCentre()
    {
        input.MoveTo(400, 300);
        input.SetButton(1, true);
        // A frame has to run between press and release, otherwise the scene would never see the
        // button down.
        FrameAfter(0.01);
        input.SetButton(1, false);
        FrameAfter(0.01);
    }
};

TEST_F(SceneObjectsTest, ObjectElementsBecomeRecords)
{
    struct Case {
        const char* element;
        int count;
        bool visible;
        bool cover;
        bool shadow;
        int loopIndex;
    };
    // Only "true", in any case, switches a flag on. That is why cover='yes' turns cover off,
    // although a missing cover leaves it on. An idle name that is unknown or empty falls back to
    // record 0. An object whose file is missing, empty, outside the folder or not named is skipped
    // without harming its neighbours, and an element spelt "Object" is not an object.
    const std::vector<Case> cases = {
        {"<object name='box' file='crate.kmd'/>", 1, false, true, false, 0},
        {"<object name='box' file='crate.kmd' vis='TRUE' cover='false' shadow='True'/>", 1, true, false, true, 0},
        {"<object name='box' file='crate.kmd' vis='yes' cover='yes'/>", 1, false, false, false, 0},
        {"<object name='box' file='crate.kmd' idle='WALK'/>", 1, false, true, false, 1},
        {"<object name='box' file='crate.kmd' idle='nothing'/>", 1, false, true, false, 0},
        {"<object name='box' file='crate.kmd' idle=''/>", 1, false, true, false, 0},
        {"<object name='gone' file='missing.kmd'/><object name='box' file='crate.kmd' vis='true'/>", 1, true, true,
         false, 0},
        {"<object name='none' file='empty.kmd'/>", 0, false, false, false, 0},
        {"<object name='up' file='..\\..\\crate.kmd'/>", 0, false, false, false, 0},
        {"<object name='nofile'/>", 0, false, false, false, 0},
        {"<Object name='box' file='crate.kmd'/><note/>", 0, false, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        LoadObjects(c.element);
        ASSERT_EQ(scene->ObjectCount(), c.count);
        if (c.count == 0) {
            continue;
        }
        const SceneObjectRecord* const box = Object("BOX");
        ASSERT_NE(box, nullptr) << "names are found ignoring case";
        EXPECT_EQ(box->visible != 0, c.visible);
        // The state after loading is also the default that a later node change goes back to.
        EXPECT_EQ(box->defaultVisible, box->visible);
        EXPECT_EQ(box->cover != 0, c.cover);
        EXPECT_EQ(box->shadow != 0, c.shadow);
        EXPECT_EQ(box->loopIndex, c.loopIndex);
        EXPECT_EQ(box->defaultLoop, c.loopIndex);
        EXPECT_EQ(box->cursorNumber, 1);
        EXPECT_TRUE(box->model->IsPlaying() && box->model->IsLooping()) << "the idle record loops from the start";
    }
}

TEST_F(SceneObjectsTest, PlacementComesFromPositionRotationAndScale)
{
    // The rotation is a quaternion in the order x, y, z, w. A quarter turn about y has half-angle
    // 45 degrees, so y and w are both 0.7071068.
    LoadObjects("<object name='box' file='crate.kmd' pos='1,2,3' rot='0,0.7071068,0,0.7071068' scale='2,2,2'/>"
                "<object name='plain' file='crate.kmd'/>");
    const Mesh& turned = Object("box")->model->GetMesh();
    // The entry is -1 and not -2 although the scale is 2: the scale is kept on the model and does
    // not enter the mesh's world matrix.
    EXPECT_NEAR(turned.World().m[2], -1.0f, 1e-5f) << "a quarter turn about y sends x along -z";
    EXPECT_FLOAT_EQ(turned.World().m[12], 1.0f);
    EXPECT_FLOAT_EQ(turned.World().m[14], 3.0f);
    EXPECT_FLOAT_EQ(turned.Position().y, 2.0f);
    EXPECT_FLOAT_EQ(Object("box")->model->GetScale().z, 2.0f);
    EXPECT_EQ(turned.Lighting(), 1);
    EXPECT_EQ(Object("plain")->model->GetMesh().World(), Matrix4());
}

TEST_F(SceneObjectsTest, ALaterObjectsElementReplacesTheEarlierOne)
{
    // The second list replaces the first as a whole; the two are not merged, so a and b are gone.
    LoadWalkScene("<objects><object name='a' file='crate.kmd'/><object name='b' file='crate.kmd'/></objects>"
                  "<objects><object name='c' file='crate.kmd'/></objects>");
    ASSERT_EQ(scene->ObjectCount(), 1);
    EXPECT_EQ(Object("a"), nullptr);
    EXPECT_NE(Object("c"), nullptr);
}

TEST_F(SceneObjectsTest, VariableDecidesVisibility)
{
    struct Case {
        int door;
        const char* vis;
        const char* var;
        bool visible;
        // After a script shows it: the rule with a default of shown.
        bool shown;
    };
    // The rule "door" holds only when the variable is exactly 1, so 2 fails it, and "!door" holds
    // for every other value. After loading an object is visible when vis is true and the rule
    // holds; after a script shows it, the rule alone decides. With door 1, vis false and var door,
    // it is hidden at first and then shown.
    const std::vector<Case> cases = {
        {1, "true", "door", true, true},   {1, "true", "!door", false, false}, {2, "true", "door", false, false},
        {2, "true", "!door", true, true},  {0, "true", "!door", true, true},   {1, "false", "door", false, true},
        {0, "false", "!door", false, true}, {0, "false", "door", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.var) + " with door " + std::to_string(c.door) + ", vis " + c.vis);
        // The variable has to be set before the load, because the load already works out the
        // visibility.
        game.SetVariable("door", c.door);
        LoadObjects(std::string("<object name='box' file='crate.kmd' vis='") + c.vis + "' var='" + c.var + "'/>");
        EXPECT_EQ(Object("box")->visible != 0, c.visible);
        scene->SetVisibleByName("box", true);
        EXPECT_EQ(Object("box")->visible != 0, c.shown);
    }
}

TEST_F(SceneObjectsTest, NodeChangesRefreshVisibilityFromTheVariable)
{
    game.SetVariable("door", 1);
    LoadObjects("<object name='box' file='crate.kmd' vis='true' var='door'/>"
                "<object name='free' file='crate.kmd' vis='true'/>");
    ASSERT_EQ(Object("box")->visible, 1);
    // Changing the variable or hiding an object by script is only the setup; the jump below is
    // what works out visibility afresh.
    game.SetVariable("door", 0);
    scene->SetVisibleByName("free", false);
    scene->JumpToNode("yard", false);
    EXPECT_EQ(Object("box")->visible, 0);
    EXPECT_EQ(Object("free")->visible, 1) << "a node change restores the default";

    game.SetVariable("door", 1);
    scene->GoToNode("hall");
    // At most 400 frames of 0.05 seconds, 20 seconds of scene time, so a walk that never arrives
    // ends in a failed check and not in an endless loop.
    for (int frame = 0; frame < 400 && scene->WalkTarget() != nullptr; ++frame) {
        FrameAfter(0.05);
    }
    EXPECT_EQ(Object("box")->visible, 1);
    EXPECT_EQ(Object("box")->previousVisible, 0) << "the old node's view keeps the old visibility";
}

TEST_F(SceneObjectsTest, ASubViewHidesEveryObjectUntilTheNextNodeChange)
{
    // The sub-view's file has to be in the level's shared folder before it is opened.
    data.Write("level_00/Scene_xx/closeup.xml", StandNodeFile("closeup"));
    LoadObjects("<object name='box' file='crate.kmd' vis='true'/>");
    ASSERT_TRUE(scene->OpenSubView("closeup"));
    // Even an object with vis='true' and no variable is hidden; the jump back to the hall restores
    // its default.
    EXPECT_EQ(Object("box")->visible, 0);
    scene->JumpToNode("hall", false);
    EXPECT_EQ(Object("box")->visible, 1);
}

TEST_F(SceneObjectsTest, PickFindsVisibleObjectsUnderThePoint)
{
    // "near" and "far" lie one behind the other on the line through the screen's centre, and
    // "aside" stands to the right of it.
    LoadObjects("<object name='near' file='crate.kmd' pos='0,0,10' vis='true'/>"
                "<object name='far' file='crate.kmd' pos='0,0,20' vis='true'/>"
                "<object name='aside' file='crate.kmd' pos='8,0,10' vis='true'/>");
    SceneObjectRecord* picked = nullptr;
    EXPECT_FALSE(scene->Pick(400, 300, &picked)) << "a plain cursor picks only while an item is carried";
    EXPECT_EQ(picked, nullptr);

    // Objects start with cursor number 1, the plain one. Only "far" gets another here, so the pick
    // passes through "near" although that stands in front.
    scene->SetObjectCursor("FAR", 3);
    ASSERT_TRUE(scene->Pick(400, 300, &picked));
    EXPECT_STREQ(picked->name, "far");
    scene->SetObjectCursor("near", 2);
    ASSERT_TRUE(scene->Pick(400, 300, &picked));
    EXPECT_STREQ(picked->name, "near") << "the first record in file order wins";
    scene->SetVisibleByName("near", false);
    ASSERT_TRUE(scene->Pick(400, 300, &picked));
    EXPECT_STREQ(picked->name, "far") << "hidden objects are not picked";

    scene->SetObjectCursor("aside", 2);
    scene->SetVisibleByName("far", false);
    EXPECT_FALSE(scene->Pick(400, 300, &picked));
    EXPECT_FALSE(scene->Pick(700, 300, &picked)) << "the ray passes left of the aside box's centre line";
    ASSERT_TRUE(scene->Pick(740, 300, &picked));
    EXPECT_STREQ(picked->name, "aside");
}

TEST_F(SceneObjectsTest, ClickOnAnObjectRunsItsFunctionInsteadOfTheHotspot)
{
    // The entry list gives the box a cursor other than the plain one, without which the click
    // would not pick it. The function is found by its full name, "PickObject(box)", with the
    // object's name in the brackets.
    LoadWalkScene("<objects><object name='box' file='crate.kmd' pos='0,0,10' vis='true'/></objects>"
                  "<entry><cmd name='obj_cur' object='box' cur='take'/></entry>"
                  "<functions><function name='PickObject(box)'><cmd name='set_var' var='picked' val='1'/>"
                  "</function></functions>");
    ClickAtCentre();
    EXPECT_TRUE(Called("SetVariable(picked,1)"));
    EXPECT_EQ(scene->WalkTarget(), nullptr) << "hotspot 2 behind the object does not walk";
    EXPECT_FALSE(Node("hall")->IsOverHotspot());

    // Hiding the box is the only change between the two clicks, so the walk that now starts shows
    // that the box was what held the hotspot back.
    scene->SetVisibleByName("box", false);
    ClickAtCentre();
    EXPECT_EQ(scene->WalkTarget(), Node("yard")) << "without the object the hotspot takes the click";
}

TEST_F(SceneObjectsTest, ObjectLoopReturnsToThePreviousOne)
{
    LoadObjects("<object name='box' file='crate.kmd' idle='walk'/>");
    scene->SetObjectLoop("box", "wave", false);
    EXPECT_EQ(Object("box")->loopIndex, 2);
    // A null name asks for the loop before this one: from Wave, record 2, back to Walk, record 1.
    scene->SetObjectLoop("box", nullptr, false);
    EXPECT_EQ(Object("box")->loopIndex, 1);
    scene->SetObjectLoop("box", "unknown", false);
    EXPECT_EQ(Object("box")->loopIndex, 0) << "an unknown name loops record 0";
    // An object that does not exist must be passed over quietly; the call only has to return.
    scene->SetObjectLoop("nobody", "wave", false);
}

TEST_F(SceneObjectsTest, MeshVisibilityAndModelLookupGoByName)
{
    LoadObjects("<object name='box' file='crate.kmd'/>");
    Model* const model = scene->GetObjectModel("Box");
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(scene->GetObjectModel("nobody"), nullptr);
    // The cube's sub-meshes are stored as "Body" and then "Lid", so index 1 must change while
    // index 0 stays visible.
    scene->SetObjectMeshVisible("box", "Lid", false);
    ASSERT_EQ(model->GetMesh().SubMeshes().size(), 2u);
    EXPECT_TRUE(model->GetMesh().SubMeshes()[0].visible);
    EXPECT_FALSE(model->GetMesh().SubMeshes()[1].visible);
    scene->SetObjectMeshVisible("nobody", "Lid", true);
}

TEST_F(SceneObjectsTest, AVisibleObjectFallsBackToItsIdleLoopAfterAOneShot)
{
    LoadObjects("<object name='box' file='crate.kmd' vis='true' idle='walk'/>"
                "<object name='hidden' file='crate.kmd'/>");
    // Both objects get the same one-shot, so visibility is what separates their outcomes.
    for (const char* name : {"box", "hidden"}) {
        scene->PlayObjectAnimation(name, "Wave", false);
    }
    Model& box = *scene->GetObjectModel("box");
    Model& hidden = *scene->GetObjectModel("hidden");
    EXPECT_FALSE(box.IsLooping()) << "a played animation runs once";
    // Thirty frames of 0.1 seconds make 3 seconds, well past the 1 second of Wave.
    for (int frame = 0; frame < 30; ++frame) {
        FrameAfter(0.1);
    }
    EXPECT_TRUE(box.IsPlaying() && box.IsLooping());
    // Record 1 is Walk, taken from idle='walk'. With record 0 as the idle loop, the test could not
    // tell it from the fallback for a missing name.
    EXPECT_EQ(box.Current(), &box.RecordAt(1).animation) << "the idle record named by the file";
    EXPECT_EQ(hidden.Current(), &hidden.RecordAt(2).animation) << "hidden objects are not restarted";
}

}  // namespace

namespace {

using namespace model_test;

class SceneObjectsDrawTest : public SceneObjectsTest {
protected:
    // The cube's sub-meshes drawn by one frame of the scene.
    int CubeDrawsInAFrame()
    {
        // Draws from earlier frames are dropped first, so the count covers one frame only.
        device.ClearDraws();
        FrameAfter(0.02);
        int count = 0;
        for (const DrawRecord& draw : device.Draws()) {
            // A draw counts as part of a cube when it has 8 vertices, so this holds only while
            // nothing else in the scene is drawn with that number.
            count += draw.vertexCount == 8 ? 1 : 0;
        }
        return count;
    }
};

TEST_F(SceneObjectsDrawTest, VisibleObjectsInViewAreDrawnOverTheNode)
{
    struct Case {
        const char* object;
        int draws;
    };
    // A visible cube gives two draws, one for each sub-mesh. The variable door is still 0 here, so
    // var='door' hides the box and var='!door' shows it; the box at z = -10 is behind the camera.
    const std::vector<Case> cases = {
        {"<object name='box' file='crate.kmd' pos='0,0,10' vis='true'/>", 2},
        {"<object name='box' file='crate.kmd' pos='0,0,-10' vis='true'/>", 0},
        {"<object name='box' file='crate.kmd' pos='0,0,10'/>", 0},
        {"<object name='box' file='crate.kmd' pos='0,0,10' vis='true' var='door'/>", 0},
        {"<object name='box' file='crate.kmd' pos='0,0,10' vis='true' var='!door'/>", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        LoadObjects(c.object);
        EXPECT_EQ(CubeDrawsInAFrame(), c.draws);
    }
    // Goes on with the scene of the last case, whose box is visible at z = 10. The name "lid"
    // finds "Lid", so sub-mesh names are matched ignoring case.
    scene->SetObjectMeshVisible("box", "lid", false);
    EXPECT_EQ(CubeDrawsInAFrame(), 1) << "a hidden sub-mesh is not drawn";
    EXPECT_EQ(scene->ObjectAt(0).outOfView, 0);
    // Passes a position and a quaternion without rotation. Both arrays are temporaries that live
    // only to the end of this statement.
    scene->SetLocator("box", std::array<Vec3, 1>{Vec3(0.0f, 0.0f, -10.0f)}.data(),
                      std::array<f32, 4>{0.0f, 0.0f, 0.0f, 1.0f}.data());
    EXPECT_EQ(CubeDrawsInAFrame(), 0) << "moved behind the camera";
    // The flag changes with the frame that was just run, so it has to be read after the draw count
    // and not straight after the move.
    EXPECT_EQ(scene->ObjectAt(0).outOfView, 1);
}

}  // namespace
