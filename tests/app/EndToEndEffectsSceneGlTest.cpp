// The seashore (scene_03) played through the real program: reached west of the courtyard's far
// end, its view turned to the sea, the mirror, the flag and the rainy window, then the dream mark
// clicked to show the ripple warp and the mark's sign, BACK found where the rippled view draws it,
// the dream's end, and BACK clicked there. Every step leaves a picture under artifacts/e2e/.

#include "scene/ClothEffect.h"
#include "scene/MirrorEffect.h"
#include "scene/OceanEffect.h"
#include "tests/app/EndToEndScript.h"

#include <numbers>

namespace {

using namespace e2e;

constexpr f32 kQuarterTurn = std::numbers::pi_v<f32> / 2.0f;
// Twenty milliseconds a frame: the warp's white veil has faded after two seconds.
constexpr i32 kVeilFrames = 110;
// The dream's timer (eight seconds) has run out well within this.
constexpr i32 kDreamFrames = 500;
// The top of the interface bar.
constexpr i32 kBarTop = 540;
// The hotspot frames' yellow ink, and the dark plate of a sign.
constexpr std::array<i32, 3> kMarkInk = {250, 220, 40};
constexpr std::array<i32, 3> kSignPlate = {35, 30, 25};

SceneEffectEntry* Effect(const char* name)
{
    Scene* const scene = TheGame()->CurrentScene();
    return scene != nullptr ? scene->FindEffect(name) : nullptr;
}

bool Dreaming()
{
    Scene* const scene = TheGame()->CurrentScene();
    const WarpEntry* const warp = scene != nullptr ? scene->FindWarp("haze") : nullptr;
    return warp != nullptr && warp->visible != 0;
}

// The middle of the yellow ink drawn above the bar: the mark of the hotspot in view, as the frame
// shows it.
std::optional<Point> DrawnMarkCentre(const Bitmap& frame)
{
    i64 sumX = 0;
    i64 sumY = 0;
    i64 count = 0;
    for (i32 y = 0; y < kBarTop; ++y) {
        for (i32 x = 0; x < kWidth; ++x) {
            if (PixelNear(frame, x, y, kMarkInk, 40)) {
                sumX += x;
                sumY += y;
                ++count;
            }
        }
    }
    if (count < 500) {
        return std::nullopt;
    }
    return Point {static_cast<i32>(sumX / count), static_cast<i32>(sumY / count)};
}

// Turns the view, then checks the named effect once it was drawn in view.
std::function<bool()> FaceEffect(const f32 pitch, const f32 yaw, const char* name,
                                 std::function<void(SceneEffect&)> check)
{
    return [=, turned = false]() mutable {
        if (!turned) {
            const f32 rotation[3] = {pitch, yaw, 0.0f};
            CurrentNode()->SetRotation(rotation);
            turned = true;
            return false;
        }
        SceneEffectEntry* const entry = Effect(name);
        EXPECT_NE(entry, nullptr) << name;
        if (entry == nullptr) {
            return true;
        }
        EXPECT_EQ(entry->outOfView, 0) << name << " is in view";
        check(*entry->effect);
        return true;
    };
}

TEST_F(EndToEndGlTest, TheSeashoreShowsEachEffect)
{
    Playthrough play("effects");
    AddStartUp(play);
    AddNewGame(play);
    play.AimAndClick("walk_to_n2", 1, [] { return StandingAt("scene_09", "n2"); });
    play.AimAndClick("walk_to_shore", 9, [] { return StandingAt("scene_03", "shore"); }, kFadeFrames);
    play.Add("sea", FaceEffect(0.35f, 0.0f, "sea", [&play](SceneEffect& effect) {
        const auto* const ocean = dynamic_cast<OceanEffect*>(&effect);
        ASSERT_NE(ocean, nullptr);
        EXPECT_TRUE(ocean->HasWater());
        EXPECT_EQ(ocean->WaveCount(), 7) << "320 units of shore";
        EXPECT_GT(LitShare(play.ReadFrame(), 100, 400, 700, 530), 0.9) << "the water mirrors the panorama";
    }));
    play.Add("mirror", FaceEffect(0.0f, kQuarterTurn, "mirror", [](SceneEffect& effect) {
        const auto* const mirror = dynamic_cast<MirrorEffect*>(&effect);
        ASSERT_NE(mirror, nullptr);
        EXPECT_TRUE(mirror->FigureVisible()) << "the figure stands in the capture";
    }));
    play.Add("flag", FaceEffect(-0.2f, 2.0f * kQuarterTurn, "flag", [](SceneEffect& effect) {
        const auto* const cloth = dynamic_cast<ClothEffect*>(&effect);
        ASSERT_NE(cloth, nullptr);
        EXPECT_TRUE(cloth->WasDrawn());
    }));
    play.Add("rain", FaceEffect(0.0f, -kQuarterTurn, "rain", [](SceneEffect&) {}));
    play.AimAndClick("dream", 1, [] { return TheGame()->GetVariable("dreaming") == 1; });
    play.Add("veil", [&play] {
        const Bitmap& frame = play.ReadFrame();
        EXPECT_TRUE(PixelNear(frame, kCentreX, 150, {255, 255, 255}, 40)) << "the white veil covers the view";
        return true;
    });
    play.Add("ripple", [&play, frames = 0]() mutable {
        if (++frames < kVeilFrames) {
            return false;
        }
        const Bitmap& frame = play.ReadFrame();
        EXPECT_FALSE(PixelNear(frame, kCentreX, 150, {255, 255, 255}, 40)) << "the veil has faded";
        EXPECT_GT(LitShare(frame, 100, 100, 700, 500), 0.9) << "the rippled view fills the screen";
        // The dream mark's sign says what happens, for a player without sound.
        EXPECT_TRUE(PanoLayerShown("dreaming"));
        const std::optional<Point> mark = HotspotCentre(*CurrentPano(), 1);
        EXPECT_TRUE(mark.has_value());
        if (mark) {
            EXPECT_GT(NearCount(frame, std::max(0, mark->x - 100), std::max(0, mark->y - 65), std::min(kWidth, mark->x + 100),
                                std::min(kBarTop, mark->y + 65), kSignPlate, 20),
                      2000)
                << "the dream's sign shows on the mark";
        }
        return true;
    });
    // Eye height again after looking up at the dream mark.
    play.Add("level_while_dreaming", [] {
        const f32 rotation[3] = {0.0f, CurrentNode()->GetRotation()[1], 0.0f};
        CurrentNode()->SetRotation(rotation);
        return true;
    });
    play.Add("back_aim_while_dreaming", play.AimAt(2));
    play.Add("back_drawn_where_it_answers", [&play] {
        EXPECT_TRUE(Dreaming()) << "the ripple still shows";
        const std::optional<Point> drawn = DrawnMarkCentre(play.ReadFrame());
        const std::optional<Point> answers = HotspotCentre(*CurrentPano(), 2);
        EXPECT_TRUE(drawn.has_value()) << "BACK is drawn in the view";
        EXPECT_TRUE(answers.has_value());
        if (drawn && answers) {
            EXPECT_LT(std::abs(drawn->x - answers->x), 20);
            EXPECT_LT(std::abs(drawn->y - answers->y), 20);
        }
        return true;
    });
    play.Add("dream_ends", [frames = 0]() mutable {
        const bool awake = !Dreaming() && TheGame()->GetVariable("dreaming") == 0;
        if (!awake && ++frames < kDreamFrames) {
            return false;
        }
        EXPECT_TRUE(awake) << "the dream's timer hides the warp again";
        EXPECT_FALSE(PanoLayerShown("dreaming")) << "and the dream's sign";
        return true;
    });
    play.Add("back", play.ClickThen([&play] { return DrawnMarkCentre(play.ReadFrame()); },
                                    [] { return StandingAt("scene_09", "n2"); }),
             kFadeFrames);
    QuitAndRun(play);
}

}  // namespace
