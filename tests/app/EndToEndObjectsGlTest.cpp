// The courtyard's totem played through the real program: the view turned towards it, the mouse
// over it shows its cursor, and a click runs its PickObject function, which sets the variable that
// hides it from the next visit on. Every step leaves a picture under artifacts/e2e/.

#include "graphics/Model.h"
#include "tests/app/EndToEndScript.h"

#include <array>

namespace {

using namespace e2e;

// The totem stands north-east of the courtyard's centre.
constexpr f32 kNorthEastYaw = 0.7853982f;

TEST_F(EndToEndGlTest, TheCourtyardTotemIsClickedAndRunsItsFunction)
{
    Playthrough play("objects");
    AddStartUp(play);
    AddNewGame(play);
    play.Add("face_totem", [] {
        const f32 rotation[3] = {0.0f, kNorthEastYaw, 0.0f};
        CurrentNode()->SetRotation(rotation);
        return true;
    });
    std::array<i32, 3> totemColour {};
    play.Add("hover_totem", [&play, &totemColour, moved = false]() mutable {
        if (!moved) {
            play.MoveTo({kCentreX, kCentreY});
            moved = true;
            return false;
        }
        const Bitmap& frame = play.ReadFrame();
        EXPECT_GT(LitShare(frame, kCentreX - 10, kCentreY - 40, kCentreX + 10, kCentreY + 40), 0.9)
            << "the totem stands in the middle of the view";
        EXPECT_FALSE(CurrentPano()->IsOverHotspot()) << "the object is picked instead of a hotspot";
        const u8* const middle = frame.Pixels() + static_cast<std::ptrdiff_t>(kCentreY) * frame.Pitch() + kCentreX * 3;
        totemColour = {middle[2], middle[1], middle[0]};
        return true;
    });
    play.Add("click_totem", play.ClickThen([] { return Point {kCentreX, kCentreY}; },
                                           [] { return TheGame()->GetVariable("totem_touched") == 1; }));
    play.Add("totem_turns", [] {
        const Model* const totem = TheGame()->CurrentScene()->GetObjectModel("totem");
        EXPECT_NE(totem, nullptr);
        EXPECT_FALSE(totem == nullptr || totem->IsLooping()) << "the click plays its turn once";
        EXPECT_EQ(CurrentNodeName(), "n1") << "no hotspot took the click";
        EXPECT_TRUE(TheGame()->CurrentScene()->FindObject("totem")->visible != 0) << "still standing until the node changes";
        return true;
    });
    play.AimAndClick("walk_to_n2", 1, [] { return StandingAt("scene_09", "n2"); });
    play.AimAndClick("walk_back", 1, [] { return StandingAt("scene_01", "n1"); });
    play.Add("totem_gone", [&play, &totemColour, turned = false]() mutable {
        if (!turned) {
            const f32 rotation[3] = {0.0f, kNorthEastYaw, 0.0f};
            CurrentNode()->SetRotation(rotation);
            turned = true;
            return false;
        }
        EXPECT_EQ(TheGame()->CurrentScene()->FindObject("totem")->visible, 0) << "its variable hides it";
        const Bitmap& frame = play.ReadFrame();
        EXPECT_FALSE(PixelNear(frame, kCentreX, kCentreY, totemColour, 12))
            << "the middle of the view shows the panorama behind it";
        return true;
    });
    QuitAndRun(play);
}

}  // namespace
