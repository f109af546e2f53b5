// Smoke, a flame, snow and a campfire drawn by the renderer over a grey background; each picture
// is kept under artifacts/effects/.

#include "compat/win32/CrtRand.h"
#include "graphics/Camera.h"
#include "graphics/ResourceManager.h"
#include "platform/Bitmap.h"
#include "scene/fx/CampfireEmitter.h"
#include "scene/fx/PuffEmitter.h"
#include "scene/fx/SnowEmitter.h"
#include "tests/support/FakeClock.h"
#include "tests/support/GlTestWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Mid-grey leaves room both ways, so smoke can darken the picture and flames or snow can brighten
// it.
constexpr float kBackground = 0.5f;
constexpr double kFrameSeconds = 1.0 / 30.0;

// A white disc fading to black at its rim.
Texture* SoftDisc()
{
    constexpr i32 kSide = 64;
    Bitmap bitmap;
    if (!bitmap.Create(kSide, kSide, 24)) {
        return nullptr;
    }
    for (i32 y = 0; y < kSide; ++y) {
        for (i32 x = 0; x < kSide; ++x) {
            // Samples at pixel centres, mapped to -1 to 1: column 0 gives -0.984 and column 63
            // gives 0.984, so the disc is symmetric.
            const float dx = (static_cast<float>(x) + 0.5f) / kSide * 2.0f - 1.0f;
            const float dy = (static_cast<float>(y) + 0.5f) / kSide * 2.0f - 1.0f;
            const float fall = 1.0f - std::sqrt(dx * dx + dy * dy);
            // In the corners the distance is about 1.39 and the fall negative, so it is held at 0
            // before the cast to a byte. Black corners keep the square outline of a quad out of
            // the picture when it is blended.
            const u8 shade = fall > 0.0f ? static_cast<u8>(fall * 255.0f) : 0;
            // Rows are stepped by the pitch, which can be wider than 64 * 3 bytes. All three bytes
            // get the same value, so their order does not matter.
            u8* const pixel = bitmap.Pixels() + y * bitmap.Pitch() + x * 3;
            pixel[0] = pixel[1] = pixel[2] = shade;
        }
    }
    return ResourceManager::CreateTexture(bitmap, 0);
}

// The mean of the red, green and blue bytes in the rectangle.
double MeanShade(const Bitmap& frame, const i32 left, const i32 top, const i32 right, const i32 bottom)
{
    // The right and bottom edges are left out of the rectangle, and an empty rectangle gives 0
    // instead of dividing by zero.
    double sum = 0.0;
    i32 count = 0;
    for (i32 y = top; y < bottom; ++y) {
        for (i32 x = left; x < right; ++x) {
            // Bytes per pixel come from the frame that was read back, so a fourth byte is skipped
            // over and not averaged in.
            const u8* const pixel = frame.Pixels() + y * frame.Pitch() + x * (frame.Bpp() / 8);
            sum += (pixel[0] + pixel[1] + pixel[2]) / 3.0;
            ++count;
        }
    }
    return count > 0 ? sum / count : 0.0;
}

// Draws one emitter per test with the real renderer. The emitters are locals of the test bodies,
// so their textures are released before TearDown closes the window.
class ParticlesGlTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(screen.Open());
        constexpr float kViewport[4] = {0.0f, 0.0f, 800.0f, 600.0f};
        camera.SetPerspective(1.0821042f, 0.5f, 20000.0f, kViewport);
        // Makes the random draws, and so the pictures, repeatable.
        CrtSrand(11);
    }
    void TearDown() override { screen.Close(); }

    // Runs the emitter for that many seconds of frames, draws the last one and reads it back.
    void Run(SceneEffect& emitter, const double seconds, const std::string& artifact)
    {
        // Many small steps rather than one large one, so births are spread over time and the
        // particles form a plume instead of a single clump. Six seconds are about 180 frames.
        for (double t = 0.0; t < seconds; t += kFrameSeconds) {
            clock.Advance(kFrameSeconds);
            emitter.Animate();
        }
        RenderDevice& device = *screen.Device();
        device.BeginScene();
        device.SetViewport(gl_test::kScreen);
        device.Clear(kBackground, kBackground, kBackground);
        device.ClearDepth(1.0f);
        const Matrix4 identity;
        device.SetTransform(TransformKind::World, &identity);
        // World and view stay at identity because the emitters hand over vertices already in
        // camera space; the projection is all that is left to apply.
        device.SetTransform(TransformKind::View, &identity);
        device.SetTransform(TransformKind::Projection, &camera.Projection());
        // Comes after the last Animate, since the quads are built for the particles as they stand
        // now.
        emitter.SetCamera(&camera);
        emitter.Draw();
        device.EndScene();
        // A fatal failure here leaves Run but not its caller, which is why the tests wrap the call
        // in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(gl_test::ReadFrame(device, frame, "effects", artifact));
    }

    double BackgroundShade() const { return kBackground * 255.0; }

    gl_test::GlTestWindow screen;
    FakeClock clock;
    Camera camera;
    Bitmap frame;
};

TEST_F(ParticlesGlTest, SmokeDarkensTheViewAboveItsSource)
{
    SmokeEffect smoke;
    smoke.SetTexture(SoftDisc());
    // These factors give background * (1 - source), so smoke can only darken. One puff at 0.025
    // takes the grey from 127.5 to about 124.3, and overlapping puffs take more.
    smoke.SetBlend(static_cast<u32>(BlendFactor::Zero), static_cast<u32>(BlendFactor::InvSrcColor));
    smoke.SetColourScheme(PuffEmitter::kSmokeScheme);
    smoke.rate = 40.0f;
    smoke.speed = {7.5f, 5.0f};
    smoke.spreadA = 0.05f;
    smoke.spreadB = 0.01f;
    smoke.size = {2.5f, 0.75f};
    // At 40 a second and 5.5 s of life about 220 puffs are alive at once. The run of 6 s is longer
    // than one life, so the plume has reached its steady state when it is drawn.
    smoke.life = {5.5f, 0.0f};
    smoke.damping = 1.0f;
    smoke.PlaceAt({0.0f, -20.0f, 60.0f});
    ASSERT_NO_FATAL_FAILURE(Run(smoke, 6.0, "smoke.bmp"));
    const double plume = MeanShade(frame, 390, 200, 410, 350);
    // Smoke colours are faint greys (at most 0.025), so the plume darkens the view only a little.
    EXPECT_LT(plume, BackgroundShade() - 3.0) << "the plume rises through the centre";
    EXPECT_NEAR(MeanShade(frame, 20, 20, 80, 80), BackgroundShade(), 2.0) << "the corner stays clear";
}

TEST_F(ParticlesGlTest, AFlameGlowsOverItsSource)
{
    FlameEffect flame;
    flame.SetTexture(SoftDisc());
    flame.rate = 10.0f;
    flame.speed = {2.5f, 0.41666666f};
    flame.spreadA = 0.02f;
    flame.spreadB = 0.2f;
    flame.size = {0.41666666f, 0.125f};
    flame.life = {0.45833334f, 0.083333336f};
    // Less than 6 percent of the velocity is left after a second, which keeps the flame close to
    // its source.
    flame.damping = 0.058333334f;
    // With lives of about 0.46 s this keeps some 27 puffs burning at a time.
    flame.rate = 60.0f;
    flame.PlaceAt({0.0f, -0.5f, 4.0f});
    ASSERT_NO_FATAL_FAILURE(Run(flame, 1.0, "flame.bmp"));
    EXPECT_GT(MeanShade(frame, 390, 300, 410, 330), BackgroundShade() + 20.0) << "the flame's body is bright";
    EXPECT_NEAR(MeanShade(frame, 20, 20, 80, 80), BackgroundShade(), 2.0);
}

TEST_F(ParticlesGlTest, SnowFallsOnTheLeftOfTheView)
{
    SnowEmitter snow(nullptr);
    snow.SetTexture(SoftDisc());
    snow.fallScale = 400.0f;
    // Without wind the flakes come straight down and stay in the left half that is searched below.
    snow.wind = Vec3();
    ASSERT_NO_FATAL_FAILURE(Run(snow, 3.0, "snow.bmp"));
    // About 1250 flakes a second reach the cap within 0.8 s, before the first can fall the 70
    // units to its end at 40 units a second. From then on new flakes refill the places of those
    // that end.
    EXPECT_GT(snow.ParticleCount(), 900u) << "near the cap of 1000 flakes";
    EXPECT_LE(snow.ParticleCount(), SnowEmitter::kMaxParticles);
    i32 flakes = 0;
    // Looks at every second pixel each way, 60000 samples in the left half. Byte 1 is green
    // whether the pixel is stored red first or blue first.
    for (i32 y = 0; y < 600; y += 2) {
        for (i32 x = 0; x < 400; x += 2) {
            const u8* const pixel = frame.Pixels() + y * frame.Pitch() + x * (frame.Bpp() / 8);
            flakes += pixel[1] > BackgroundShade() + 30.0 ? 1 : 0;
        }
    }
    EXPECT_GT(flakes, 20) << "flakes are seen where they fall, left of the emitter's origin";
}

TEST_F(ParticlesGlTest, ACampfireGlowsAsARingOfFlames)
{
    CampfireEmitter campfire;
    campfire.PlaceAt({0.0f, -1.0f, 6.0f});
    // Init draws the flames' places and phases at random, so seeding right before it fixes the
    // ring.
    CrtSrand(4);
    campfire.Init(nullptr, 1.0f, 2.0f, 0.2f, 0.6f, 8);
    campfire.SetTexture(SoftDisc());
    ASSERT_NO_FATAL_FAILURE(Run(campfire, 0.5, "campfire.bmp"));
    EXPECT_GT(MeanShade(frame, 385, 300, 415, 340), BackgroundShade() + 15.0) << "the flames stand over the fire";
    EXPECT_NEAR(MeanShade(frame, 20, 20, 80, 80), BackgroundShade(), 2.0);
}

}  // namespace
