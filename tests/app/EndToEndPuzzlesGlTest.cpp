// The puzzle hall played through the real program: the charcoal fetched from the far end's chest,
// the small key from the study's envelope, the coat of arms painted and filled with figures after
// the arms asked for, the powder room unlocked, the powder measured into the bowl and the bomb
// after the recipe, and the candle carried to the place whose shadow points at W; each puzzle
// shows its clue, runs its "puzzle_ready" function and shows that it is solved, the signs clear of
// what they would hide. Every step leaves a picture under artifacts/e2e/.

#include "game/LevelContent.h"
#include "graphics/Camera.h"
#include "puzzles/MinaretPuzzle.h"
#include "tests/app/EndToEndHall.h"

#include <array>
#include <cmath>
#include <string>

namespace {

using namespace e2e;

// Well below the full pitch of a panorama (radians).
constexpr f32 kLevelPitch = 0.4f;
// The map's disc B, by its middle on the map's picture, its radius and its colour (pictures.txt).
constexpr Point kDiscB = {251, 441};
constexpr i32 kDiscRadius = 20;
constexpr std::array<i32, 3> kDiscColour = {150, 60, 40};

// Presses at one point, moves through the others and releases at the last.
void ScheduleDrag(Playthrough& play, const std::vector<Point>& path)
{
    play.Press(path.front());
    for (const Point& point : path) {
        play.MoveTo(point);
    }
    play.Release(path.back());
    play.Schedule({});
}

// The screen pixel of a point of the candle tower's world.
Point TowerPixel(const Vec3& point)
{
    const Camera& camera = *CurrentNode()->GetCamera();
    const Vec4 clip = (camera.View() * camera.Projection()).Transform(point);
    return {static_cast<i32>(std::lround((clip.x / clip.w + 1.0f) * 400.0f)),
            static_cast<i32>(std::lround((1.0f - clip.y / clip.w) * 300.0f))};
}

// A point of the sample's table top (4 x 3 around the origin), by the puzzle's measure: u from the
// table's right end, v from its near end.
Vec3 TablePoint(const f32 u, const f32 v)
{
    return {-2.0f + (1.0f - u) * 4.0f, 0.0f, -1.5f + v * 3.0f};
}

// The middle of the content's map spot.
Vec3 MapSpot()
{
    const CandleTowerSolution& solution = g_levelContent.CandleTower();
    return TablePoint((solution.uMin + solution.uMax) * 0.5f, (solution.vMin + solution.vMax) * 0.5f);
}

// A point of the map as its recipe draws it (512 x 512, before the picture is turned half round),
// in the puzzle's measure.
Vec3 MapPoint(const Point& pixel)
{
    return TablePoint(static_cast<f32>(pixel.x) / 512.0f, static_cast<f32>(pixel.y) / 512.0f);
}

bool OnScreen(const Point& point)
{
    return point.x >= 0 && point.x < 800 && point.y >= 0 && point.y < 560;
}

Point SlotPixel(const MinaretPuzzle& tower, const f32 degrees)
{
    const f32 radians = degrees / 180.0f * 3.14159265f;
    return TowerPixel(tower.TowerPosition() +
                      Vec3(MinaretPuzzle::kSlotRadius * std::cos(radians), 0.0f, MinaretPuzzle::kSlotRadius * std::sin(radians)));
}

// The frame around a chosen shape, pattern or colour of the coat of arms.
constexpr std::array<i32, 3> kChosenFrame = {255, 240, 80};

void AddCoatOfArms(Playthrough& play)
{
    AddWalkInto(play, "arms_enter", kArmsDoor, "arms");
    play.Add("arms_clue", [&play] {
        EXPECT_TRUE(LayerShown("target"));
        EXPECT_TRUE(PixelNear(play.ReadFrame(), 730, 150, kCluePaper, 30)) << "the arms asked for show beside the chooser";
        return true;
    });
    // Part 0 one picture on, part 1 two; shape 1, pattern 0; regions 2, 3 and 4 painted red, gold
    // and blue.
    play.Add("arms_parts", ClicksThen(play, {{105, 80}, {105, 150}, {105, 150}}, [] { return true; }));
    play.Add("arms_parts_shown", [&play] {
        // CREST 1 and HELMET 2 stand at their places right of the shield.
        EXPECT_TRUE(PixelNear(play.ReadFrame(), 600, 275, {52, 75, 109}, 30)) << "the crest's first picture shows";
        EXPECT_TRUE(PixelNear(play.ReadFrame(), 710, 275, {76, 90, 99}, 30)) << "the helmet's second picture shows";
        return true;
    });
    play.Add("arms_shape_hand", HandShownOver(play, {305, 40}, "a shield's button"));
    play.Add("arms_paint", ClicksThen(play,
                                      {{305, 40}, {260, 90}, {440, 220}, {280, 300}, {350, 220}, {460, 300}, {485, 220},
                                       {440, 430}},
                                      [] { return true; }));
    // The chosen shape S1 and pattern P0 are framed around their buttons, their labels clear.
    play.Add("arms_chosen_framed", [&play] {
        const Bitmap& frame = play.ReadFrame();
        const struct {
            const char* label;
            Point topLeft;
        } chosen[] = {{"S1", {285, 20}}, {"P0", {240, 70}}};
        for (const auto& button : chosen) {
            const i32 left = button.topLeft.x;
            const i32 top = button.topLeft.y;
            const i32 inside = NearCount(frame, left + 3, top + 3, left + 37, top + 37, kChosenFrame, 40);
            const i32 around = NearCount(frame, left - 4, top - 4, left + 44, top + 44, kChosenFrame, 40) - inside;
            EXPECT_EQ(inside, 0) << button.label << ": the chosen mark lies over the label";
            EXPECT_GT(around, 4 * 40 * 2) << button.label << ": the chosen mark frames the button";
            EXPECT_GT(NearCount(frame, left + 6, top + 10, left + 34, top + 30, {255, 255, 255}, 40), 40)
                << button.label << ": the label shows";
        }
        return true;
    });
    // The chooser's second figure into slot 0, the first into slot 1, the second into slot 8.
    play.Add("arms_figures", [&play, scheduled = false]() mutable {
        if (!scheduled) {
            play.Click({628, 220});
            ScheduleDrag(play, {{600, 140}, {500, 250}, {326, 324}});
            play.Click({578, 220});
            ScheduleDrag(play, {{600, 140}, {500, 250}, {410, 324}});
            play.Click({628, 220});
            ScheduleDrag(play, {{600, 140}, {500, 300}, {368, 388}});
            scheduled = true;
            return false;
        }
        return true;
    });
    // EXIT finds the arms right: the board shows its solved sign, then the way back to the hall.
    play.Add("arms_exit", play.ClickThen([] { return Point {730, 570}; }, [&play] {
        return Variable("arms_done") && LayerShown("solved") && PixelNear(play.ReadFrame(), 40, 476, kSolvedGreen, 40);
    }));
    play.Add("arms_back_to_hall", [] { return StandingAt("scene_05", "hall"); }, kFadeFrames);
    play.Add("arms_solved_sign", [&play] {
        EXPECT_TRUE(LayerShown("arms_solved"));
        return PixelNear(play.ReadFrame(), 60, 416, kSolvedGreen, 40);
    });
}

void AddCandleTower(Playthrough& play)
{
    AddWalkInto(play, "tower_enter", kTowerDoor, "tower");
    play.Add("tower_clue", [&play] {
        EXPECT_TRUE(LayerShown("clue"));
        EXPECT_TRUE(PixelNear(play.ReadFrame(), 90, 10, kCluePaper, 30)) << "the clue shows above the table";
        return true;
    });
    // The first drag's press and its move off the candle come in the same frame: the candle is
    // taken where the button went down.
    play.Add("tower_candle_pressed_and_moved", [&play, scheduled = false]() mutable {
        auto* const tower = dynamic_cast<MinaretPuzzle*>(CurrentNode());
        if (tower == nullptr) {
            return false;
        }
        if (!scheduled) {
            EXPECT_TRUE(OnScreen(TowerPixel(tower->TowerPosition() + Vec3(0.0f, 1.0f, 0.0f))))
                << "the tower's top shows above the bar in the start view";
            const Point candle = TowerPixel(tower->Candle()->GetMesh().Position() + Vec3(0.0f, 0.15f, 0.0f));
            EXPECT_TRUE(tower->IsCandleUnder(candle.x, candle.y));
            const Point off = SlotPixel(*tower, MinaretPuzzle::SlotAngle(1) + 2.0f);
            EXPECT_FALSE(tower->IsCandleUnder(off.x, off.y)) << "the move leaves the candle";
            play.MoveTo(candle);
            play.PressAndMove(candle, off);
            for (i32 slot = 2; slot <= 4; ++slot) {
                play.MoveTo(SlotPixel(*tower, MinaretPuzzle::SlotAngle(slot) + 2.0f));
            }
            play.Release(SlotPixel(*tower, MinaretPuzzle::SlotAngle(4) + 2.0f));
            play.Schedule({});
            scheduled = true;
            return false;
        }
        EXPECT_EQ(tower->CandleSlot(), 4);
        return true;
    });
    play.Add("tower_candle", [&play, scheduled = false]() mutable {
        auto* const tower = dynamic_cast<MinaretPuzzle*>(CurrentNode());
        if (tower == nullptr) {
            return false;
        }
        if (!scheduled) {
            const Point candle = TowerPixel(tower->Candle()->GetMesh().Position() + Vec3(0.0f, 0.15f, 0.0f));
            EXPECT_TRUE(tower->IsCandleUnder(candle.x, candle.y));
            std::vector<Point> path{candle};
            for (i32 slot = 5; slot <= 9; ++slot) {
                path.push_back(SlotPixel(*tower, MinaretPuzzle::SlotAngle(slot) + 2.0f));
            }
            ScheduleDrag(play, path);
            scheduled = true;
            return false;
        }
        EXPECT_EQ(tower->CandleSlot(), 9);
        return true;
    });
    play.Add("tower_spot", play.ClickThen([] { return TowerPixel(MapSpot()); },
                                          [] { return Variable("tower_done"); }));
    // The solved sign shows below the clue, and the map's places stay in view: the B disc, in front
    // at the table's near edge, shows its red-brown all round its letter.
    play.Add("tower_solved_sign", [&play] {
        EXPECT_TRUE(LayerShown("solved"));
        return PixelNear(play.ReadFrame(), 30, 66, kSolvedGreen, 40);
    });
    play.Add("tower_places_uncovered", [&play] {
        const Bitmap& frame = play.ReadFrame();
        const Point centre = TowerPixel(MapPoint(kDiscB));
        const Point rim = TowerPixel(MapPoint({kDiscB.x + kDiscRadius, kDiscB.y}));
        const i32 radius = std::abs(rim.x - centre.x);
        EXPECT_TRUE(OnScreen(centre) && centre.y > 400) << "B lies in view, at the table's near edge";
        EXPECT_GT(radius, 10) << "the disc is large enough to be seen";
        // The disc's upper half, above its letter's middle.
        const i32 area = 2 * radius * (radius / 2);
        EXPECT_GT(NearCount(frame, centre.x - radius, centre.y - radius / 2, centre.x + radius, centre.y, kDiscColour, 40),
                  area / 4)
            << "the B disc shows";
        return true;
    });
    play.Add("tower_leave", play.ClickThen([] { return kBackBar; }, [] { return StandingAt("scene_05", "hall"); }),
             kFadeFrames);
    play.Add("tower_hall_sign", [] { return LayerShown("tower_solved"); });
}

TEST_F(EndToEndGlTest, ThePuzzleHallsThreePuzzlesAreSolvedByMouse)
{
    Playthrough play("puzzles");
    AddStartUp(play);
    AddNewGame(play);
    AddCharcoal(play);
    AddStewardsNote(play);
    // Up the gatehouse's stairs, above the keypad, with the view held level.
    play.AimAndClick("walk_to_courtyard", 1, [] { return StandingAt("scene_01", "n1"); }, kFadeFrames);
    play.AimAndClick("walk_to_gatehouse", 3, [] { return StandingAt("scene_02", "n3"); }, kFadeFrames);
    play.Add("to_puzzle_hall_aim", play.AimAt(5));
    play.Add("to_puzzle_hall_level", [] {
        EXPECT_LT(std::abs(CurrentNode()->GetRotation()[0]), kLevelPitch) << "the way up is found without looking up";
        return true;
    });
    play.Add("to_puzzle_hall", play.ClickThen([]() -> std::optional<Point> {
        const PanoNode* const node = CurrentPano();
        return node != nullptr ? HotspotCentre(*node, 5) : std::nullopt;
    },
                                              [] { return StandingAt("scene_05", "hall"); }),
             kFadeFrames);
    AddCoatOfArms(play);
    AddUnlockPowderRoom(play);
    AddPowder(play);
    AddCandleTower(play);
    QuitAndRun(play);
}

}  // namespace
