// The gatehouse played through the real program: the crate north-east of the view casts the
// lamp's shadow onto the floor in front of it (and does not once DynamicShadow is off), and the
// movie above the bell plays on the north face, clear of its sign N3. Every step leaves a picture
// under artifacts/e2e/.

#include "graphics/Panorama.h"
#include "platform/Settings.h"
#include "scene/MovieEffect.h"
#include "tests/app/EndToEndScript.h"

namespace {

using namespace e2e;

constexpr f32 kNorthEastYaw = 0.7853982f;
// The view raised towards the movie above the bell.
constexpr f32 kRaisedPitch = -0.45f;

// The summed brightness of a rectangle of the frame.
f64 Brightness(const Bitmap& frame, const i32 left, const i32 top, const i32 right, const i32 bottom)
{
    f64 sum = 0.0;
    for (i32 y = top; y < bottom; ++y) {
        const u8* const row = frame.Pixels() + static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.Pitch());
        for (i32 x = left; x < right; ++x) {
            sum += row[x * 3] + row[x * 3 + 1] + row[x * 3 + 2];
        }
    }
    return sum;
}

// The floor in front of the crate, where the lamp behind it throws the shadow.
f64 FloorBrightness(const Bitmap& frame)
{
    return Brightness(frame, kCentreX - 90, kCentreY + 190, kCentreX + 90, kCentreY + 240);
}

// The walls right of the crate, where the east face's signs are.
f64 WallBrightness(const Bitmap& frame)
{
    return Brightness(frame, kCentreX + 160, kCentreY - 60, kCentreX + 390, kCentreY + 120);
}

const MovieEffect* BellMovie()
{
    SceneEffectEntry* const entry = TheGame()->CurrentScene()->FindEffect("bell_movie");
    return entry != nullptr ? dynamic_cast<const MovieEffect*>(entry->effect.get()) : nullptr;
}

// The face pixel of the panorama's north face inside the top stroke of the N of its sign N3 (the
// sign is drawn 154 face pixels high in the face's middle).
constexpr f32 kSignTopX = 274.0f;
constexpr f32 kSignTopY = 318.0f;

TEST_F(EndToEndGlTest, TheGatehouseCrateCastsAShadowAndTheBellMoviePlays)
{
    f64 shadowed = 0.0;
    f64 wallShadowed = 0.0;
    Playthrough play("shadows");
    AddStartUp(play);
    AddNewGame(play);
    play.AimAndClick("walk_to_gatehouse", 3, [] { return StandingAt("scene_02", "n3"); }, kFadeFrames);
    play.Add("face_crate", [] {
        const f32 rotation[3] = {0.0f, kNorthEastYaw, 0.0f};
        CurrentNode()->SetRotation(rotation);
        return true;
    });
    play.Add("crate_shadow", [&play, &shadowed, &wallShadowed] {
        const SceneObjectRecord* const crate = TheGame()->CurrentScene()->FindObject("crate");
        EXPECT_TRUE(crate != nullptr && crate->outOfView == 0) << "the crate stands in the view";
        EXPECT_NE(TheGame()->CurrentScene()->Geometry(), nullptr) << "the gatehouse floor is loaded";
        EXPECT_GT(TheGame()->CurrentScene()->Shadows().PolygonCount(), 0) << "the floor takes the shadow";
        shadowed = FloorBrightness(play.ReadFrame());
        wallShadowed = WallBrightness(play.Frame());
        g_settings->dynamicShadow = 0;
        return true;
    });
    play.Add("no_shadow", [&play, &shadowed, &wallShadowed] {
        const f64 lit = FloorBrightness(play.ReadFrame());
        EXPECT_GT(lit, shadowed * 1.05) << "the shadow darkened the floor in front of the crate";
        EXPECT_NEAR(WallBrightness(play.Frame()), wallShadowed, wallShadowed * 0.01)
            << "no shadow lies on the walls right of the crate";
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
        const Point centre = ScreenPointOf(middle);
        EXPECT_TRUE(NearCentre(centre)) << "the movie lies in the raised view at " << centre.x << ", " << centre.y;
        Vec3 sign[4];
        EXPECT_TRUE(Panorama::FaceRectToWorld(0, kSignTopX, kSignTopY, kSignTopX + 1.0f, kSignTopY + 1.0f, sign));
        const Point signTop = ScreenPointOf(sign[0]);
        EXPECT_TRUE(PixelNear(play.ReadFrame(), signTop.x, signTop.y, {255, 255, 255}, 40))
            << "the top of the sign N3 shows below the movie at " << signTop.x << ", " << signTop.y;
        return true;
    });
    QuitAndRun(play);
}

}  // namespace
