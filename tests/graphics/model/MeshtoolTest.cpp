/*
 * Runs the meshtool command line in a temporary folder and checks its output with the engine's own
 * readers. The usual path is to have the tool write a mesh, animation or model description, load
 * that file through Mesh, Animation or Model, and then compare the tool's info text with the same
 * facts. Later steps depend on files written by earlier ones, so those runs assert status 0 first.
 * The last test feeds the tool damaged files and bad arguments and expects status 1 with a message
 * on stderr.
 */
#include "graphics/Animation.h"
#include "graphics/Mesh.h"
#include "graphics/Model.h"
#include "tests/graphics/pano/PanoramaFixtures.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using pano_test::Quoted;
using pano_test::RunTool;
using pano_test::ToolResult;

class MeshtoolTest : public testing::Test {
protected:
    ToolResult Meshtool(const std::string& arguments) const { return RunTool(folder, "meshtool", arguments); }
    // Quoted for use inside a command line; DiskPath gives the same file unquoted for the engine's
    // loaders.
    std::string Path(const std::string& name) const { return Quoted(folder.Path() / name); }
    std::string DiskPath(const std::string& name) const { return (folder.Path() / name).string(); }

    TempFolder folder;
};

TEST_F(MeshtoolTest, ShapesReadBackThroughTheEngineWithSeveralRuns)
{
    struct Case {
        const char* arguments;
        i32 subMeshes;
        u32 firstIndices;
        BoundingBox box;
    };
    // Six indices make a square: a box's first part has its four sides, 4 * 6 = 24; a grid of 4 by
    // 4 cells has 16 * 6 = 96; a tube of 8 segments and 4 rings has 32 * 6 = 192. The boxes are
    // centre plus and minus half the size, so --size 2 4 6 around (1, 0, 0) spans x from 0 to 2.
    const Case cases[] = {
        {"box X --size 2 4 6 --centre 1 0 0", 2, 24, BoundingBox({0, -2, -3}, {2, 2, 3})},
        {"box X --swap-corners", 2, 24, BoundingBox({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f})},
        {"grid X --cells 4 --size 2", 1, 96, BoundingBox({-1, 0, -1}, {1, 0, 1})},
        {"grid X --cells 2 --size 4 --centre 1 -3 10", 1, 24, BoundingBox({-1, -3, 8}, {3, -3, 12})},
        {"tube X --segments 8 --rings 4 --radius 1 --height 3", 1, 192, BoundingBox({-1, 0, -1}, {1, 3, 1})},
    };
    for (const Case& c : cases) {
        std::string arguments = c.arguments;
        // The X stands for the output path, which is known only at run time. Each case must
        // contain " X", or the replace would throw.
        arguments.replace(arguments.find(" X"), 2, " " + Path("shape.kms"));
        const ToolResult written = Meshtool(arguments);
        ASSERT_EQ(written.status, 0) << written.err;
        Mesh mesh;
        ASSERT_TRUE(mesh.LoadFile(DiskPath("shape.kms").c_str())) << c.arguments;
        ASSERT_EQ(mesh.SubMeshCount(), c.subMeshes) << c.arguments;
        EXPECT_EQ(mesh.SubMeshAt(0).indices.size(), c.firstIndices) << c.arguments;
        EXPECT_GE(mesh.SubMeshAt(0).ranges.size(), 1u);
        EXPECT_EQ(mesh.MaterialNameCount(), 2);
        // The box of a freshly loaded mesh includes the origin. For the grid at y = -3 that would
        // make max.y 0, so the bounds are first taken from the vertices.
        mesh.RecomputeBounds();
        EXPECT_NEAR(mesh.Box().min.x, c.box.min.x, 1e-5f) << c.arguments;
        EXPECT_NEAR(mesh.Box().max.y, c.box.max.y, 1e-5f) << c.arguments;
        EXPECT_NEAR(mesh.Box().max.z, c.box.max.z, 1e-5f) << c.arguments;
        for (i32 i = 0; i < mesh.SubMeshCount(); ++i) {
            const SubMesh& subMesh = mesh.SubMeshAt(i);
            // Also holds for --swap-corners: whichever corner comes first in the file, the reader
            // must give min and max in order.
            EXPECT_LE(subMesh.box.min.x, subMesh.box.max.x) << c.arguments;
            EXPECT_LE(subMesh.box.min.y, subMesh.box.max.y) << c.arguments;
        }
    }
}

TEST_F(MeshtoolTest, InfoPrintsWhatTheReaderSees)
{
    ASSERT_EQ(Meshtool("box " + Path("box.kms") + " --materials Wood,METAL").status, 0);
    const ToolResult info = Meshtool("info " + Path("box.kms"));
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("submeshes 2 materials 2"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("material 1 \"METAL\""), std::string::npos) << info.out;
    // The two caps have four vertices and six indices each. Sub-meshes and materials are numbered
    // from 0, so Caps is the second part.
    EXPECT_NE(info.out.find("submesh 1 \"Caps\" vertices 8 indices 12 ranges 1"), std::string::npos) << info.out;
    // Caps has a single range, so a range numbered 1 belongs to the first part, whose 24 indices
    // are shared between two materials.
    EXPECT_NE(info.out.find("  range 1 material 1 indices 12"), std::string::npos) << info.out;
}

TEST_F(MeshtoolTest, AnimationsOfEveryVersionAndBindingKindReadBackAndMoveTheMesh)
{
    ASSERT_EQ(Meshtool("box " + Path("box.kms")).status, 0);
    ASSERT_EQ(Meshtool("tube " + Path("tube.kms") + " --rings 8").status, 0);
    struct Case {
        const char* options;
        const char* mesh;
        i32 tracks;
        bool skinned;
    };
    // The file is a.ksa in each round, overwritten by the next. --keyless-track adds a third
    // track, which the reader must count although it has no keys.
    const Case cases[] = {
        {"--v10 --rigid", "box.kms", 2, false},
        {"--v11 --rigid --keyless-track", "box.kms", 3, false},
        {"--v10 --skinned --parent-after-child", "tube.kms", 2, true},
        {"--v11 --skinned --angle 90", "tube.kms", 2, true},
    };
    for (const Case& c : cases) {
        const ToolResult written =
            Meshtool("anim " + Path("a.ksa") + " " + c.options + " --mesh " + Path(c.mesh) + " --length 2");
        ASSERT_EQ(written.status, 0) << written.err;
        Animation animation;
        ASSERT_TRUE(animation.LoadFile(DiskPath("a.ksa").c_str())) << c.options;
        EXPECT_EQ(animation.TrackCount(), c.tracks) << c.options;
        EXPECT_FLOAT_EQ(animation.Length(), 2.0f);
        EXPECT_EQ(animation.BindingAt(0).skinned != 0, c.skinned) << c.options;
        Mesh mesh;
        ASSERT_TRUE(mesh.LoadFile(DiskPath(c.mesh).c_str()));
        // Rest and moved boxes must both come from the vertices. Otherwise dropping the origin
        // from the box could look like movement.
        mesh.RecomputeBounds();
        const BoundingBox rest = mesh.Box();
        animation.BindMesh(&mesh);
        // Half of --length 2. Evaluate works out the pose and ApplyToMesh writes it into the bound
        // mesh, so this order matters.
        animation.Evaluate(1.0f);
        animation.ApplyToMesh();
        mesh.RecomputeBounds();
        EXPECT_FALSE(mesh.Box() == rest) << c.options << ": half-way the mesh has moved";
        const ToolResult info = Meshtool("info " + Path("a.ksa"));
        ASSERT_EQ(info.status, 0) << info.err;
        EXPECT_NE(info.out.find("tracks " + std::to_string(c.tracks)), std::string::npos) << info.out;
    }
}

TEST_F(MeshtoolTest, ModelDescriptionsNameTheFilesAndMaterialsTheModelLoads)
{
    ASSERT_EQ(Meshtool("box " + Path("box.kms") + " --materials Paint,Metal").status, 0);
    ASSERT_EQ(Meshtool("anim " + Path("turn.ksa") + " --v11 --rigid --mesh " + Path("box.kms")).status, 0);
    // File names in the description are given without a folder; the model looks for them beside
    // box.kmd. The second record has no --ksa and so no animation of its own.
    const ToolResult written = Meshtool("model " + Path("box.kmd") +
                                        " --anim Turn box.kms --ksa turn.ksa --anim Still box.kms"
                                        " --material PAINT --color 1,0.5,0,1 --material metal --texture metal.tga");
    ASSERT_EQ(written.status, 0) << written.err;
    Model model;
    ASSERT_TRUE(model.Load((folder.WindowsPath() + "\\box.kmd").c_str()));
    ASSERT_EQ(model.RecordCount(), 2);
    EXPECT_STREQ(model.RecordAt(0).animFile, "turn.ksa");
    ASSERT_EQ(model.Materials().Count(), 2);
    // No metal.tga is written in this test. The path is still set and the material still bound
    // below, so a model loads without its texture files.
    EXPECT_EQ(std::string(model.Materials().At(1).TexturePath()), folder.WindowsPath() + "\\metal.tga");
    // Found although the record is called "Turn", just as PAINT and metal match the mesh's Paint
    // and Metal.
    ASSERT_TRUE(model.SetAnimation("turn"));
    EXPECT_EQ(model.Current()->TrackCount(), 2);
    EXPECT_NE(model.GetMesh().MaterialRefAt(1).material, nullptr);
    const ToolResult info = Meshtool("info " + Path("box.kmd"));
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("record 0 \"Turn\" mesh \"box.kms\" animation \"turn.ksa\""), std::string::npos)
        << info.out;
    EXPECT_NE(info.out.find("unbound materials 0"), std::string::npos) << info.out;

    // The tool writes a description without looking for the mesh it names. The gap shows up in
    // info, which must fail and name the record.
    ASSERT_EQ(Meshtool("model " + Path("lost.kmd") + " --anim Gone gone.kms").status, 0);
    const ToolResult lost = Meshtool("info " + Path("lost.kmd"));
    EXPECT_EQ(lost.status, 1);
    EXPECT_NE(lost.err.find("Gone"), std::string::npos) << lost.err;
}

TEST_F(MeshtoolTest, FilesThatDoNotFitAndBadArgumentsEndWithStatusOne)
{
    // A valid magic followed by just the four bytes where the sub-mesh count stands, and nothing
    // after them.
    folder.Write("junk.kms", "KMS10\xff\xff\xff\x7f");
    folder.Write("text.kms", "hello");
    folder.Write("broken.kmd", "<model><animations>");
    // The lengths are passed because the data holds zero bytes; a plain C string would end at the
    // first one.
    folder.Write("junk.ksa", std::string("KSA11\x01\0\0\0\0\0\0\0\0\0\0\0", 17) + std::string("\0\0\x05\0\0\0\0", 7));
    // Damaged or missing inputs, wrong options and an unknown shape. The 400 by 400 tube has at
    // least 160000 vertices, more than 16-bit indices can address.
    const std::string cases[] = {
        "info " + Path("junk.kms"),
        "info " + Path("text.kms"),
        "info " + Path("junk.ksa"),
        "info " + Path("missing.kms"),
        "box " + Path("b.kms") + " --size 1 2",
        "tube " + Path("t.kms") + " --segments 400 --rings 400",
        "grid " + Path("g.kms") + " --wobble",
        "cone " + Path("c.kms"),
        "model " + Path("m.kmd"),
        "model " + Path("m.kmd") + " --texture a.tga",
        "info " + Path("broken.kmd"),
        "anim " + Path("a.ksa") + " --rigid --mesh " + Path("junk.kms"),
        "anim " + Path("a.ksa") + " --v10 --rigid --mesh " + Path("junk.kms"),
        "anim " + Path("a.ksa") + " --v10 --skinned --mesh " + Path("missing.kms") + " --length 0",
    };
    for (const std::string& arguments : cases) {
        const ToolResult result = Meshtool(arguments);
        EXPECT_EQ(result.status, 1) << arguments;
        // Status 1 alone is not enough; the tool must also say something on stderr.
        EXPECT_FALSE(result.err.empty()) << arguments;
    }
}

}  // namespace
