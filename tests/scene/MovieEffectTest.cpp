/*
 * Tests the movie face in three stages: its corner geometry, its drawing on a recording device,
 * and its loading from the XML of a scene. Drawing depends on an earlier PanoramaPass, which hands
 * over the camera. After that the face is a four-line outline while it has no frame, and a
 * textured fan once it has one. The playing tests get their frames from a decode thread, so they
 * poll Animate until frames arrive instead of counting updates.
 */
#include "graphics/Camera.h"
#include "movie/MovieTexture.h"
#include "scene/MovieEffect.h"
#include "tests/movie/MovieFakes.h"
#include "tests/movie/MovieFixtures.h"
#include "tests/scene/WalkFixture.h"
#include "tests/support/HangGuard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

// Distance from the centre of the panorama cube to a face. The 768 pixels of a face span -4.95 to
// 4.95, so pixel 384 lies at 0.
constexpr f32 kFace = 4.95f;

void ExpectCorner(const MovieEffect& effect, const i32 index, const Vec3& expected)
{
    SCOPED_TRACE(index);
    EXPECT_NEAR(effect.Corner(index).x, expected.x, 1e-4f);
    EXPECT_NEAR(effect.Corner(index).y, expected.y, 1e-4f);
    EXPECT_NEAR(effect.Corner(index).z, expected.z, 1e-4f);
}

TEST(MovieEffectCornersTest, TheWholeNorthFaceLiesOnItsPlaneTopLeftFirst)
{
    MovieEffect effect;
    effect.Load("N", 0, 0, 768, 768, 0.0f);
    ExpectCorner(effect, 0, {-kFace, kFace, kFace});
    ExpectCorner(effect, 1, {kFace, kFace, kFace});
    ExpectCorner(effect, 2, {kFace, -kFace, kFace});
    ExpectCorner(effect, 3, {-kFace, -kFace, kFace});
    EXPECT_NEAR(effect.Box().min.x, -kFace, 1e-4f);
    EXPECT_NEAR(effect.Box().max.y, kFace, 1e-4f);
    EXPECT_NEAR(effect.Box().min.z, kFace, 1e-4f);
    EXPECT_NEAR(effect.Box().max.z, kFace, 1e-4f);
}

// A quarter turn moves the north face from a z plane to an x plane, so x is the same for all
// corners. Either sign of x passes, so the direction of the turn is not fixed here.
TEST(MovieEffectCornersTest, ShiftYTurnsTheQuadrilateralAboutTheVerticalAxis)
{
    MovieEffect effect;
    effect.Load("North", 0, 0, 768, 768, 90.0f);
    for (i32 corner = 0; corner < MovieEffect::kCornerCount; ++corner) {
        EXPECT_NEAR(std::fabs(effect.Corner(corner).x), kFace, 1e-4f) << "only the first letter counts";
        EXPECT_NEAR(effect.Corner(corner).x, effect.Corner(0).x, 1e-4f);
        EXPECT_NEAR(std::fabs(effect.Corner(corner).z), kFace, 1e-4f);
    }
}

TEST(MovieEffectCornersTest, AnUnknownSideLeavesEveryCornerAtTheOrigin)
{
    MovieEffect effect;
    effect.Load("Q", 0, 0, 100, 100, 0.0f);
    for (i32 corner = 0; corner < MovieEffect::kCornerCount; ++corner) {
        ExpectCorner(effect, corner, {});
    }
}

// The first Draw comes before any PanoramaPass and must leave the device untouched. The pass
// itself answers false, yet after it the second Draw makes the outline.
TEST(MovieEffectDrawTest, WithoutAPanoramaPassNothingIsDrawnThenTheOutline)
{
    RecordingRenderDevice device;
    device.Install();
    MovieEffect effect;
    effect.Load("S", 100, 200, 300, 400, 0.0f);
    effect.Draw();
    EXPECT_TRUE(device.Draws().empty());
    Camera camera;
    constexpr f32 screen[4] = {0.0f, 0.0f, 800.0f, 600.0f};
    camera.SetPerspective(1.0f, 0.1f, 100.0f, screen);
    EXPECT_FALSE(effect.PanoramaPass(&camera, nullptr));
    effect.Draw();
    ASSERT_EQ(device.Draws().size(), 4u);
    for (i32 line = 0; line < 4; ++line) {
        const DrawRecord& draw = device.Draws()[static_cast<std::size_t>(line)];
        EXPECT_EQ(draw.type, static_cast<u32>(PrimitiveType::LineList));
        EXPECT_EQ(draw.vertexFormat, VertexFormat::Position);
        const std::vector<Vec3> ends = draw.VerticesAs<Vec3>();
        ASSERT_EQ(ends.size(), 2u);
        EXPECT_EQ(ends[0], effect.Corner(line));
        EXPECT_EQ(ends[1], effect.Corner((line + 1) % 4));
    }
    EXPECT_EQ(device.State(RenderState::ZEnable), 0u);
}

// A movie of frame-numbered fake frames on a movie face, on a fake clock.
class MovieFaceTest : public testing::Test {
protected:
    MovieFaceTest()
    {
        device.Install();
        effect = std::make_unique<MovieEffect>(
            std::make_unique<MovieTexture>(std::make_unique<movie_test::FakeVideoDecoder>(log), clock));
        effect->Load("E", 0, 0, 384, 384, 0.0f);
        camera.SetPerspective(1.0f, 0.1f, 100.0f, kScreen);
        // Without this pass Draw would do nothing, not even the outline.
        effect->PanoramaPass(&camera, nullptr);
    }

    // Animates once a real millisecond until the frame shown changes `changes` times; answers the
    // frame numbers shown, in order, without repeats. The decode thread hands the frames over in
    // real time, late on a loaded machine: the updates go on until they have come.
    std::vector<u32> AnimateUntil(const std::size_t changes)
    {
        // The guard bounds the wait, so the list can come back shorter than asked for and callers
        // must check its size.
        std::vector<u32> shown;
        for (const HangGuard guard; !guard.Expired() && shown.size() < changes;) {
            effect->Animate();
            if (effect->Frame() != nullptr) {
                // The fake frames carry their number in the low byte of a pixel, read back here
                // from the newest texture.
                const u32 number = device.Textures().back()->PixelAt(0, 0) & 0xFFu;
                // Just the previous number is compared, so one that returns in the next pass is
                // listed again: 3, 4, 0 makes three entries.
                if (shown.empty() || shown.back() != number) {
                    shown.push_back(number);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return shown;
    }

    static constexpr f32 kScreen[4] = {0.0f, 0.0f, 800.0f, 600.0f};
    // Members are destroyed in reverse order, so the effect goes first, while the clock, the log
    // and the device still exist.
    RecordingRenderDevice device;
    movie_test::FakeMovieClock clock;
    movie_test::DecoderLog log;
    TempFolder folder;
    Camera camera;
    std::unique_ptr<MovieEffect> effect;
};

TEST_F(MovieFaceTest, TheFramesAdvanceInOrderAndLoop)
{
    const std::string path = movie_test::WriteMovie(folder, movie_test::FakeMovieBytes(8, 4, 25, 2, 5));
    ASSERT_TRUE(effect->PlayMovie(path.c_str()));
    // The movie has five frames and a pass shows each at most once, so seven or more changes
    // cannot fit into one pass.
    const std::vector<u32> shown = AnimateUntil(8);
    ASSERT_GE(shown.size(), 7u);
    EXPECT_EQ(shown[0], 0u);
    // Frames whose time has passed may be skipped, never shown out of order within a pass.
    i32 passes = 1;
    for (std::size_t index = 1; index < shown.size(); ++index) {
        EXPECT_LT(shown[index], 5u);
        // A number lower than the one before marks a new pass: 0, 1, 2, 3, 4, 0, 1 has one drop
        // and gives two passes.
        passes += shown[index] < shown[index - 1] ? 1 : 0;
    }
    EXPECT_GE(passes, 2) << "the movie loops";
}

TEST_F(MovieFaceTest, AFrameCoversTheQuadrilateralWithTheWholePicture)
{
    const std::string path = movie_test::WriteMovie(folder, movie_test::FakeMovieBytes(8, 4, 25, 2, 3));
    ASSERT_TRUE(effect->PlayMovie(path.c_str()));
    ASSERT_FALSE(AnimateUntil(1).empty());
    device.ClearDraws();
    effect->Draw();
    ASSERT_EQ(device.Draws().size(), 1u);
    const DrawRecord& draw = device.Draws()[0];
    EXPECT_EQ(draw.type, static_cast<u32>(PrimitiveType::TriangleFan));
    EXPECT_EQ(draw.vertexFormat, VertexFormat::Position | VertexFormat::TexCoord1);
    ASSERT_NE(draw.texture, nullptr);
    EXPECT_EQ(draw.texture->width, 8);
    // Must match the vertex format checked above, three position floats and then two texture
    // floats, because VerticesAs reads the recorded vertices as this type.
    struct Textured {
        Vec3 position;
        f32 u;
        f32 v;
    };
    const std::vector<Textured> corners = draw.VerticesAs<Textured>();
    ASSERT_EQ(corners.size(), 4u);
    const f32 uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (std::size_t corner = 0; corner < 4; ++corner) {
        EXPECT_EQ(corners[corner].position, effect->Corner(static_cast<i32>(corner)));
        EXPECT_EQ(corners[corner].u, uv[corner][0]);
        EXPECT_EQ(corners[corner].v, uv[corner][1]);
    }
}

// After the failed open Animate and Draw may still be called: no frame appears and the outline is
// drawn.
TEST_F(MovieFaceTest, AMovieThatDoesNotOpenLeavesTheOutline)
{
    EXPECT_FALSE(effect->PlayMovie((folder.Path() / "missing.kmv").string().c_str()));
    effect->Animate();
    EXPECT_EQ(effect->Frame(), nullptr);
    device.ClearDraws();
    effect->Draw();
    EXPECT_EQ(device.Draws().size(), 4u);
}

class MovieFaceLoaderTest : public WalkTest {};

// Three of the five elements become effects. The one without a side is left out, and so is the
// capitalised Movie, which gives no min or max either. The film stays although its file does not
// play.
TEST_F(MovieFaceLoaderTest, MovieElementsBecomeEffectsAndOnesWithoutASideAreLeftOut)
{
    LoadWalkScene("<particles><movie name='screen' side='N' min='0,0' max='768,768'/>"
                  "<movie name='noside' min='0,0' max='10,10'/>"
                  "<movie name='tv' side='W' min='100,100' max='200,150' shiftY='45' vis='false' cover='false'/>"
                  "<movie name='film' side='E' min='0,0' max='384,384' file='..\\..\\film.kmv'/>"
                  "<Movie name='case' side='N'/></particles>");
    ASSERT_EQ(scene->EffectCount(), 3);
    const SceneEffectEntry* const screen = scene->FindEffect("SCREEN");
    ASSERT_NE(screen, nullptr);
    // The element gives neither vis nor cover, so these are the defaults.
    EXPECT_EQ(screen->visible, 1);
    EXPECT_EQ(screen->cover, 1);
    const auto& face = dynamic_cast<const MovieEffect&>(*screen->effect);
    ExpectCorner(face, 0, {-kFace, kFace, kFace});
    EXPECT_EQ(scene->FindEffect("noside"), nullptr);
    const SceneEffectEntry* const tv = scene->FindEffect("tv");
    ASSERT_NE(tv, nullptr);
    EXPECT_EQ(tv->visible, 0);
    EXPECT_EQ(tv->cover, 0);
    const SceneEffectEntry* const film = scene->FindEffect("film");
    ASSERT_NE(film, nullptr) << "a movie that does not play leaves the outline";
    EXPECT_EQ(dynamic_cast<const MovieEffect&>(*film->effect).Frame(), nullptr);
}

// Both faces take the middle 200 pixels of their side, 284 to 484, and the camera looks at the
// north one.
TEST_F(MovieFaceLoaderTest, AFaceInViewIsOutlinedOverThePanorama)
{
    LoadWalkScene("<particles><movie name='screen' side='N' min='284,284' max='484,484'/>"
                  "<movie name='behind' side='S' min='284,284' max='484,484'/></particles>");
    device.ClearDraws();
    FrameAfter(0.01);
    // The panorama and other parts may draw too, so just the line lists are counted, four to an
    // outline.
    i32 lines = 0;
    for (const DrawRecord& draw : device.Draws()) {
        lines += draw.type == static_cast<u32>(PrimitiveType::LineList) ? 1 : 0;
    }
    EXPECT_EQ(lines, 4) << "the face behind the camera is culled";
    EXPECT_EQ(scene->FindEffect("behind")->outOfView, 1);
}

}  // namespace
