/*
 * Checks scene geometry, cover marks and shadows without a window, by inspecting the draws
 * recorded on a device that offers render targets. The two kinds of scenery draw are told apart by
 * vertex format and primitive type: position-only triangle lists are cover marks, textured
 * triangle fans are shadows. The tests load a room with a point light, run one frame through
 * Frame, which empties the record first, and then count. The settings must be in place before the
 * room is loaded.
 */
#include "graphics/SceneGeometry.h"
#include "tests/graphics/model/ModelFixtures.h"
#include "tests/graphics/model/SquareFixtures.h"
#include "tests/scene/WalkFixture.h"
#include "tests/support/RenderTargetDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace model_test;

// The two vectors are half edges from the centre, and the square faces along their cross product;
// the order of the vectors thus decides which side is the front.
SubMesh Square(const char* name, const Vec3& centre, const Vec3& u, const Vec3& v)
{
    SubMesh subMesh;
    CopyBounded(subMesh.name, name);
    AddSquare(subMesh, centre, u, v);
    FinishSubMesh(subMesh);
    return subMesh;
}

// The room as stored: the geometry turns it half about y, so (x, y, z) lies at (-x, y, -z).
// In the scene: a wall at z = 14 facing the eye at the origin, a floor at y = -1.2 facing up from
// z = 4 to 20, and a wall far to the side at x = 60.
std::string RoomMeshBytes()
{
    Mesh mesh;
    SetMaterialNames(mesh, {"Plaster"});
    // Stored, this faces (3,0,0) x (0,3,0), along +z; the half turn makes that -z, towards the
    // eye, and moves the wall from z = -14 to 14.
    mesh.SubMeshes().push_back(Square("Wall", {0.0f, 0.0f, -14.0f}, {3.0f, 0.0f, 0.0f}, {0.0f, 3.0f, 0.0f}));
    mesh.SubMeshes().push_back(Square("Floor", {0.0f, -1.2f, -12.0f}, {0.0f, 0.0f, 8.0f}, {4.0f, 0.0f, 0.0f}));
    // Lands at x = 60 and spans 57 to 63, far enough aside that a crate near the middle must not
    // cause it to be drawn.
    mesh.SubMeshes().push_back(Square("Side", {-60.0f, 0.0f, -14.0f}, {3.0f, 0.0f, 0.0f}, {0.0f, 3.0f, 0.0f}));
    return MeshBytes(mesh);
}

// A closed cube of side 2 about its origin.
std::string CubeMeshBytes()
{
    Mesh mesh;
    SetMaterialNames(mesh, {"Paint"});
    SubMesh body;
    AddCube(body);
    FinishSubMesh(body);
    mesh.SubMeshes().push_back(body);
    return MeshBytes(mesh);
}

// The walk scene over a device with render targets, a room geometry and a crate model; the
// hall's scene camera looks along +z from the origin.
class SceneShadowsTest : public WalkTest {
protected:
    SceneShadowsTest()
    {
        // Installed in the constructor, so the device with render targets is there before a test
        // loads its scene.
        targets.Install();
        settings.dynamicShadow = 1;
        settings.shadowDetail = 256;
        WriteNode("room.kms", RoomMeshBytes());
        data.Write("level_00/Models/cube.kms", CubeMeshBytes());
        data.Write("level_00/Models/crate.kmd", "<model><animations><anim name='Idle' kms='cube.kms'/></animations></model>");
    }

    // The scene with the room, a point light straight above (0, 0, 10) and the objects.
    void LoadRoom(const std::string& objects, const std::string& model = "<model file='room.kms'/>")
    {
        // The light hangs above (0, 0, 10), where the tests place their crate. The model text is
        // inserted as it is, so a caller can pass a broken element or append further sections to
        // it.
        LoadWalkScene(model + "<lights><point color='1,1,1' pos='0,6,10' shadow='true'/></lights><objects>" + objects +
                      "</objects>");
    }

    // The first vertex of each position-only triangle list: the scenery drawn for cover marks.
    std::vector<Vec3> CoverDraws() const
    {
        std::vector<Vec3> firsts;
        for (const DrawRecord& draw : targets.Draws()) {
            // Shadow fans carry a texture coordinate as well, so the exact format comparison keeps
            // them out. The first vertex is enough to recognise which part of the room was drawn.
            if (draw.vertexFormat == VertexFormat::Position && draw.type == static_cast<u32>(PrimitiveType::TriangleList)) {
                firsts.push_back(draw.VerticesAs<Vec3>().front());
            }
        }
        return firsts;
    }
    i32 ShadowDraws() const
    {
        i32 count = 0;
        for (const DrawRecord& draw : targets.Draws()) {
            // Needs both the format with one texture coordinate and the fan type, which keeps
            // cover marks from counting as shadows.
            count += draw.vertexFormat == (VertexFormat::Position | VertexFormat::TexCoord1) &&
                             draw.type == static_cast<u32>(PrimitiveType::TriangleFan)
                         ? 1
                         : 0;
        }
        return count;
    }
    void Frame()
    {
        // Without this the draws of earlier frames would add to the counts, and a check for no
        // draws could fail on old ones.
        targets.ClearDraws();
        FrameAfter(0.01);
    }

    RenderTargetDevice targets;
};

TEST_F(SceneShadowsTest, TheModelElementLoadsTurnedGeometry)
{
    LoadRoom("");
    const SceneGeometry* const geometry = scene->Geometry();
    ASSERT_NE(geometry, nullptr);
    // Parts keep the order of the stored mesh: 0 is the wall, 1 the floor and 2 the side wall.
    ASSERT_EQ(geometry->PartCount(), 3);
    EXPECT_NEAR(geometry->PartAt(0).box.min.z, 14.0f, 1e-4f);
    // The stored centre x = -60 turns to 60, and the half width of 3 puts the near edge at 57.
    EXPECT_NEAR(geometry->PartAt(2).box.min.x, 57.0f, 1e-4f);
    EXPECT_EQ(scene->Shadows().Size(), 256) << "the ShadowDetail setting";
    EXPECT_TRUE(scene->Shadows().HasRenderTarget());
}

TEST_F(SceneShadowsTest, AMissingOrEscapingModelLeavesNoGeometryNorShadows)
{
    // Covers a file that does not exist, a path that climbs out of its folder, and an element
    // without a file. The crate is visible and casts a shadow in each case, so the missing draws
    // come from the missing geometry.
    for (const char* model : {"<model file='gone.kms'/>", "<model file='..\\..\\room.kms'/>", "<model/>"}) {
        SCOPED_TRACE(model);
        LoadRoom("<object name='crate' file='crate.kmd' pos='0,0,10' vis='true' shadow='true'/>", model);
        EXPECT_EQ(scene->Geometry(), nullptr);
        Frame();
        EXPECT_TRUE(CoverDraws().empty());
        EXPECT_EQ(ShadowDraws(), 0);
    }
}

TEST_F(SceneShadowsTest, AnObjectBoxCoversTheSceneryBehindItOnce)
{
    struct Case {
        const char* objects;
        std::size_t walls;
    };
    // Two crates that overlap in view still give one wall draw, not two. An object without "vis"
    // starts hidden, unlike a particle effect, and a crate at z = -10 is behind the eye; neither
    // marks anything.
    const std::vector<Case> cases = {
        {"<object name='crate' file='crate.kmd' pos='0,0,10' vis='true'/>", 1},
        {"<object name='a' file='crate.kmd' pos='0,0,10' vis='true'/>"
         "<object name='b' file='crate.kmd' pos='0.5,0,10' vis='true'/>",
         1},
        {"<object name='crate' file='crate.kmd' pos='0,0,10' vis='true' cover='false'/>", 0},
        {"<object name='crate' file='crate.kmd' pos='0,0,10'/>", 0},
        {"<object name='crate' file='crate.kmd' pos='0,0,-10' vis='true'/>", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.objects);
        LoadRoom(c.objects);
        Frame();
        std::size_t walls = 0;
        for (const Vec3& first : CoverDraws()) {
            EXPECT_LT(first.x, 50.0f) << "the wall to the side lies outside the box's view";
            // The wall lies at z = 14, while the floor's corners are at z = 4 and 20, so this band
            // counts the wall alone.
            walls += first.z > 13.9f && first.z < 14.1f ? 1 : 0;
        }
        EXPECT_EQ(walls, c.walls);
    }
}

TEST_F(SceneShadowsTest, ShadowsFollowTheObjectFlagTheLightAndTheDynamicShadowSetting)
{
    struct Case {
        const char* name;
        const char* objects;
        bool dynamicShadow;
        bool shadowed;
    };
    const std::vector<Case> cases = {
        {"casting", "<object name='crate' file='crate.kmd' pos='0,0,10' vis='true' shadow='true'/>", true, true},
        {"setting off", "<object name='crate' file='crate.kmd' pos='0,0,10' vis='true' shadow='true'/>", false, false},
        {"not casting", "<object name='crate' file='crate.kmd' pos='0,0,10' vis='true'/>", true, false},
        {"hidden", "<object name='crate' file='crate.kmd' pos='0,0,10' shadow='true'/>", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before LoadRoom, and on every pass, because the value of the previous case would
        // otherwise remain.
        settings.dynamicShadow = c.dynamicShadow ? 1 : 0;
        LoadRoom(c.objects);
        Frame();
        EXPECT_EQ(ShadowDraws() > 0, c.shadowed);
        EXPECT_EQ(targets.log.drawsInside > 0, c.shadowed) << "the silhouette is rendered into the target";
        // Rows whose crate is visible must give cover marks even with shadows off; the hidden row
        // is left out because it has nothing to cover.
        if (std::string(c.objects).find("vis='true'") != std::string::npos) {
            EXPECT_FALSE(CoverDraws().empty()) << "cover marks do not depend on shadows";
        }
        // Frame clears only the draws, so the count of draws inside the target is reset here, or a
        // casting case would make the next one look shadowed.
        targets.log = {};
    }
}

TEST_F(SceneShadowsTest, AnEffectMarkedCoverCoversTheSceneryAroundIt)
{
    // Both movies fill the same area and name no file, so a cover mark does not depend on a
    // picture. Only "near" covers, by default.
    LoadRoom("", "<model file='room.kms'/><particles><movie name='near' side='N' min='284,284' max='484,484'/>"
                 "<movie name='open' side='N' min='284,284' max='484,484' cover='false'/></particles>");
    Frame();
    EXPECT_FALSE(CoverDraws().empty());
    // The flag is changed on the loaded scene and takes effect in the next frame. "open" is still
    // there, so an empty result also shows that cover='false' makes no marks.
    scene->FindEffect("near")->cover = 0;
    Frame();
    EXPECT_TRUE(CoverDraws().empty());
}

}  // namespace
