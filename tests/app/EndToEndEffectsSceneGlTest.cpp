// The seashore (scene_03) played through the real program: reached west of the courtyard's far
// end, its view turned to the sea, the mirror (its figure seen, the face's name read through it),
// the flag and the rainy window, then the dream mark, wholly in view at eye height, clicked to show
// the ripple warp and the mark's sign, BACK found where the rippled view draws it, the dream's end,
// and BACK clicked there. Every step leaves a picture under artifacts/e2e/.

#include "scene/ClothEffect.h"
#include "scene/MirrorEffect.h"
#include "scene/OceanEffect.h"
#include "tests/app/EndToEndScript.h"

#include <cstdlib>
#include <numbers>
#include <vector>

namespace {

using namespace e2e;

constexpr f32 kQuarterTurn = std::numbers::pi_v<f32> / 2.0f;
// Twenty milliseconds a frame: the warp's white veil has faded after two seconds.
constexpr i32 kVeilFrames = 110;
// Where the veil shows white, left of the dream's sign in the view aimed at the mark.
constexpr Point kVeilProbe {120, 150};
// The dream's timer (eight seconds) has run out well within this.
constexpr i32 kDreamFrames = 500;
// The top of the interface bar.
constexpr i32 kBarTop = 540;
// The hotspot frames' yellow ink, and the dark plate of a sign.
constexpr std::array<i32, 3> kMarkInk = {250, 220, 40};
constexpr std::array<i32, 3> kSignPlate = {35, 30, 25};

// Where the east face's name (ESEA, in the middle of the face) shows, facing the mirror at eye
// height.
struct Box {
    i32 x = 0;
    i32 y = 0;
    i32 w = 0;
    i32 h = 0;
};
constexpr Box kNameBox {226, 244, 348, 112};

// The near-white pixels of the box: a subtitle, a face's name or a white figure.
i32 WhiteIn(const Bitmap& frame, const Box& box)
{
    return NearCount(frame, box.x, box.y, box.x + box.w, box.y + box.h, {235, 235, 235}, 20);
}

// The pixels of the box whose colour differs between an earlier frame's bytes and the frame.
i32 DifferingCount(const std::vector<u8>& earlier, const Bitmap& frame, const Box& box)
{
    i32 count = 0;
    for (i32 y = box.y; y < box.y + box.h; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.Pitch());
        for (i32 x = box.x; x < box.x + box.w; ++x) {
            const std::size_t at = row + static_cast<std::size_t>(x) * 3;
            i32 difference = 0;
            for (std::size_t channel = 0; channel < 3; ++channel) {
                difference += std::abs(earlier[at + channel] - frame.Pixels()[at + channel]);
            }
            count += difference > 30 ? 1 : 0;
        }
    }
    return count;
}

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
    // The figure tints the wall behind the mirror: it shows, and the face's white name ESEA inside the
    // mirror's frame reads through it, no letter covered by white.
    play.Add("mirror_shows_the_name_through_the_figure", [&play, withMirror = std::vector<u8>(), white = 0]() mutable {
        SceneEffectEntry* const entry = Effect("mirror");
        if (withMirror.empty()) {
            const Bitmap& frame = play.ReadFrame();
            const std::ptrdiff_t bytes = static_cast<std::ptrdiff_t>(frame.Pitch()) * kHeight;
            withMirror.assign(frame.Pixels(), frame.Pixels() + bytes);
            white = WhiteIn(frame, kNameBox);
            entry->visible = 0;
            return false;
        }
        const Bitmap& withoutMirror = play.ReadFrame();
        entry->visible = 1;
        // The figure's edge may lift a few pixels at the letters' edges to white.
        EXPECT_LE(white, WhiteIn(withoutMirror, kNameBox) + 150) << "the figure adds no white over the name";
        EXPECT_GT(DifferingCount(withMirror, withoutMirror, kNameBox), 400) << "the figure shows in the mirror";
        return true;
    });
    play.Add("flag", FaceEffect(-0.2f, 2.0f * kQuarterTurn, "flag", [](SceneEffect& effect) {
        const auto* const cloth = dynamic_cast<ClothEffect*>(&effect);
        ASSERT_NE(cloth, nullptr);
        EXPECT_TRUE(cloth->WasDrawn());
    }));
    play.Add("rain", FaceEffect(0.0f, -kQuarterTurn, "rain", [](SceneEffect&) {}));
    // Facing the sea at eye height, the dream mark, where its sign shows, lies wholly in view.
    play.Add("dream_mark_at_eye_height", [turned = false]() mutable {
        if (!turned) {
            const f32 rotation[3] = {0.0f, 0.0f, 0.0f};
            CurrentNode()->SetRotation(rotation);
            turned = true;
            return false;
        }
        const std::vector<Point> pixels = HotspotPixels(*CurrentPano(), 1);
        EXPECT_FALSE(pixels.empty()) << "the mark is in view";
        for (const Point& pixel : pixels) {
            if (pixel.y <= 5 || pixel.y >= kBarTop - 5) {
                ADD_FAILURE() << "the mark reaches the view's edge at " << pixel.x << ", " << pixel.y;
                break;
            }
        }
        return true;
    });
    play.AimAndClick("dream", 1, [] { return TheGame()->GetVariable("dreaming") == 1; });
    play.Add("veil", [&play] {
        const Bitmap& frame = play.ReadFrame();
        EXPECT_TRUE(PixelNear(frame, kVeilProbe.x, kVeilProbe.y, {255, 255, 255}, 40))
            << "the white veil covers the view";
        return true;
    });
    play.Add("ripple", [&play, frames = 0]() mutable {
        if (++frames < kVeilFrames) {
            return false;
        }
        const Bitmap& frame = play.ReadFrame();
        EXPECT_FALSE(PixelNear(frame, kVeilProbe.x, kVeilProbe.y, {255, 255, 255}, 40)) << "the veil has faded";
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
