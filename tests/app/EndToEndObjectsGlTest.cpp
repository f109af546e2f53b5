// The courtyard's totem played through the real program: the view turned towards it, the mouse
// over it shows its cursor, and a click runs its PickObject function. Every step leaves a picture
// under artifacts/e2e/.

#include "graphics/Model.h"
#include "tests/app/EndToEndScript.h"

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
    play.Add("hover_totem", [&play, moved = false]() mutable {
        if (!moved) {
            play.MoveTo({kCentreX, kCentreY});
            moved = true;
            return false;
        }
        const Bitmap& frame = play.ReadFrame();
        EXPECT_GT(LitShare(frame, kCentreX - 10, kCentreY - 40, kCentreX + 10, kCentreY + 40), 0.9)
            << "the totem stands in the middle of the view";
        EXPECT_FALSE(CurrentPano()->IsOverHotspot()) << "the object is picked instead of a hotspot";
        return true;
    });
    play.Add("click_totem", play.ClickThen([] { return Point {kCentreX, kCentreY}; },
                                           [] { return TheGame()->GetVariable("totem_touched") == 1; }));
    play.Add("totem_turns", [] {
        const Model* const totem = TheGame()->CurrentScene()->GetObjectModel("totem");
        EXPECT_NE(totem, nullptr);
        EXPECT_FALSE(totem == nullptr || totem->IsLooping()) << "the click plays its turn once";
        EXPECT_EQ(CurrentNodeName(), "n1") << "no hotspot took the click";
        return true;
    });
    play.Add("quit", [&play] {
        play.Abort();
        return false;
    });
    EXPECT_EQ(RunProgram(play), 0);
    EXPECT_EQ(play.CurrentStepName(), "quit");
}

}  // namespace
