// The gatehouse played through the real program: the crate north-east of the view casts the
// lamp's shadow onto the floor (and does not once DynamicShadow is off), and the movie above the
// bell plays on the north face. Every step leaves a picture under artifacts/e2e/.

#include "graphics/Camera.h"
#include "platform/Settings.h"
#include "scene/MovieEffect.h"
#include "tests/app/EndToEndScript.h"

namespace {

using namespace e2e;

constexpr f32 kNorthEastYaw = 0.7853982f;
// The view raised towards the movie above the bell.
constexpr f32 kRaisedPitch = -0.45f;

// The summed brightness of the floor to the right of the crate, where the lamp throws its shadow.
f64 FloorBrightness(const Bitmap& frame)
{
    f64 sum = 0.0;
    for (i32 y = kCentreY; y < kCentreY + 200; ++y) {
        const u8* const row = frame.Pixels() + static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.Pitch());
        for (i32 x = kCentreX + 110; x < kCentreX + 390; ++x) {
            sum += row[x * 3] + row[x * 3 + 1] + row[x * 3 + 2];
        }
    }
    return sum;
}

const MovieEffect* BellMovie()
{
    SceneEffectEntry* const entry = TheGame()->CurrentScene()->FindEffect("bell_movie");
    return entry != nullptr ? dynamic_cast<const MovieEffect*>(entry->effect.get()) : nullptr;
}

// Where the current node's camera shows the point, in screen pixels.
Point OnScreen(const Vec3& point)
{
    Camera& camera = *CurrentNode()->GetCamera();
    const Vec4 clip = (camera.View() * camera.Projection()).Transform(point);
    return {static_cast<i32>((clip.x / clip.w * 0.5f + 0.5f) * static_cast<f32>(kWidth)),
            static_cast<i32>((0.5f - clip.y / clip.w * 0.5f) * static_cast<f32>(kHeight))};
}

TEST_F(EndToEndGlTest, TheGatehouseCrateCastsAShadowAndTheBellMoviePlays)
{
    f64 shadowed = 0.0;
    Playthrough play("shadows");
    AddStartUp(play);
    AddNewGame(play);
    play.AimAndClick("walk_to_gatehouse", 3, [] { return StandingAt("scene_02", "n3"); }, kFadeFrames);
    play.Add("face_crate", [] {
        const f32 rotation[3] = {0.0f, kNorthEastYaw, 0.0f};
        CurrentNode()->SetRotation(rotation);
        return true;
    });
    play.Add("crate_shadow", [&play, &shadowed] {
        const SceneObjectRecord* const crate = TheGame()->CurrentScene()->FindObject("crate");
        EXPECT_TRUE(crate != nullptr && crate->outOfView == 0) << "the crate stands in the view";
        EXPECT_NE(TheGame()->CurrentScene()->Geometry(), nullptr) << "the gatehouse floor is loaded";
        EXPECT_GT(TheGame()->CurrentScene()->Shadows().PolygonCount(), 0) << "the floor takes the shadow";
        shadowed = FloorBrightness(play.ReadFrame());
        g_settings->dynamicShadow = 0;
        return true;
    });
    play.Add("no_shadow", [&play, &shadowed] {
        const f64 lit = FloorBrightness(play.ReadFrame());
        EXPECT_GT(lit, shadowed * 1.05) << "the shadow darkened the floor";
        g_settings->dynamicShadow = 1;
        return true;
    });
    play.Add("face_bell", [] {
        const f32 rotation[3] = {kRaisedPitch, 0.0f, 0.0f};
        CurrentNode()->SetRotation(rotation);
        return true;
    });
    play.Add("bell_movie", [&play] {
        const MovieEffect* const movie = BellMovie();
        EXPECT_NE(movie, nullptr);
        if (movie == nullptr || movie->Frame() == nullptr) {
            return movie == nullptr;
        }
        const Vec3 middle = (movie->Corner(0) + movie->Corner(2)) * 0.5f;
        const Point centre = OnScreen(middle);
        EXPECT_TRUE(NearCentre(centre)) << "the movie lies in the raised view at " << centre.x << ", " << centre.y;
        play.ReadFrame();
        return true;
    });
    QuitAndRun(play);
}

}  // namespace
