// The courtyard's effects played through the real program: the torch burns north of the view,
// the chimney smokes behind it and snow falls; hiding the torch by name takes its glow away.
// Every step leaves a picture under artifacts/e2e/.

#include "scene/fx/SnowEmitter.h"
#include "tests/app/EndToEndScript.h"

#include <algorithm>
#include <vector>

namespace {

using namespace e2e;

// The torch stands 4 units north of the camera and 0.6 below it: its flames rise over this box.
constexpr i32 kTorchLeft = 390;
constexpr i32 kTorchTop = 335;
constexpr i32 kTorchRight = 410;
constexpr i32 kTorchBottom = 370;

f64 MeanShade(const Bitmap& frame, const i32 left, const i32 top, const i32 right, const i32 bottom)
{
    f64 sum = 0.0;
    for (i32 y = top; y < bottom; ++y) {
        const u8* const row = frame.Pixels() + static_cast<std::ptrdiff_t>(y) * frame.Pitch();
        for (i32 x = left; x < right; ++x) {
            sum += (row[x * 3] + row[x * 3 + 1] + row[x * 3 + 2]) / 3.0;
        }
    }
    return sum / static_cast<f64>((right - left) * (bottom - top));
}

const SceneEffectEntry* Effect(const char* name)
{
    Scene* const scene = TheGame()->CurrentScene();
    return scene != nullptr ? scene->FindEffect(name) : nullptr;
}

TEST_F(EndToEndGlTest, TheCourtyardShowsItsTorchSmokeAndSnow)
{
    Playthrough play("effects");
    AddStartUp(play);
    AddNewGame(play);
    play.Add("face_north", [] {
        const f32 rotation[3] = {0.0f, 0.0f, 0.0f};
        CurrentNode()->SetRotation(rotation);
        return true;
    });
    f64 litTorch = 0.0;
    // A second of frames for the flames, smoke and snow to fill in. The flames flicker and the snow
    // falls at random: the median of the next half second of frames is the torch's glow.
    play.Add("effects_burn", [&play, &litTorch, frames = 0, shades = std::vector<f64> {}]() mutable {
        if (++frames < 30) {
            return false;
        }
        if (frames < 55) {
            shades.push_back(MeanShade(play.ReadFrame(), kTorchLeft, kTorchTop, kTorchRight, kTorchBottom));
            return false;
        }
        std::nth_element(shades.begin(), shades.begin() + shades.size() / 2, shades.end());
        litTorch = shades[shades.size() / 2];
        const SceneEffectEntry* const torch = Effect("torch");
        const SceneEffectEntry* const chimney = Effect("chimney");
        EXPECT_TRUE(torch != nullptr && torch->visible != 0 && torch->outOfView == 0) << "the torch is in view";
        EXPECT_TRUE(chimney != nullptr && chimney->visible != 0 && chimney->outOfView == 0)
            << "the chimney's smoke is in view";
        const SnowEmitter* const snow = TheGame()->CurrentScene()->Snow();
        EXPECT_TRUE(snow != nullptr && snow->ParticleCount() > 0) << "snow falls in the courtyard";
        const Bitmap& frame = play.ReadFrame();
        ExpectAdventurePicture(frame);
        return true;
    });
    // Snow falls at random, and a flake near the eye can cover the torch's box for a few frames: the
    // darkest of half a second of frames is the view without the torch.
    play.Add("torch_hidden", [&play, &litTorch, frames = 0, dark = 255.0]() mutable {
        if (frames++ == 0) {
            TheGame()->CurrentScene()->SetVisibleByName("torch", false);
            return false;
        }
        dark = std::min(dark, MeanShade(play.ReadFrame(), kTorchLeft, kTorchTop, kTorchRight, kTorchBottom));
        if (frames <= 25) {
            return false;
        }
        EXPECT_GT(litTorch, dark + 20.0) << "the torch's flames brightened the view";
        return true;
    });
    QuitAndRun(play);
}

}  // namespace
