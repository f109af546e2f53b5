/*
 * Checks reading, refusing, posing and drawing meshes, mostly on one small two-part mesh. Reading
 * tests turn a mesh into bytes with the shared fixtures, alter the bytes or the mesh where needed,
 * and read them back; one test spells the format out by hand so that writer and reader cannot
 * share a mistake. Refusal cases are parameters of a single test that also demands the target mesh
 * keep its old content. Drawing tests bind materials from XML, render to a recording device and
 * compare the draws.
 */
#include "graphics/Material.h"
#include "graphics/Mesh.h"
#include "tests/graphics/model/HandWrittenBytes.h"
#include "tests/graphics/model/ModelFixtures.h"
#include "tests/support/RecordingRenderDevice.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <functional>
#include <numbers>

namespace {

using namespace model_test;

// Body has nine indices in two runs, six for material 0 and three for material 1; Lid has three
// for material 1. A run stores no start: it begins where the run before it ended, so the counts
// must add up to no more than the indices. A full render gives three draws.
Mesh TwoPartMesh()
{
    Mesh mesh;
    SetMaterialNames(mesh, {"Wood", "Glass"});
    mesh.SubMeshes().push_back(MakeSubMesh("Body", 4, {0, 1, 2, 0, 2, 3, 1, 2, 3}, {{0, 0, 6}, {1, 0, 3}}));
    mesh.SubMeshes().push_back(MakeSubMesh("Lid", 3, {0, 1, 2}, {{1, 0, 3}}));
    return mesh;
}

TEST(MeshReadTest, WrittenMeshReadsBackWithNamesCountsAndRuns)
{
    Mesh read;
    ASSERT_TRUE(ReadMeshBytes(read, MeshBytes(TwoPartMesh())));
    ASSERT_EQ(read.SubMeshCount(), 2);
    ASSERT_EQ(read.MaterialNameCount(), 2);
    EXPECT_STREQ(read.MaterialRefAt(1).name, "Glass");
    const SubMesh& body = read.SubMeshAt(0);
    EXPECT_STREQ(body.name, "Body");
    EXPECT_EQ(body.vertices.size(), 4u);
    EXPECT_EQ(body.indices.size(), 9u);
    ASSERT_EQ(body.ranges.size(), 2u);
    EXPECT_EQ(body.ranges[1].materialIndex, 1);
    EXPECT_EQ(body.ranges[1].indexCount, 3u);
    EXPECT_TRUE(body.visible);
    EXPECT_FLOAT_EQ(read.SubMeshAt(1).vertices[2].x, 2.0f);
}

TEST(MeshReadTest, AFileWrittenByHandFromTheFormatReadsFieldByField)
{
    HandWrittenBytes file;
    // The magic's five bytes, then the sub-mesh count and the material name count, 13 bytes in all
    // before the first name.
    file.Chars("KMS10").U32(1).U32(2);
    // Four vertices and three indices: the two counts cannot stand in for each other.
    file.Name("Hull").U32(4).U32(3).U32(2);
    // Two box corners in mixed order, then the sub-mesh matrix. The reader sorts each axis, so y
    // comes back as 2 to 5 although 5 is written first.
    file.F32({1, 5, -2}).F32({-1, 2, 3}).Translation(0, 10, 0);
    // Eight floats per vertex: position, normal, then u and v.
    file.F32({1, 2, 3, 0, 1, 0, 0.25f, 0.5f}).F32({4, 5, 6, 0, 0, 1, 0.75f, 1}).F32({7, 8, 9, 1, 0, 0, 0, 0});
    file.F32({-3, -2, -1, 0, -1, 0, 0.5f, 0.125f});
    file.U16(2).U16(0).U16(3);
    // A run is a material index, a 16-bit field and an index count. The odd value in the middle
    // field shows that the reader accepts the run whatever stands there.
    file.U16(1).U16(0xBEEF).U32(2).U16(0).U16(0).U32(1);
    file.Name("Sail").Name("Mast");
    Mesh read;
    ASSERT_TRUE(ReadMeshBytes(read, file.Text()));
    ASSERT_EQ(read.SubMeshCount(), 1);
    const SubMesh& hull = read.SubMeshAt(0);
    EXPECT_STREQ(hull.name, "Hull");
    EXPECT_TRUE(hull.visible);
    EXPECT_EQ(hull.box.min, Vec3(-1.0f, 2.0f, -2.0f));
    EXPECT_EQ(hull.box.max, Vec3(1.0f, 5.0f, 3.0f));
    // Elements 12 to 14 of the matrix hold the translation, so the 10 along y is found at 13.
    EXPECT_FLOAT_EQ(hull.matrix.m[13], 10.0f);
    EXPECT_FLOAT_EQ(hull.matrix.m[0], 1.0f);
    ASSERT_EQ(hull.vertices.size(), 4u);
    const MeshVertex& second = hull.vertices[1];
    EXPECT_EQ(second.Position(), Vec3(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(second.Normal(), Vec3(0.0f, 0.0f, 1.0f));
    EXPECT_FLOAT_EQ(second.u, 0.75f);
    EXPECT_FLOAT_EQ(second.v, 1.0f);
    EXPECT_FLOAT_EQ(hull.vertices[0].v, 0.5f);
    EXPECT_FLOAT_EQ(hull.vertices[2].x, 7.0f);
    EXPECT_EQ(hull.vertices[3].Position(), Vec3(-3.0f, -2.0f, -1.0f));
    EXPECT_FLOAT_EQ(hull.vertices[3].v, 0.125f);
    EXPECT_EQ(hull.indices, (std::vector<u16>{2, 0, 3}));
    ASSERT_EQ(hull.ranges.size(), 2u);
    EXPECT_EQ(hull.ranges[0].materialIndex, 1);
    EXPECT_EQ(hull.ranges[0].indexCount, 2u);
    EXPECT_EQ(hull.ranges[1].materialIndex, 0);
    EXPECT_EQ(hull.ranges[1].indexCount, 1u);
    ASSERT_EQ(read.MaterialNameCount(), 2);
    EXPECT_STREQ(read.MaterialRefAt(0).name, "Sail");
    EXPECT_STREQ(read.MaterialRefAt(1).name, "Mast");
    EXPECT_EQ(read.MaterialRefAt(1).material, nullptr);
}

TEST(MeshReadTest, BoxCornersInEitherOrderGiveMinAndMaxPerAxis)
{
    Mesh mesh = TwoPartMesh();
    mesh.SubMeshes().resize(1);
    // x and y have the larger value in the first corner, z in the second. Swapping whole corners
    // would not be enough; min and max have to be taken per axis.
    mesh.SubMeshes()[0].box = BoundingBox({1.0f, 5.0f, -2.0f}, {-1.0f, 2.0f, 3.0f});
    Mesh read;
    ASSERT_TRUE(ReadMeshBytes(read, MeshBytes(mesh)));
    EXPECT_EQ(read.SubMeshAt(0).box, BoundingBox({-1.0f, 2.0f, -2.0f}, {1.0f, 5.0f, 3.0f}));
}

TEST(MeshReadTest, MeshBoxHoldsTheOriginUntilRecomputedFromTheVertices)
{
    Mesh mesh;
    SetMaterialNames(mesh, {"Wood"});
    SubMesh far = MakeSubMesh("Far", 3, {0, 1, 2}, {{0, 0, 3}});
    for (MeshVertex& vertex : far.vertices) {
        // Moves the vertices from x = 0..2 to x = 10..12, away from the origin.
        vertex.x += 10.0f;
    }
    far.RecomputeBox();
    mesh.SubMeshes().push_back(far);
    Mesh read;
    ASSERT_TRUE(ReadMeshBytes(read, MeshBytes(mesh)));
    // After reading, the mesh box still includes the origin, so its min.x is 0 and not 10. Code
    // that needs the tight box has to call RecomputeBounds first.
    EXPECT_FLOAT_EQ(read.Box().min.x, 0.0f);
    read.RecomputeBounds();
    EXPECT_FLOAT_EQ(read.Box().min.x, 10.0f);
    EXPECT_FLOAT_EQ(read.Box().max.x, 12.0f);
}

TEST(MeshReadTest, LongNamesAreCutTo99CharactersAndTheRestIsSkipped)
{
    Mesh mesh = TwoPartMesh();
    std::string bytes = MeshBytes(mesh);
    // Rebuild the first name as 150 characters by hand: length field at offset 13.
    const std::string longName(150, 'n');
    const u16 length = static_cast<u16>(longName.size());
    // Replaces the two length bytes and the four letters of "Body". The length is copied in the
    // host's byte order.
    bytes.replace(13, 2 + 4, std::string(reinterpret_cast<const char*>(&length), 2) + longName);
    Mesh read;
    ASSERT_TRUE(ReadMeshBytes(read, bytes));
    EXPECT_EQ(std::string(read.SubMeshAt(0).name), std::string(99, 'n'));
    // The second name reads correctly only if the reader stepped over the 51 characters it did not
    // keep.
    EXPECT_STREQ(read.SubMeshAt(1).name, "Lid");
}

// One damaged file. The text in what becomes part of the test's name, so it must be unique and
// made of letters, digits or underscores. The bytes come from a function, so they are built when
// the test runs and not at registration.
struct BadMeshCase {
    const char* what;
    std::function<std::string()> bytes;
};

class MeshRefusedTest : public testing::TestWithParam<BadMeshCase> {};

TEST_P(MeshRefusedTest, IsRefusedAndLeavesTheMeshAsItWas)
{
    Mesh mesh;
    // Fills the mesh with good content first, so that a refused read which had already stored
    // something would show in the checks below.
    ASSERT_TRUE(ReadMeshBytes(mesh, MeshBytes(TwoPartMesh())));
    EXPECT_FALSE(ReadMeshBytes(mesh, GetParam().bytes()));
    EXPECT_EQ(mesh.SubMeshCount(), 2);
    EXPECT_EQ(mesh.MaterialNameCount(), 2);
    EXPECT_STREQ(mesh.SubMeshAt(1).name, "Lid");
}

// Overwrites four bytes without changing the length, in the host's byte order. The string is taken
// by value, so the caller's copy stays as it was; the offset must lie inside it.
std::string WithU32At(std::string bytes, const std::size_t offset, const u32 value)
{
    bytes.replace(offset, 4, std::string(reinterpret_cast<const char*>(&value), 4));
    return bytes;
}

// For faults that are easier to make in the mesh than at a byte offset: the change runs on a fresh
// TwoPartMesh, which is then written out.
std::string MutatedMesh(const std::function<void(Mesh&)>& change)
{
    Mesh mesh = TwoPartMesh();
    change(mesh);
    return MeshBytes(mesh);
}

// The first sub-mesh's head starts after its 2 + 4 name bytes at offset 13.
constexpr std::size_t kFirstVertexCount = 13 + 2 + 4;

// Offsets 5 and 9 are the sub-mesh and material counts; the index count follows the first vertex
// count by four bytes. The huge vertex count times 32 bytes is 2^33, which would wrap to 0 in 32
// bits. The last three cases each go one too far: material 2 of two names, runs of 6 + 4 indices
// where there are nine, and index 3 of three vertices.
INSTANTIATE_TEST_SUITE_P(
    Cases, MeshRefusedTest,
    testing::Values(
        BadMeshCase{"WrongMagic", [] { return "KMS11" + MeshBytes(TwoPartMesh()).substr(5); }},
        BadMeshCase{"Empty", [] { return std::string(); }},
        BadMeshCase{"HeadOnly", [] { return MeshBytes(TwoPartMesh()).substr(0, 13); }},
        BadMeshCase{"Truncated", [] {
                        const std::string bytes = MeshBytes(TwoPartMesh());
                        // The material names end the file, so cutting three bytes leaves the last
                        // one, "Glass", as "Gl" under a length of five.
                        return bytes.substr(0, bytes.size() - 3);
                    }},
        BadMeshCase{"HugeSubMeshCount", [] { return WithU32At(MeshBytes(TwoPartMesh()), 5, 0x7fffffffu); }},
        BadMeshCase{"HugeMaterialCount", [] { return WithU32At(MeshBytes(TwoPartMesh()), 9, 0xffffffffu); }},
        BadMeshCase{"HugeVertexCount",
                    [] { return WithU32At(MeshBytes(TwoPartMesh()), kFirstVertexCount, 0x10000000u); }},
        BadMeshCase{"HugeIndexCount",
                    [] { return WithU32At(MeshBytes(TwoPartMesh()), kFirstVertexCount + 4, 0xfffffff0u); }},
        BadMeshCase{"MaterialIndexPastTheNames",
                    [] { return MutatedMesh([](Mesh& mesh) { mesh.SubMeshes()[1].ranges[0].materialIndex = 2; }); }},
        BadMeshCase{"RunsPastTheIndices",
                    [] { return MutatedMesh([](Mesh& mesh) { mesh.SubMeshes()[0].ranges[1].indexCount = 4; }); }},
        BadMeshCase{"IndexPastTheVertices",
                    [] { return MutatedMesh([](Mesh& mesh) { mesh.SubMeshes()[1].indices[2] = 3; }); }}),
    [](const testing::TestParamInfo<BadMeshCase>& info) { return std::string(info.param.what); });

TEST(MeshPoseTest, SubMeshMatricesMoveVerticesTurnNormalsAndRecomputeBoxes)
{
    Mesh mesh = TwoPartMesh();
    Matrix4 quarterTurn;
    // A quarter turn about z with a shift of 5 along z takes vertex 3 from (3, 0, 0) to (0, 3, 5).
    // Its normal (0, 1, 0) turns to (-1, 0, 0) and must not pick up the shift.
    quarterTurn.SetRotationXYZ({0.0f, 0.0f, std::numbers::pi_v<f32> / 2.0f});
    quarterTurn.SetTranslation({0.0f, 0.0f, 5.0f});
    mesh.SubMeshes()[0].matrix = quarterTurn;
    mesh.ApplySubMeshMatrices();
    const MeshVertex& moved = mesh.SubMeshAt(0).vertices[3];
    EXPECT_NEAR(moved.x, 0.0f, 1e-5f);
    EXPECT_NEAR(moved.y, 3.0f, 1e-5f);
    EXPECT_NEAR(moved.z, 5.0f, 1e-5f);
    EXPECT_NEAR(moved.nx, -1.0f, 1e-5f);
    EXPECT_NEAR(mesh.SubMeshAt(0).box.max.y, 3.0f, 1e-5f);
    EXPECT_NEAR(mesh.Box().max.z, 5.0f, 1e-5f);
    // Lid's matrix was left alone, so its vertices stay where they were.
    EXPECT_FLOAT_EQ(mesh.SubMeshAt(1).vertices[2].x, 2.0f);
    mesh.Scale(2.0f, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(mesh.SubMeshAt(1).vertices[2].x, 4.0f);
    // Scale has to refresh the mesh box along with the vertices: Lid's far end goes from x = 2 to
    // 4.
    EXPECT_FLOAT_EQ(mesh.Box().max.x, 4.0f);
}

TEST(MeshPoseTest, SubMeshesAreFoundAndHiddenWithoutRegardToCase)
{
    Mesh mesh = TwoPartMesh();
    EXPECT_EQ(mesh.FindSubMesh("lID"), &mesh.SubMeshAt(1));
    EXPECT_EQ(mesh.FindSubMesh("Handle"), nullptr);
    // An unknown name changes nothing and gives null; a known one gives the sub-mesh that was
    // changed.
    EXPECT_EQ(mesh.SetSubMeshVisible("handle", false), nullptr);
    EXPECT_EQ(mesh.SetSubMeshVisible("BODY", false), &mesh.SubMeshAt(0));
    EXPECT_FALSE(mesh.SubMeshAt(0).visible);
}

class MeshDrawTest : public testing::Test {
protected:
    void SetUp() override { device.Install(); }

    // A materials element whose materials have colour textures.
    void LoadColours(const char* const xml)
    {
        document.Parse(xml);
        materials.Load(*document.RootElement(), "Models\\box\\");
    }

    // Declared first so that it is destroyed last: the materials release their textures on it when
    // they go.
    RecordingRenderDevice device;
    TiXmlDocument document;
    MaterialList materials;
};

TEST_F(MeshDrawTest, EachRunIsDrawnWithItsMaterialAndAnUnboundRunKeepsTheTextureBefore)
{
    Mesh mesh = TwoPartMesh();
    // WOOD matches the mesh's "Wood" because case is ignored. Glass gets no material here, and
    // that leaves its two runs unbound.
    LoadColours("<materials><material name='WOOD'><color rgba='1,0,0,1'/></material></materials>");
    mesh.BindMaterials(materials);
    ASSERT_NE(mesh.MaterialRefAt(0).material, nullptr);
    EXPECT_EQ(mesh.MaterialRefAt(1).material, nullptr);
    mesh.Render();
    const std::vector<DrawRecord>& draws = device.Draws();
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].indices, (std::vector<u16>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(draws[1].indices, (std::vector<u16>{1, 2, 3}));
    ASSERT_NE(draws[0].texture, nullptr);
    EXPECT_EQ(draws[0].texture->PixelAt(2, 2), PackArgb(255, 0, 0, 255));
    // An unbound run sets no texture, so the draw uses whichever was set before it, here Wood's
    // red one.
    EXPECT_EQ(draws[1].texture, draws[0].texture);
    EXPECT_EQ(draws[2].texture, draws[0].texture);
    EXPECT_EQ(draws[0].vertexFormat, kMeshVertexFormat);
    EXPECT_EQ(draws[0].vertexCount, 4u);
    EXPECT_EQ(device.State(RenderState::CullMode), static_cast<u32>(CullMode::CounterClockwise));
}

TEST_F(MeshDrawTest, HiddenSubMeshesAreLeftOutOfRenderButNotOfRenderPlain)
{
    Mesh mesh = TwoPartMesh();
    mesh.SetSubMeshVisible("lid", false);
    mesh.Render();
    // Body's two runs; Lid is hidden and gives no draw.
    EXPECT_EQ(device.Draws().size(), 2u);
    device.ClearDraws();
    mesh.RenderPlain();
    // RenderPlain makes one draw per sub-mesh, not per run: Body's nine indices go out together,
    // and the hidden Lid is the second draw.
    ASSERT_EQ(device.Draws().size(), 2u);
    EXPECT_EQ(device.Draws()[0].indices.size(), 9u);
    EXPECT_EQ(device.State(RenderState::Lighting), 0u);
}

TEST_F(MeshDrawTest, AMeshMadeInCodeWithRunsPastItsIndicesDrawsOnlyWhatItHas)
{
    Mesh mesh = TwoPartMesh();
    // Material 5 does not exist, yet that run is still drawn since its six indices do. The next
    // run asks for 30 where three are left and is dropped whole. Lid supplies the second draw.
    mesh.SubMeshes()[0].ranges = {{5, 0, 6}, {0, 0, 30}};
    mesh.Render();
    ASSERT_EQ(device.Draws().size(), 2u) << "the run past the indices and what follows it are left out";
    EXPECT_EQ(device.Draws()[0].indices.size(), 6u);
}

TEST_F(MeshDrawTest, WorldMatrixIsTheTransformOfTheDraw)
{
    Mesh mesh = TwoPartMesh();
    mesh.SetPosition({1.0f, 2.0f, 3.0f});
    mesh.SetRotation(0.0f, 0.5f, 0.0f);
    mesh.Render();
    EXPECT_EQ(device.Transform(TransformKind::World), mesh.World());
    EXPECT_FLOAT_EQ(mesh.World().m[13], 2.0f);
}

}  // namespace
