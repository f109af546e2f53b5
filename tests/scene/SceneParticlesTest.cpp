/*
 * Loads small scene descriptions through the walk fixture and checks the effects, snow and fog
 * that result, both as parsed fields and as draws recorded by the device. A test first loads a
 * scene, then runs frames, then reads the scene or the draw record; the record has to be cleared
 * before a measured frame, or earlier draws would be counted too. The presets are checked field by
 * field, while visibility, fog and snow are checked across node changes, walks and reloads. Walks
 * take many frames, so the tests step them in bounded loops until the walk target is gone.
 */
#include "scene/fx/CampfireEmitter.h"
#include "scene/fx/PuffEmitter.h"
#include "scene/fx/SnowEmitter.h"
#include "scene/fx/VapourEmitter.h"
#include "tests/graphics/model/AnimationFixtures.h"
#include "tests/graphics/model/ModelFixtures.h"
#include "tests/scene/WalkFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

// The walk scene (hall and yard panoramas, desk and shelf stand nodes) with particle and
// atmosphere sections; hall's scene camera looks along +z.
class SceneParticlesTest : public WalkTest {
protected:
    // The extra text follows the closed particles section as a sibling, so it can hold atmosphere,
    // objects or even a second particles section.
    void LoadParticles(const std::string& particles, const std::string& extra = "")
    {
        LoadWalkScene("<particles>" + particles + "</particles>" + extra);
    }

    // The index must be below the scene's EffectCount, since the entry's effect is dereferenced
    // directly.
    const SceneEffect& EffectAt(const i32 index) const { return *scene->EffectAt(index).effect; }

    template <class Effect>
    const Effect* EffectAs(const i32 index) const
    {
        return dynamic_cast<const Effect*>(&EffectAt(index));
    }

    // Draws of additive particle quads (4-vertex strips of the sprite layout) since the last clear.
    int QuadDraws() const
    {
        int count = 0;
        for (const DrawRecord& draw : device.Draws()) {
            // Both blend factors must be 1, so flames and snow count but smoke, which blends Zero
            // with InvSrcColor, does not. A test that counts quads therefore needs an additive
            // effect.
            count += draw.vertexCount == 4 && draw.vertexFormat == 0x15u
                    && draw.type == static_cast<u32>(PrimitiveType::TriangleStrip) && draw.blendSource == 1u
                    && draw.blendDestination == 1u
                ? 1 : 0;
        }
        return count;
    }
    // Clears the record first, so the result covers exactly one frame and not the frames run to
    // warm the scene up.
    int QuadDrawsInAFrame(const double seconds = 0.1)
    {
        device.ClearDraws();
        FrameAfter(seconds);
        return QuadDraws();
    }
};

// Uses EXPECT rather than ASSERT throughout, so one run reports every field that differs from the
// preset. The scalars allow for float rounding, while wind and direction are compared with plain
// equality.
void ExpectPuff(const PuffEmitter& puff, const BlendFactor source, const BlendFactor destination, const f32 rate,
                const PuffEmitter::Spread speed, const f32 spreadA, const f32 spreadB, const PuffEmitter::Spread size,
                const PuffEmitter::Spread life, const f32 damping, const Vec3& wind)
{
    EXPECT_EQ(puff.SourceBlend(), static_cast<u32>(source));
    EXPECT_EQ(puff.DestinationBlend(), static_cast<u32>(destination));
    EXPECT_FLOAT_EQ(puff.rate, rate);
    EXPECT_FLOAT_EQ(puff.speed.value, speed.value);
    EXPECT_FLOAT_EQ(puff.speed.jitter, speed.jitter);
    EXPECT_FLOAT_EQ(puff.spreadA, spreadA);
    EXPECT_FLOAT_EQ(puff.spreadB, spreadB);
    EXPECT_FLOAT_EQ(puff.size.value, size.value);
    EXPECT_FLOAT_EQ(puff.size.jitter, size.jitter);
    EXPECT_FLOAT_EQ(puff.life.value, life.value);
    EXPECT_FLOAT_EQ(puff.life.jitter, life.jitter);
    EXPECT_FLOAT_EQ(puff.damping, damping);
    EXPECT_EQ(puff.wind, wind);
    EXPECT_EQ(puff.direction, Vec3(0.0f, 1.0f, 0.0f)) << "the constructor's cone";
}

TEST_F(SceneParticlesTest, EachParticleElementMakesItsEffectWithItsPreset)
{
    constexpr f32 kFlameDamping = 0.058333334f;
    struct Case {
        std::string element;
        std::function<void(const SceneEffect&)> check;
    };
    // Each check compares typeid before it casts, because typeid demands the exact class where a
    // dynamic_cast would also accept a derived one. A failed ASSERT leaves only the lambda; the
    // loop below still goes on to the common checks.
    const std::vector<Case> cases = {
        {"smoke", [](const SceneEffect& effect) {
             ASSERT_EQ(typeid(effect), typeid(SmokeEffect));
             const auto& puff = static_cast<const PuffEmitter&>(effect);
             // The element asks for wind 1,0.5,-2 but smoke is expected to keep its own -4,0,0, so
             // the attribute has no effect on this preset.
             ExpectPuff(puff, BlendFactor::Zero, BlendFactor::InvSrcColor, 40.0f, {7.5f, 5.0f}, 0.05f, 0.01f,
                        {2.5f, 0.75f}, {5.5f, 0.0f}, 1.0f, {-4.0f, 0.0f, 0.0f});
             EXPECT_FLOAT_EQ(puff.Ramp()[11].r, 0.025f) << "the smoke scheme";
         }},
        {"light_smoke", [](const SceneEffect& effect) {
             ASSERT_EQ(typeid(effect), typeid(LightSmokeEffect));
             // Here the expected wind equals the element's attribute, unlike smoke and vapour,
             // which are given the same attribute and do not take it.
             ExpectPuff(static_cast<const PuffEmitter&>(effect), BlendFactor::One, BlendFactor::One, 20.0f,
                        {7.5f, 5.0f}, 0.05f, 0.025f, {5.0f, 1.5f}, {2.75f, 0.0f}, 1.0f, {1.0f, 0.5f, -2.0f});
         }},
        {"vapour", [](const SceneEffect& effect) {
             ASSERT_EQ(typeid(effect), typeid(VapourEffect));
             ExpectPuff(static_cast<const PuffEmitter&>(effect), BlendFactor::One, BlendFactor::One, 20.0f,
                        {7.5f, 5.0f}, 0.05f, 0.025f, {2.5f, 0.75f}, {5.0f, 0.0f}, 1.0f, {});
         }},
        {"flame", [=](const SceneEffect& effect) {
             ASSERT_EQ(typeid(effect), typeid(FlameEffect));
             const auto& puff = static_cast<const PuffEmitter&>(effect);
             ExpectPuff(puff, BlendFactor::One, BlendFactor::One, 10.0f, {2.5f, 0.41666666f}, 0.02f, 0.2f,
                        {0.41666666f, 0.125f}, {0.45833334f, 0.083333336f}, kFlameDamping, {});
             EXPECT_EQ(puff.Ramp()[11], ColorValue(0.0f, 0.0f, 0.0f, 0.0f)) << "a flame scheme";
         }},
        {"lflame", [=](const SceneEffect& effect) {
             ASSERT_EQ(typeid(effect), typeid(LFlameEffect));
             // The expected numbers are those of flame, so within this table only the typeid check
             // tells the two elements apart.
             ExpectPuff(static_cast<const PuffEmitter&>(effect), BlendFactor::One, BlendFactor::One, 10.0f,
                        {2.5f, 0.41666666f}, 0.02f, 0.2f, {0.41666666f, 0.125f}, {0.45833334f, 0.083333336f},
                        kFlameDamping, {});
         }},
        {"flame2", [=](const SceneEffect& effect) {
             ASSERT_EQ(typeid(effect), typeid(Flame2Effect));
             const auto& puff = static_cast<const PuffEmitter&>(effect);
             // Speed and size, with their jitters, are half of flame's: 2.5 becomes 1.25 and 0.125
             // becomes 0.0625. The rate drops from 10 to 8.75, while spread, life and damping stay
             // the same.
             ExpectPuff(puff, BlendFactor::One, BlendFactor::One, 8.75f, {1.25f, 0.20833333f}, 0.02f, 0.2f,
                        {0.20833333f, 0.0625f}, {0.45833334f, 0.083333336f}, kFlameDamping, {});
             // The colour is bytes over 255: 100/255 is 0.39215687 and 3/255 is 0.011764706.
             EXPECT_EQ(puff.Ramp()[3], ColorValue(1.0f, 0.39215687f, 0.011764706f, 1.0f)) << "the second scheme";
         }},
        {"vapour2", [](const SceneEffect& effect) {
             ASSERT_EQ(typeid(effect), typeid(VapourEmitter));
             EXPECT_NEAR(static_cast<const VapourEmitter&>(effect).rate, 65.05f, 0.01f);
         }},
        {"campfire", [](const SceneEffect& effect) {
             ASSERT_EQ(typeid(effect), typeid(CampfireEmitter));
             const auto& campfire = static_cast<const CampfireEmitter&>(effect);
             EXPECT_EQ(campfire.FlameCount(), 3u) << "\"num\" 3.9 is truncated";
             EXPECT_FLOAT_EQ(campfire.Box().max.y, 2.0f) << "grown by the height";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        // Every element gets the same attributes, so a preset that ignores one of them shows it by
        // keeping its own value.
        LoadParticles("<" + c.element + " name='fx' pos='1,2,3' wind='1,0.5,-2' width='1' height='2' min='0.5'"
                      " max='1' num='3.9'/>");
        // Fatal on purpose: without an entry, EffectAt(0) below would have nothing to refer to.
        ASSERT_EQ(scene->EffectCount(), 1);
        const SceneEffect& effect = EffectAt(0);
        c.check(effect);
        EXPECT_EQ(effect.Position(), Vec3(1.0f, 2.0f, 3.0f));
        // The translation sits in elements 12 to 14 of the matrix, so x = 1 and z = 3 show that
        // the position reached the world matrix as well as the Position getter.
        EXPECT_EQ(effect.World().m[12], 1.0f);
        EXPECT_EQ(effect.World().m[14], 3.0f);
        EXPECT_STREQ(scene->EffectAt(0).name, "fx");
    }
}

TEST_F(SceneParticlesTest, OnlyKnownElementsMakeEntriesWithTheirCommonFields)
{
    // Element names are case-sensitive, so "Smoke" makes no entry, and neither do the comment or
    // "fog". Skipped elements take no index: a, b and c end up at 0, 1 and 2.
    LoadParticles("<!-- a comment --><smoke name='a'/><Smoke name='case'/><fog/>"
                  "<flame name='b' vis='false' cover='false'/><vapour2 name='c' vis='TRUE' cover='yes'/>");
    ASSERT_EQ(scene->EffectCount(), 3);
    EXPECT_EQ(scene->EffectAt(0).visible, 1) << "visible without \"vis\"";
    EXPECT_EQ(scene->EffectAt(0).cover, 1);
    // The default is kept apart from the current visibility, because scripts change the current
    // one and a node change has to find the value to go back to.
    EXPECT_EQ(scene->EffectAt(1).defaultVisible, 0);
    EXPECT_EQ(scene->EffectAt(1).cover, 0);
    EXPECT_EQ(scene->EffectAt(2).visible, 1);
    EXPECT_EQ(scene->EffectAt(2).cover, 0) << "only \"true\" covers";
}

TEST_F(SceneParticlesTest, RepeatedAtmosphereElementsReplaceSnowAndFogWithoutLeaking)
{
    // Replacement works per element, not per section: the second atmosphere has no snow, so the
    // snow of the first one stays while its fog is replaced. Within the first section the second
    // snow replaces the one with wind.
    LoadParticles("<smoke/>", "<atmosphere><snow wind='1,2,3'/><fog color='255,128,0' start='5' end='40'/>"
                              "<snow/><rain/></atmosphere>"
                              "<atmosphere><fog color='0,0,255' start='1' end='2'/></atmosphere>"
                              "<particles><flame/><flame/></particles>");
    ASSERT_NE(scene->Snow(), nullptr);
    EXPECT_EQ(scene->Snow()->wind, Vec3()) << "the later snow, without wind";
    EXPECT_FLOAT_EQ(scene->Snow()->fallScale, 400.0f);
    ASSERT_NE(scene->Fog(), nullptr);
    EXPECT_EQ(scene->Fog()->color, ColorValue(0.0f, 0.0f, 1.0f, 1.0f));
    // Fog distances are scaled by 100 on loading, so start 1 becomes 100 and end 2 becomes 200;
    // the scene below turns 5 and 40 into 500 and 4000.
    EXPECT_FLOAT_EQ(scene->Fog()->start, 100.0f);
    EXPECT_FLOAT_EQ(scene->Fog()->end, 200.0f);
    EXPECT_EQ(scene->EffectCount(), 2) << "the later \"particles\" replaces the earlier";

    LoadWalkScene("<atmosphere><fog color='255,128,0' start='5' end='40'/><snow wind='1,2,3'/></atmosphere>");
    // 128/255 is 0.50196; the tolerance absorbs the digits left out here.
    EXPECT_NEAR(scene->Fog()->color.g, 0.50196f, 1e-5f);
    EXPECT_EQ(scene->Fog()->color.r, 1.0f);
    EXPECT_FLOAT_EQ(scene->Fog()->start, 500.0f);
    EXPECT_FLOAT_EQ(scene->Fog()->end, 4000.0f);
    EXPECT_EQ(scene->Snow()->wind, Vec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(scene->Snow()->Position(), Vec3(-50.0f, 0.0f, 0.0f));

    // A scene without an atmosphere must not inherit the snow or fog of the scene loaded before
    // it.
    LoadWalkScene("");
    EXPECT_EQ(scene->Snow(), nullptr);
    EXPECT_EQ(scene->Fog(), nullptr);
}

TEST_F(SceneParticlesTest, EffectVisibilityFollowsNodeChangesAndScripts)
{
    LoadParticles("<smoke name='plume'/><flame name='torch' vis='false'/>");
    // Names match without regard to case: "TORCH" finds the effect named "torch".
    scene->SetVisibleByName("TORCH", true);
    scene->SetVisibleByName("plume", false);
    EXPECT_EQ(scene->EffectAt(0).visible, 0);
    EXPECT_EQ(scene->EffectAt(1).visible, 1);

    scene->JumpToNode("yard", false);
    EXPECT_EQ(scene->EffectAt(0).visible, 1) << "a node change restores the default";
    EXPECT_EQ(scene->EffectAt(1).visible, 0);
    EXPECT_EQ(scene->EffectAt(0).previousVisible, 1) << "a jump keeps no previous visibility";

    // Makes torch differ from its default of 0, so that during the walk the new view's value (0)
    // and the old view's value (1) can be told apart.
    scene->SetVisibleByName("torch", true);
    scene->GoToNode("hall");
    FrameAfter(0.05);
    ASSERT_NE(scene->WalkTarget(), nullptr);
    EXPECT_EQ(scene->EffectAt(1).visible, 0);
    EXPECT_EQ(scene->EffectAt(1).previousVisible, 1) << "the old node's view keeps the old visibility";
    // At 0.05 seconds a frame, 400 frames allow 20 seconds; a walk that never ends then fails the
    // node check instead of hanging the test.
    for (int frame = 0; frame < 400 && scene->WalkTarget() != nullptr; ++frame) {
        FrameAfter(0.05);
    }
    EXPECT_EQ(scene->CurrentNode(), Node("hall"));

    data.Write("level_00/Scene_xx/closeup.xml", StandNodeFile("closeup"));
    ASSERT_TRUE(scene->OpenSubView("closeup"));
    // The walk had left plume at its default of 1, so this 0 comes from the sub-view; torch was
    // already at 0.
    EXPECT_EQ(scene->EffectAt(0).visible, 0) << "a sub-view hides every effect";
    EXPECT_EQ(scene->EffectAt(1).visible, 0);
}

TEST_F(SceneParticlesTest, AFailedWalkRestoresTheEffectsVisibility)
{
    WriteNode("broken.xml", "<node type=\"pano\"><panorama file=\"missing.kpn\"/></node>");
    LoadWalkScene("<nodes><node name='broken' file='broken.xml'/></nodes><particles><smoke name='plume'"
                  " vis='false'/></particles>");
    // The default is 0 and the script sets 1, so the 1 expected at the end can only be the value
    // from before the walk, not a restored default.
    scene->SetVisibleByName("plume", true);
    // If the node is refused at once, no walk starts and there is nothing to abandon, so the case
    // does not apply.
    if (!scene->GoToNode("broken")) {
        GTEST_SKIP() << "the broken node does not load";
    }
    for (int frame = 0; frame < 400 && scene->WalkTarget() != nullptr; ++frame) {
        FrameAfter(0.05);
    }
    EXPECT_EQ(scene->CurrentNode(), Node("hall"));
    EXPECT_EQ(scene->EffectAt(0).visible, 1) << "the walk was abandoned, the visibility set back";
}

TEST_F(SceneParticlesTest, EffectsInViewAreDrawnAndOthersAreNot)
{
    struct Case {
        const char* particles;
        bool drawn;
    };
    const Case cases[] = {
        {"<flame pos='0,0,10'/>", true},
        {"<flame pos='0,0,-10'/>", false},
        {"<flame pos='0,0,10' vis='false'/>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.particles);
        LoadParticles(c.particles);
        // Gives the flame half a second to emit particles before the frame that is counted.
        FrameAfter(0.5);
        const int quads = QuadDrawsInAFrame();
        EXPECT_EQ(quads > 0, c.drawn) << quads;
        // Out of view is expected only for an effect that is visible yet not drawn, which is the
        // flame behind the camera at z = -10. The hidden flame is not drawn either, but must not
        // be flagged.
        EXPECT_EQ(scene->EffectAt(0).outOfView != 0, !c.drawn && scene->EffectAt(0).visible != 0);
    }
}

TEST_F(SceneParticlesTest, SnowFallsOverNodesThatShowTheAtmosphere)
{
    WriteNode("clear.xml", "<node type=\"stand\"><atmosphere enable=\"false\"/></node>");
    LoadWalkScene("<nodes><node name='clear' file='clear.xml'/></nodes><atmosphere><snow/></atmosphere>");
    FrameAfter(0.1);
    const std::size_t flakes = scene->Snow()->ParticleCount();
    EXPECT_GT(flakes, 0u);
    EXPECT_LE(flakes, SnowEmitter::kMaxParticles);
    EXPECT_GT(QuadDrawsInAFrame(), 0) << "the panorama shows snow";

    scene->JumpToNode("clear", false);
    FrameAfter(0.1);
    // Taken after a first frame in the clear node, so the comparison spans one full frame during
    // which the snow must stand still.
    const std::size_t before = scene->Snow()->ParticleCount();
    EXPECT_EQ(QuadDrawsInAFrame(), 0) << "a node without atmosphere shows none";
    EXPECT_EQ(scene->Snow()->ParticleCount(), before) << "and does not move it";
}

// A model of one triangle, for objects drawn under the fog.
void WriteTriangleModel(const AdventureFixture& data)
{
    using namespace model_test;
    // Three vertices matter: the fog test recognises the object's draws by a vertex count of 3,
    // against 4 for particle quads.
    Mesh mesh;
    SetMaterialNames(mesh, {"Paint"});
    mesh.SubMeshes().push_back(MakeSubMesh("Body", 3, {0, 1, 2}, {{0, 0, 3}}));
    Animation still;
    still.SetLength(1.0f);
    still.Tracks().push_back(MakeTrack("Root", kNoParent, {{0.0f, {}, {}}}));
    still.Bindings().push_back(RigidBinding("Body", 0));
    data.Write("level_00/Models/tri.kms", MeshBytes(mesh));
    data.Write("level_00/Models/still.ksa", AnimationBytes(still));
    data.Write("level_00/Models/tri.kmd", "<model><animations><anim name='Idle' kms='tri.kms' ksa='still.ksa'/>"
                                          "</animations></model>");
}

TEST_F(SceneParticlesTest, FogCoversTheObjectsButNotTheEffects)
{
    WriteTriangleModel(data);
    for (const bool foggy : {true, false}) {
        SCOPED_TRACE(foggy);
        LoadParticles("<flame pos='0,0,10'/>",
                      "<objects><object name='tri' file='tri.kmd' pos='-1,0,10' vis='true'/></objects>" +
                          std::string(foggy ? "<atmosphere><fog color='0,255,0' start='1' end='3'/></atmosphere>" : ""));
        FrameAfter(0.5);
        // The warm-up frame's draws are dropped, so the fog flags below come from a single frame.
        device.ClearDraws();
        FrameAfter(0.1);
        int objectDraws = 0;
        int effectDraws = 0;
        for (const DrawRecord& draw : device.Draws()) {
            if (draw.vertexCount == 3) {
                ++objectDraws;
                EXPECT_EQ(draw.fogEnable, foggy ? 1u : 0u);
            } else if (draw.vertexFormat == 0x15u) {
                ++effectDraws;
                EXPECT_EQ(draw.fogEnable, 0u);
            }
        }
        EXPECT_GT(objectDraws, 0);
        EXPECT_GT(effectDraws, 0);
        // Read after the frame, so it shows the state left for whatever is drawn next, not the
        // state of one draw.
        EXPECT_EQ(device.State(RenderState::FogEnable), 0u) << "fog is switched off after the objects";
        if (foggy) {
            EXPECT_EQ(device.Fog().color, ColorValue(0.0f, 1.0f, 0.0f, 1.0f));
            EXPECT_FLOAT_EQ(device.Fog().end, 300.0f);
        }
    }
}

TEST_F(SceneParticlesTest, SnowCrossFadesBetweenAPanoramaAndAStandNode)
{
    LoadWalkScene("<atmosphere><snow/></atmosphere>");
    FrameAfter(0.1);
    ASSERT_TRUE(scene->GoToNode("desk"));
    // Counts frames in which each flake gave two quads: 30 flakes, for example, must give 60
    // draws.
    int doubled = 0;
    for (int frame = 0; frame < 200 && scene->WalkTarget() != nullptr; ++frame) {
        const int quads = QuadDrawsInAFrame(0.05);
        const int flakes = static_cast<int>(scene->Snow()->ParticleCount());
        // The target is tested again because the frame just drawn may have ended the walk. Without
        // the test for flakes, an empty snowfall would pass as 0 == 2 * 0.
        if (scene->WalkTarget() != nullptr && quads == 2 * flakes && flakes > 0) {
            ++doubled;
        }
    }
    EXPECT_GT(doubled, 0) << "during the cross-fade the snow is drawn through both nodes";
    EXPECT_EQ(scene->CurrentNode(), Node("desk"));
    EXPECT_EQ(QuadDrawsInAFrame(0.05), static_cast<int>(scene->Snow()->ParticleCount())) << "once the walk is over, once";
}

}  // namespace
