/*
 * Checks the shadow a cube throws on a floor: where the light's camera is put, which floor
 * polygons take the shadow, and what reaches the render device. Before each test the fixture
 * installs a recording device, loads a two-sided floor and aims a camera at the origin. Most tests
 * then call Init to make the textures, Update to place the light camera and collect polygons, and
 * some go on to Draw, which emits what the preceding Update collected. Results are read back from
 * the projector's accessors and from the device's log, textures and draw records.
 */
#include "graphics/Camera.h"
#include "graphics/Light.h"
#include "graphics/Mesh.h"
#include "graphics/SceneGeometry.h"
#include "graphics/ShadowProjector.h"
#include "tests/graphics/model/SquareFixtures.h"
#include "tests/support/RenderTargetDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace model_test;

constexpr float kScreen[4] = {0.0f, 0.0f, 800.0f, 600.0f};
// Three different channels, so that a swapped order shows; 0.5 also shows how a fraction becomes a
// byte.
constexpr f32 kShadowRgb[3] = {1.0f, 0.5f, 0.0f};

// A floor at y = -1.5 facing up (and, when asked, the same floor facing down as a second part).
Mesh FloorMesh(const bool withUnderside)
{
    Mesh mesh;
    SubMesh top;
    // The normal is (0, 0, 20) x (20, 0, 0) = (0, 400, 0) before scaling, so this side faces up;
    // the corners reach from -20 to 20 in x and z.
    AddSquare(top, {0.0f, -1.5f, 0.0f}, {0.0f, 0.0f, 20.0f}, {20.0f, 0.0f, 0.0f});
    top.RecomputeBox();
    mesh.SubMeshes().push_back(top);
    if (withUnderside) {
        SubMesh under;
        // Swapping the two edge vectors reverses the cross product, and with it both normal and
        // winding.
        AddSquare(under, {0.0f, -1.5f, 0.0f}, {20.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 20.0f});
        under.RecomputeBox();
        mesh.SubMeshes().push_back(under);
    }
    return mesh;
}

// A cube of side 2 about its origin, placed at the position.
Mesh CubeAt(const Vec3& position)
{
    Mesh mesh;
    SubMesh body;
    AddCube(body);
    FinishSubMesh(body);
    mesh.SubMeshes().push_back(body);
    mesh.RecomputeBounds();
    Matrix4 world;
    world.SetTranslation(position);
    // The vertices stay around the origin; the place is given by the world matrix and again as the
    // mesh's position, so the two have to agree.
    mesh.SetWorld(world);
    mesh.SetPosition(position);
    return mesh;
}

bool Finite(const Matrix4& matrix)
{
    for (const float element : matrix.m) {
        if (!std::isfinite(element)) {
            return false;
        }
    }
    return true;
}

Light PointLight(const Vec3& position)
{
    Light light(0);
    light.SetPoint({}, {1.0f, 1.0f, 1.0f, 1.0f}, {}, position, 1.0f, 0.0f, 0.0f);
    return light;
}

Light DirectionalLight(const Vec3& direction)
{
    Light light(0);
    light.SetDirectional({}, {1.0f, 1.0f, 1.0f, 1.0f}, {}, direction, 1.0f, 0.0f, 0.0f);
    return light;
}

class ShadowProjectorTest : public testing::Test {
protected:
    void SetUp() override
    {
        device.Install();
        geometry.LoadFromMesh(FloorMesh(true));
        // The viewer stands above and in front of the scene, looking down at its middle.
        const Vec3 eye(0.0f, 8.0f, -12.0f);
        Matrix4 placement;
        placement.SetLookAt(eye, {0.0f, 0.0f, 0.0f});
        camera.SetPerspective(1.0471976f, 0.5f, 500.0f, kScreen);
        camera.SetWorld(placement);
        camera.SetPosition(eye);
        camera.RefreshFrustum();
    }

    void Init(const i32 size = 128) { projector.Init(&geometry, size, true, kShadowRgb, false); }

    // Members are destroyed in reverse order, so the projector, which is handed the address of
    // geometry, goes before both geometry and device.
    RenderTargetDevice device;
    SceneGeometry geometry;
    Camera camera;
    ShadowProjector projector;
};

TEST_F(ShadowProjectorTest, TheLightCameraSeesTheCasterWithinItsBoundingSphere)
{
    const Mesh caster = CubeAt({0.0f, 0.0f, 0.0f});
    ASSERT_TRUE(projector.PlaceLightCamera({0.0f, 0.0f, 10.0f}, caster));
    // The light is 10 away and the cube's bounding radius is sqrt(3), so the asin equals
    // atan(sqrt(3) / 10), about 0.1715. Doubled for the full angle and widened by a margin of 1.2,
    // that gives about 0.4116 radians.
    EXPECT_NEAR(projector.FieldOfView(), 2.4f * std::asin(std::sqrt(3.0f) / std::sqrt(103.0f)), 1e-5f);
    // The caster's middle lies on the light camera's axis, in front of it.
    const Vec4 middle = projector.View().Transform({0.0f, 0.0f, 0.0f});
    EXPECT_NEAR(middle.x, 0.0f, 1e-5f);
    EXPECT_NEAR(middle.y, 0.0f, 1e-5f);
    // View space looks along +z, so the depth is the plain distance of 10.
    EXPECT_NEAR(middle.z, 10.0f, 1e-4f);
}

// A light straight above makes the look parallel to the usual up vector, and a light at the
// caster's middle gives no look direction at all; neither may put a NaN into the matrices.
TEST_F(ShadowProjectorTest, DegenerateLightsGiveFiniteCamerasOrAreSkipped)
{
    struct Case {
        const char* name;
        Light light;
        bool casts;
    };
    // The cube's bounding radius is about 1.73. The third light is about 0.54 from the middle and
    // the fourth at distance 0, so both stand within the sphere, while the second is 6 away.
    const Vec3 under(5.0f, 0.0f, 5.0f);
    const std::vector<Case> cases = {
        {"directional straight down", DirectionalLight({0.0f, -1.0f, 0.0f}), true},
        {"point straight above", PointLight({5.0f, 6.0f, 5.0f}), true},
        {"point inside the caster", PointLight({5.2f, 0.5f, 5.0f}), false},
        {"point at the caster's middle", PointLight(under), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Init();
        // Cleared for each case, so that begins counts the renderings of this Update alone.
        device.log = {};
        // Update writes a position into a directional light, so it gets a copy of the constant
        // case.
        Light light = c.light;
        const Mesh caster = CubeAt(under);
        EXPECT_EQ(projector.Update(camera, light, caster), c.casts);
        // A skipped light must leave finite matrices behind too, so these checks run whatever
        // Update returned.
        EXPECT_TRUE(Finite(projector.View()));
        EXPECT_TRUE(Finite(projector.Projection()));
        EXPECT_EQ(projector.PolygonCount() > 0, c.casts);
        EXPECT_EQ(device.log.begins, c.casts ? 1 : 0) << "the silhouette is rendered only for a shadow";
        for (i32 index = 0; index < projector.PolygonCount(); ++index) {
            const GeometryPolygon& polygon = projector.PolygonAt(index);
            for (i32 vertex = 0; vertex < polygon.vertexCount; ++vertex) {
                EXPECT_TRUE(std::isfinite(polygon.vertices[vertex].x) && std::isfinite(polygon.vertices[vertex].z));
            }
        }
    }
}

// Update changes the light it is given: the caster's position minus 1000 times the direction is
// (5, 0, 5) - 1000 * (0, -1, 0) = (5, 1000, 5).
TEST_F(ShadowProjectorTest, ADirectionalLightIsPlacedAThousandUnitsBackAlongItsDirection)
{
    Init();
    Light light = DirectionalLight({0.0f, -1.0f, 0.0f});
    ASSERT_TRUE(projector.Update(camera, light, CubeAt({5.0f, 0.0f, 5.0f})));
    EXPECT_FLOAT_EQ(light.position.x, 5.0f);
    EXPECT_FLOAT_EQ(light.position.y, 1000.0f);
    EXPECT_FLOAT_EQ(light.position.z, 5.0f);
}

TEST_F(ShadowProjectorTest, OnlyTheFloorSideFacingLightAndViewerIsCollectedLiftedOffTheSurface)
{
    Init();
    Light light = DirectionalLight({0.0f, -1.0f, 0.0f});
    ASSERT_TRUE(projector.Update(camera, light, CubeAt({0.0f, 0.0f, 0.0f})));
    ASSERT_GT(projector.PolygonCount(), 0);
    // A square is two triangles, so the upper side alone gives at most two polygons.
    EXPECT_LE(projector.PolygonCount(), 2) << "the underside faces neither the light nor the viewer";
    for (i32 index = 0; index < projector.PolygonCount(); ++index) {
        const GeometryPolygon& polygon = projector.PolygonAt(index);
        EXPECT_GT(polygon.plane.b, 0.0f);
        for (i32 vertex = 0; vertex < polygon.vertexCount; ++vertex) {
            EXPECT_NEAR(polygon.vertices[vertex].y, -1.5f + 0.005f, 1e-4f);
        }
    }
}

TEST_F(ShadowProjectorTest, APointLightShadowsOnlyWhatLiesBeyondTheCaster)
{
    Init();
    // The light stands beside the caster, a little above the floor: the floor between them
    // takes no shadow.
    Light light = PointLight({0.0f, 0.5f, 5.0f});
    ASSERT_TRUE(projector.Update(camera, light, CubeAt({0.0f, 0.0f, 0.0f})));
    ASSERT_GT(projector.PolygonCount(), 0);
    for (i32 index = 0; index < projector.PolygonCount(); ++index) {
        const GeometryPolygon& polygon = projector.PolygonAt(index);
        // A plane through the caster's middle, square to the look (0, -0.5, -5), meets the lifted
        // floor at y = -1.495 where z = 0.1495, hence a limit a little above 0.
        for (i32 vertex = 0; vertex < polygon.vertexCount; ++vertex) {
            // The near plane through the caster leans with the light's slight downward look.
            EXPECT_LE(polygon.vertices[vertex].z, 0.2f);
        }
    }
}

TEST_F(ShadowProjectorTest, NoReceiverInTheLightGivesNoShadow)
{
    Init();
    // Looking up from below the floor's far edge, the light sees only the underside.
    Light light = PointLight({0.0f, -30.0f, 0.0f});
    // The caster hangs between the light and the floor. The underside faces the light but not the
    // viewer at y = 8, and the upper side the reverse, so no polygon passes both tests.
    EXPECT_FALSE(projector.Update(camera, light, CubeAt({0.0f, -10.0f, 0.0f})));
    EXPECT_EQ(projector.PolygonCount(), 0);
    EXPECT_EQ(device.log.begins, 0);
    device.ClearDraws();
    projector.Draw();
    EXPECT_TRUE(device.Draws().empty());
}

TEST_F(ShadowProjectorTest, DrawMultipliesTheSceneByTheTextureProjectedFromTheLight)
{
    Init();
    Light light = DirectionalLight({0.0f, -1.0f, 0.0f});
    ASSERT_TRUE(projector.Update(camera, light, CubeAt({0.0f, 0.0f, 0.0f})));
    device.ClearDraws();
    projector.Draw();
    const i32 count = projector.PolygonCount();
    // Draw goes over the polygons twice: records 0 to count - 1 are the depth pass, and the shadow
    // pass follows from record count on.
    ASSERT_EQ(static_cast<i32>(device.Draws().size()), 2 * count);
    for (i32 index = 0; index < count; ++index) {
        const DrawRecord& depth = device.Draws()[static_cast<std::size_t>(index)];
        EXPECT_EQ(depth.vertexFormat, VertexFormat::Position);
        // Zero times the source plus one times the destination leaves the colours on screen as
        // they are.
        EXPECT_EQ(depth.blendSource, static_cast<u32>(BlendFactor::Zero));
        EXPECT_EQ(depth.blendDestination, static_cast<u32>(BlendFactor::One));
        const DrawRecord& shadow = device.Draws()[static_cast<std::size_t>(count + index)];
        EXPECT_EQ(shadow.type, static_cast<u32>(PrimitiveType::TriangleFan));
        EXPECT_EQ(shadow.vertexFormat, VertexFormat::Position | VertexFormat::TexCoord1);
        // The destination is weighted by the source colour, so a white texel keeps the scene and a
        // darker one dims it.
        EXPECT_EQ(shadow.blendDestination, static_cast<u32>(BlendFactor::SrcColor));
        ASSERT_NE(shadow.texture, nullptr);
        EXPECT_EQ(shadow.texture->width, 128);
    }
    // Straight below the caster's middle the texture is sampled at its centre; the light
    // camera's x axis is the world's.
    struct Textured {
        Vec3 position;
        f32 u;
        f32 v;
    };
    // The light stands at y = 1000 and the floor at -1.5, hence 1001.5. The angle is about 0.00416
    // radians, so the texture's half width there is about 2.08: x = 0 samples u = 0.5 and x = 2.08
    // samples u = 1.
    const f32 halfWidth = 1001.5f * std::tan(projector.FieldOfView() / 2);
    for (i32 index = 0; index < count; ++index) {
        for (const Textured& vertex : device.Draws()[static_cast<std::size_t>(count + index)].VerticesAs<Textured>()) {
            EXPECT_NEAR(vertex.u, 0.5f + 0.5f * vertex.position.x / halfWidth, 0.02f);
            // Staying within 0 to 1 shows that the floor, 40 units wide, was cut down to what the
            // light camera sees.
            EXPECT_GE(vertex.u, -0.01f);
            EXPECT_LE(vertex.u, 1.01f);
        }
    }
}

TEST_F(ShadowProjectorTest, InitSizesTheTexturesAndFillsTheShadowColour)
{
    struct Case {
        i32 asked;
        i32 made;
    };
    // The size is held between 64 and 512, so 16 is raised and 4096 lowered.
    for (const Case& c : {Case{64, 64}, Case{512, 512}, Case{16, 64}, Case{4096, 512}}) {
        SCOPED_TRACE(c.asked);
        device.ClearRecords();
        projector.Init(&geometry, c.asked, true, kShadowRgb, false);
        EXPECT_EQ(projector.Size(), c.made);
        ASSERT_EQ(device.Textures().size(), 2u);
        EXPECT_EQ(device.Textures()[0]->width, c.made);
        EXPECT_EQ(device.Textures()[0]->flags, TextureFlags::RenderTarget);
        EXPECT_TRUE(projector.HasRenderTarget());
        const TextureRecord& colour = *device.Textures()[1];
        EXPECT_EQ(colour.width, 4);
        // From the top byte down this is alpha, red, green and blue; 0.5 * 255 = 127.5 is cut to
        // 127, or 0x7F, not rounded up.
        EXPECT_EQ(colour.PixelAt(2, 2), 0xFFFF7F00u);
    }
}

TEST_F(ShadowProjectorTest, WithoutARenderTargetTheRampIsMadeAndNoShadowIsDrawn)
{
    RecordingRenderDevice plain;
    // Takes the place of the device installed by the fixture, so that Init meets one without
    // render targets.
    plain.Install();
    projector.Init(&geometry, 64, true, kShadowRgb, false);
    EXPECT_FALSE(projector.HasRenderTarget());
    ASSERT_EQ(plain.Textures().size(), 2u);
    const TextureRecord& ramp = *plain.Textures()[0];
    EXPECT_EQ(ramp.PixelAt(0, 0), 0xFF000000u);
    // At (63, 63) the coordinates add up to 126, and twice the size is 128; integer division gives
    // 251 for the lowest byte.
    EXPECT_EQ(ramp.PixelAt(63, 63) & 0xFFu, static_cast<u32>(255 * 126 / 128));
    Light light = DirectionalLight({0.0f, -1.0f, 0.0f});
    EXPECT_FALSE(projector.Update(camera, light, CubeAt({0.0f, 0.0f, 0.0f})));
}

}  // namespace
