/*
 * Checks the arithmetic of the puff, vapour, snow and campfire emitters without opening a window.
 * A test sets an emitter's public numbers, moves the fake clock by a chosen step and lets one
 * Animate turn that step into births, ageing and movement. The outcome is read back from
 * particles, bounds, vertices or the draw calls the recording device kept. Quads depend on the
 * camera, so SetCamera comes before they are read or drawn. The campfire works differently: Init
 * lays out its flames and SetCamera moves its cycle on, with no Animate in between.
 */
#include "compat/win32/CrtRand.h"
#include "graphics/Camera.h"
#include "graphics/Texture.h"
#include "scene/fx/CampfireEmitter.h"
#include "scene/fx/PuffEmitter.h"
#include "scene/fx/SnowEmitter.h"
#include "scene/fx/VapourEmitter.h"
#include "tests/support/FakeClock.h"
#include "tests/support/RecordingRenderDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Emitters on the fake clock and the recording device, with CrtRand seeded after each is made.
class ParticleEmitterTest : public testing::Test {
protected:
    // Members are built before this body runs and the test body comes later still, so emitters
    // made in a test find the device already installed.
    ParticleEmitterTest() { device.Install(); }

    // One Animate after the clock has moved.
    template <class Emitter>
    void AnimateAfter(Emitter& emitter, const double seconds)
    {
        // The whole step reaches the emitter as one frame, so a step of 1.0 makes a full second's
        // particles at once.
        clock.Advance(seconds);
        emitter.Animate();
    }

    // A puff emitter that throws straight up at a fixed speed, size and life.
    static std::unique_ptr<PuffEmitter> PlainPuffs(const f32 rate, const f32 life)
    {
        auto puffs = std::make_unique<PuffEmitter>();
        // A fixed seed makes the random draws the same on each run.
        CrtSrand(7);
        puffs->rate = rate;
        // Without spread the puffs leave straight up, so x and z stay at the origin and tests can
        // work out y by hand.
        puffs->spreadA = puffs->spreadB = 0.0f;
        // The zero in the second place of speed, size and life takes the variation out: a puff
        // rises exactly 10 units a second.
        puffs->speed = {10.0f, 0.0f};
        puffs->size = {1.0f, 0.0f};
        puffs->life = {life, 0.0f};
        // A damping of 1 keeps the whole velocity, so height is simply 10 times the age.
        puffs->damping = 1.0f;
        return puffs;
    }

    // Makes a small texture on the recording device, to be handed to an emitter's SetTexture,
    // after which the emitter releases it.
    Texture* MakeTexture()
    {
        Texture* texture = nullptr;
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and does
        // not compile in a function that returns one.
        EXPECT_GE(device.CreateTexture(&texture, 4, 4, 0), 0);
        return texture;
    }

    // Emitters are locals of the test body and die before these members do, so they can still
    // release their textures on a living device.
    FakeClock clock;
    RecordingRenderDevice device;
};

// At 10 a second a frame of 0.03 s is worth 0.3 of a puff. The sums run 0.3, 0.6, 0.9, 1.2, so the
// fourth frame makes the first puff and keeps 0.2; then 0.5, 0.8, 1.1 make the second in the
// seventh frame. Dropping the fraction in each frame would make no puffs at all at this frame
// rate.
TEST_F(ParticleEmitterTest, PuffsCarryTheFractionOfAParticleToTheNextFrame)
{
    const auto puffs = PlainPuffs(10.0f, 100.0f);
    std::vector<std::size_t> counts;
    for (int frame = 0; frame < 8; ++frame) {
        AnimateAfter(*puffs, 0.03);
        counts.push_back(puffs->ParticleCount());
    }
    EXPECT_EQ(counts, (std::vector<std::size_t>{0, 0, 0, 1, 1, 1, 2, 2}));
}

// The puffs come at 1 s and 2 s, and each is aged by the whole frame that made it. At 2.75 s the
// first is past its 2.5 s and goes, while the second has lived 1.75 s. The last step adds just
// 0.75 of a puff, so no birth disturbs the count.
TEST_F(ParticleEmitterTest, PuffsDieWhenTheirLifeRunsOutAndMoveTheRestUp)
{
    const auto puffs = PlainPuffs(1.0f, 2.5f);
    AnimateAfter(*puffs, 1.0);
    AnimateAfter(*puffs, 1.0);
    ASSERT_EQ(puffs->ParticleCount(), 2u);
    const Vec3 younger = puffs->ParticleAt(1).position;
    AnimateAfter(*puffs, 0.75);
    ASSERT_EQ(puffs->ParticleCount(), 1u) << "the first puff has lived 2.75 s";
    // Index 0 now holds the puff that was at index 1, 0.75 s further on: 10 * 0.75 = 7.5 units
    // higher. An index therefore does not name the same puff across an Animate that removes one.
    EXPECT_FLOAT_EQ(puffs->ParticleAt(0).position.y, younger.y + 7.5f) << "the younger one moved up a place";
}

// One second of a two-second life is 0.5. Spread over ramp entries 0 to 11 that is 0.5 * 11 = 5.5,
// so the colour is the plain mean of entries 5 and 6.
TEST_F(ParticleEmitterTest, APuffHalfThroughItsLifeTakesTheColourBetweenRampEntriesFiveAndSix)
{
    const auto puffs = PlainPuffs(1.0f, 2.0f);
    AnimateAfter(*puffs, 1.0);
    ASSERT_EQ(puffs->ParticleCount(), 1u);
    const ColorValue& five = puffs->Ramp()[5];
    const ColorValue& six = puffs->Ramp()[6];
    const ColorValue& colour = puffs->ParticleAt(0).colour;
    EXPECT_FLOAT_EQ(colour.r, (five.r + six.r) / 2.0f);
    EXPECT_FLOAT_EQ(colour.a, (five.a + six.a) / 2.0f);
}

// Damping is the share of velocity left after one second: 10 * 0.058333334 gives 0.58333334. Wind
// works as an acceleration, so with nothing damped a wind of 2 adds 2 to the x velocity in one
// second and leaves the upward 10 alone.
TEST_F(ParticleEmitterTest, DampingKeepsItsShareOfTheVelocityPerSecond)
{
    struct Case {
        f32 damping;
        Vec3 wind;
        Vec3 velocity;
    };
    const Case cases[] = {
        {1.0f, {2.0f, 0.0f, 0.0f}, {2.0f, 10.0f, 0.0f}},
        {0.058333334f, {}, {0.0f, 0.58333334f, 0.0f}},
    };
    for (const Case& c : cases) {
        const auto puffs = PlainPuffs(1.0f, 10.0f);
        puffs->damping = c.damping;
        puffs->wind = c.wind;
        AnimateAfter(*puffs, 1.0);
        ASSERT_EQ(puffs->ParticleCount(), 1u);
        EXPECT_NEAR(puffs->ParticleAt(0).velocity.x, c.velocity.x, 1e-5f);
        EXPECT_NEAR(puffs->ParticleAt(0).velocity.y, c.velocity.y, 1e-5f);
    }
}

// The cap cuts a frame's births short instead of refusing them all. Puffs and vapour have 5000 due
// in one step and stop at their limit; snow goes from 999 to 1000 although 10 more are due.
TEST_F(ParticleEmitterTest, EmittersStopAtAThousandParticles)
{
    const auto puffs = PlainPuffs(5000.0f, 100.0f);
    AnimateAfter(*puffs, 1.0);
    EXPECT_EQ(puffs->ParticleCount(), PuffEmitter::kMaxParticles);

    VapourEmitter vapour;
    vapour.rate = 5000.0f;
    // Heights far out of reach keep vapour from ending at its top during the step, so the count
    // shows the cap alone.
    vapour.topHeight = vapour.fadeHeight = vapour.growHeight = 1e9f;
    AnimateAfter(vapour, 1.0);
    EXPECT_EQ(vapour.ParticleCount(), VapourEmitter::kMaxParticles);

    SnowEmitter snow(nullptr);
    snow.rate = 999.0f;
    AnimateAfter(snow, 1.0);
    ASSERT_EQ(snow.ParticleCount(), 999u);
    snow.rate = 10.0f;
    AnimateAfter(snow, 1.0);
    EXPECT_EQ(snow.ParticleCount(), 1000u) << "of the 10 flakes due only 1 is made";
}

// Ten puffs are due in this second, yet a life of zero yields none. An age divided by such a life
// would have no place on the colour ramp.
TEST_F(ParticleEmitterTest, APuffWithoutLifeIsNotMade)
{
    const auto puffs = PlainPuffs(10.0f, 0.0f);
    AnimateAfter(*puffs, 1.0);
    EXPECT_EQ(puffs->ParticleCount(), 0u);
}

TEST_F(ParticleEmitterTest, ColourSchemesFillTheRamp)
{
    PuffEmitter puffs;
    // A reference, taken once: the checks after each SetColourScheme rely on the emitter refilling
    // the same array in place.
    const auto& ramp = puffs.Ramp();
    EXPECT_FLOAT_EQ(ramp[1].r, 1.0f / 24.0f);
    EXPECT_FLOAT_EQ(ramp[2].g, 0.09254902f);
    EXPECT_FLOAT_EQ(ramp[9].r, 0.7470588f * 0.7f + 0.1f);
    // Worked out, 0.9 * 0.8 + 0.1 is 0.82, and half of it 0.41. Entry 11 is then all zero, so a
    // puff of this scheme fades out at the end of its life.
    EXPECT_FLOAT_EQ(ramp[10].a, (0.9f * 0.8f + 0.1f) / 2.0f) << "entry 10 is halved";
    EXPECT_EQ(ramp[11], ColorValue(0.0f, 0.0f, 0.0f, 0.0f));
    puffs.SetColourScheme(PuffEmitter::kSecondFlameScheme);
    EXPECT_EQ(ramp[3], ColorValue(1.0f, 0.39215687f, 0.011764706f, 1.0f));
    EXPECT_EQ(ramp[4], ramp[3]);
    puffs.SetColourScheme(PuffEmitter::kSmokeScheme);
    EXPECT_FLOAT_EQ(ramp[11].r, 0.025f);
    EXPECT_FLOAT_EQ(ramp[11].a, 1.0f);
}

// After two seconds the puffs stand at heights 20 and 10. Widened by their size of 1, the box runs
// from 9 to 21 in y and from -1 to 1 across. The origin's x of 5 is absent from the box and found
// in the world matrix instead, so whoever needs world bounds must combine the two.
TEST_F(ParticleEmitterTest, PuffBoundsEncloseTheParticlesRelativeToTheOrigin)
{
    const auto puffs = PlainPuffs(1.0f, 10.0f);
    puffs->PlaceAt({5.0f, 0.0f, 0.0f});
    AnimateAfter(*puffs, 1.0);
    AnimateAfter(*puffs, 1.0);
    const BoundingBox& box = puffs->Box();
    EXPECT_NEAR(box.min.x, -1.0f, 1e-4f);
    EXPECT_NEAR(box.min.y, 9.0f, 1e-4f);
    EXPECT_NEAR(box.max.y, 21.0f, 1e-4f);
    EXPECT_NEAR(box.max.z, 1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(puffs->World().m[12], 5.0f);
}

// Follows one particle up past the top at 2.75. Its velocity stays as first read, so dividing a
// wanted rise by it gives the time to wait.
TEST_F(ParticleEmitterTest, VapourFadesAndGrowsNearItsTopAndEndsAboveIt)
{
    VapourEmitter vapour;
    EXPECT_NEAR(vapour.rate, 65.05f, 0.01f);
    vapour.rate = 1.0f;
    AnimateAfter(vapour, 1.0);
    ASSERT_EQ(vapour.ParticleCount(), 1u);
    // No further births, so from here the count speaks for the first particle alone.
    vapour.rate = 0.0f;
    const Particle first = vapour.ParticleAt(0);
    EXPECT_GE(first.velocity.y, 1.5f * 0.9f);
    EXPECT_LE(first.velocity.y, 2.0f * 0.9f);
    const f64 rise = first.velocity.y;
    // Brings the particle to a height of 2.475. Growth starts at 1.5125, so it is 0.9625 / 1.2375
    // = 0.778 of the way and its size is 0.175 + 0.35 * 0.778 = 0.447.
    AnimateAfter(vapour, (2.475 - first.position.y) / rise);
    ASSERT_EQ(vapour.ParticleCount(), 1u);
    EXPECT_NEAR(vapour.ParticleAt(0).colour.r, 0.075f, 1e-3f);
    EXPECT_NEAR(vapour.ParticleAt(0).size, 0.175f + 0.35f * (2.475f - 1.5125f) / (2.75f - 1.5125f), 1e-3f);
    // A further 0.27 reaches 2.745, just under 2.75; the next 0.02 reaches 2.765 and ends the
    // particle.
    AnimateAfter(vapour, 0.27 / rise);
    EXPECT_EQ(vapour.ParticleCount(), 1u) << "just below the top it lives";
    AnimateAfter(vapour, 0.02 / rise);
    EXPECT_EQ(vapour.ParticleCount(), 0u);
}

// The 30 s that pass before the emitter exists must not count. Its first frame of 0.1 s gives
// about 125 flakes; counting from the clock's start would fill it to the cap of 1000.
TEST_F(ParticleEmitterTest, SnowCountsFromItsCreationNotFromTheClockStart)
{
    clock.Advance(30.0);
    SnowEmitter snow(nullptr);
    EXPECT_EQ(snow.Position(), Vec3(-50.0f, 0.0f, 0.0f));
    AnimateAfter(snow, 0.1);
    EXPECT_NEAR(static_cast<double>(snow.ParticleCount()), 125.0, 1.0);
    for (std::size_t i = 0; i < snow.ParticleCount(); ++i) {
        const Particle& flake = snow.ParticleAt(i);
        // The extra 2 units on either side leave room for sideways drift during the frame.
        EXPECT_GE(flake.position.x, -150.0f - 2.0f);
        EXPECT_LE(flake.position.x, 0.0f + 2.0f);
        EXPECT_LE(flake.position.y, 50.0f);
    }
}

// A rate of 15 over 0.1 s is 1.5 flakes, so one is made. From 50 down to -20 is 70 units: after
// 1.1 s the fastest flake has fallen 44 and still lives, after 4.1 s even the slowest has fallen
// 82 and is gone.
TEST_F(ParticleEmitterTest, FlakesEndBelowTheFloor)
{
    SnowEmitter snow(nullptr);
    snow.fallScale = 400.0f;
    snow.rate = 15.0f;
    AnimateAfter(snow, 0.1);
    ASSERT_EQ(snow.ParticleCount(), 1u);
    snow.rate = 0.0f;
    AnimateAfter(snow, 1.0);
    EXPECT_EQ(snow.ParticleCount(), 1u) << "20 to 40 units a second from 50 above";
    AnimateAfter(snow, 3.0);
    EXPECT_EQ(snow.ParticleCount(), 0u) << "below -20 after 4.1 s";
}

TEST_F(ParticleEmitterTest, QuadsFaceTheCameraWithClampedColours)
{
    const auto puffs = PlainPuffs(1.0f, 10.0f);
    AnimateAfter(*puffs, 1.0);
    Camera camera;
    Matrix4 placement;
    // With the camera 10 units behind the puff's plane, a puff at z 0 has a depth of 10 in camera
    // space.
    placement.SetTranslation({0.0f, 0.0f, -10.0f});
    camera.SetWorld(placement);
    // Large enough to push any colour channel above zero far past 255, so the packed colour shows
    // clamping: 255 where there was something, 0 where there was nothing.
    puffs->SetBrightness(1000.0f);
    puffs->SetCamera(&camera);
    const SpriteVertex* const quad = puffs->Quads();
    const Vec3 centre = puffs->ParticleAt(0).position;
    // Size is half the quad's side: a size of 1 puts the corners 1 unit from the centre, with
    // corner 0 at the upper left and corner 3 at the lower right.
    EXPECT_FLOAT_EQ(quad[0].x, centre.x - 1.0f);
    EXPECT_FLOAT_EQ(quad[0].y, centre.y + 1.0f);
    EXPECT_FLOAT_EQ(quad[3].x, centre.x + 1.0f);
    EXPECT_FLOAT_EQ(quad[3].y, centre.y - 1.0f);
    EXPECT_FLOAT_EQ(quad[0].z, 10.0f) << "in camera space";
    EXPECT_EQ(quad[3].u, 1.0f);
    EXPECT_EQ(quad[3].v, 1.0f);
    const ColorValue& colour = puffs->ParticleAt(0).colour;
    EXPECT_EQ(quad[0].colour, PackArgb(colour.r > 0.0f ? 255 : 0, colour.g > 0.0f ? 255 : 0,
                                       colour.b > 0.0f ? 255 : 0, colour.a > 0.0f ? 255 : 0));

    puffs->Draw();
    ASSERT_EQ(device.Draws().size(), 1u);
    EXPECT_EQ(device.Draws()[0].type, static_cast<u32>(PrimitiveType::TriangleStrip));
    EXPECT_EQ(device.Draws()[0].vertexFormat, 0x15u);
    EXPECT_EQ(device.Draws()[0].blendSource, 1u);
    // Without depth writes, overlapping translucent quads do not cut pieces out of one another.
    EXPECT_EQ(device.State(RenderState::ZWriteEnable), 0u);
}

TEST_F(ParticleEmitterTest, EmittersReleaseTheirTextures)
{
    // Shared records outlive the emitters, so the released flag can still be read after the inner
    // block has destroyed them.
    std::vector<std::shared_ptr<TextureRecord>> records;
    {
        PuffEmitter puffs;
        puffs.SetTexture(MakeTexture());
        VapourEmitter vapour;
        vapour.SetTexture(MakeTexture());
        SnowEmitter snow(nullptr);
        snow.SetTexture(MakeTexture());
        CampfireEmitter campfire;
        campfire.SetTexture(MakeTexture());
        records = device.Textures();
        ASSERT_EQ(records.size(), 4u);
        for (const auto& record : records) {
            EXPECT_FALSE(record->released);
        }
    }
    for (const auto& record : records) {
        EXPECT_TRUE(record->released);
    }
}

TEST_F(ParticleEmitterTest, CampfireRingStaysBetweenItsRadiiAndCountsItsFlames)
{
    CampfireEmitter campfire;
    campfire.PlaceAt({10.0f, 0.0f, 0.0f});
    CrtSrand(3);
    // Reads as width 2, height 4, ring radii 1 to 3 and six flames, as the checks below bear out.
    campfire.Init(nullptr, 2.0f, 4.0f, 1.0f, 3.0f, 6);
    ASSERT_EQ(campfire.FlameCount(), 6u);
    for (std::size_t i = 0; i < campfire.FlameCount(); ++i) {
        // Flame positions include the place of the fire, so its x of 10 is taken off before the
        // radius is measured.
        const Vec3 offset = campfire.FlameAt(i).position - Vec3(10.0f, 0.0f, 0.0f);
        const f32 radius = std::sqrt(offset.x * offset.x + offset.z * offset.z);
        EXPECT_GE(radius, 1.0f - 1e-4f);
        EXPECT_LE(radius, 3.0f + 1e-4f);
        EXPECT_GE(campfire.FlameAt(i).phase, 0.0f);
        EXPECT_LE(campfire.FlameAt(i).phase, 1.0f);
    }
    EXPECT_FLOAT_EQ(campfire.Box().max.y, 4.0f);
    EXPECT_FLOAT_EQ(campfire.Box().min.y, -4.0f);
    // The outer radius of 3 plus half a flame's width of 1.
    EXPECT_LE(campfire.Box().max.x, 3.0f + 1.0f + 1e-4f);

    const FlameRibbon& flame = campfire.FlameAt(0);
    // A ribbon has 11 rows, vertices 0 to 10 up one edge and 11 to 21 up the other. Its height of
    // 4 starts a quarter below the flame's position, so it runs from -1 to 3.
    EXPECT_FLOAT_EQ(flame.vertices[0].y, -1.0f);
    EXPECT_FLOAT_EQ(flame.vertices[10].y, 3.0f);
    EXPECT_EQ(flame.vertices[3].colour, PackArgb(102, 63, 18, 128));
    EXPECT_EQ(flame.vertices[0].colour, 0u);
    EXPECT_EQ(flame.vertices[10].colour, 0u) << "the tip fades to nothing";
    EXPECT_FLOAT_EQ(flame.halfWidths[8], 0.5f);
    EXPECT_EQ(flame.indices[0], 0u);
    EXPECT_EQ(flame.indices[5], 12u);
    // Ten strips between 11 rows, with two triangles each, make 60 indices; the last one names the
    // last vertex, 21.
    EXPECT_EQ(flame.indices[59], 21u);

    // Init may be called again and replaces the flames it made before. Counts of zero or less
    // leave none, and a huge one is cut to the limit.
    for (const i32 count : {-4, 0}) {
        campfire.Init(nullptr, 2.0f, 4.0f, 1.0f, 3.0f, count);
        EXPECT_EQ(campfire.FlameCount(), 0u);
    }
    campfire.Init(nullptr, 2.0f, 4.0f, 1.0f, 3.0f, 1 << 30);
    EXPECT_EQ(campfire.FlameCount(), static_cast<std::size_t>(CampfireEmitter::kMaxFlames));
}

TEST_F(ParticleEmitterTest, CampfireCycleRunsByWholeSeconds)
{
    CampfireEmitter campfire;
    CrtSrand(5);
    campfire.Init(nullptr, 2.0f, 4.0f, 1.0f, 3.0f, 2);
    Camera camera;
    const f32 phase = campfire.FlameAt(0).phase;
    struct Step {
        double advance;
        f32 cycle;
    };
    // Added up, the steps reach 0.25, 1.25, 1.75, 4.25 and 4.95 s; the cycle keeps the part after
    // the whole seconds, even when a step skips several.
    const Step steps[] = {{0.25, 0.25f}, {1.0, 0.25f}, {0.5, 0.75f}, {2.5, 0.25f}, {0.7, 0.95f}};
    for (const Step& step : steps) {
        clock.Advance(step.advance);
        campfire.SetCamera(&camera);
        EXPECT_NEAR(campfire.CycleTime(), step.cycle, 1e-4f) << step.advance;
        // Twice the flame's phase shifts its texture, so flames do not move in step. With a cycle
        // of 0.75 and a phase of 0.5 the sum 1.75 wraps to 0.75, and v in row 0 is 1.75.
        const f32 s = std::fmod(step.cycle + 2.0f * phase, 1.0f);
        EXPECT_NEAR(campfire.FlameAt(0).vertices[0].v, s + 1.0f, 1e-3f);
        EXPECT_NEAR(campfire.FlameAt(0).vertices[0].x - campfire.FlameAt(0).vertices[11].x, 2.0f, 1e-4f)
            << "row 0 keeps its full width";
    }
    campfire.Draw();
    // One draw call for each of the two flames.
    ASSERT_EQ(device.Draws().size(), 2u);
    EXPECT_EQ(device.Draws()[0].indices.size(), 60u);
    EXPECT_EQ(device.Transform(TransformKind::View), Matrix4()) << "world and view are reset afterwards";
}

}  // namespace
