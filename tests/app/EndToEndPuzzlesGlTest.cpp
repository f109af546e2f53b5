// The puzzle hall played through the real program: the charcoal fetched from the far end's chest,
// the coat of arms painted and filled with figures after the arms asked for, the powder measured
// into the bowl and the bomb after the recipe, and the candle carried to the place whose shadow
// points at W; each puzzle shows its clue, runs its "puzzle_ready" function and shows that it is
// solved. Every step leaves a picture under artifacts/e2e/.

#include "game/ItemTable.h"
#include "game/LevelContent.h"
#include "graphics/Camera.h"
#include "platform/Text.h"
#include "puzzles/MinaretPuzzle.h"
#include "scene/Layer.h"
#include "scene/LayerList.h"
#include "tests/app/EndToEndScript.h"

#include <array>
#include <cmath>
#include <string>

namespace {

using namespace e2e;

// The doors of the hall.
constexpr Point kArmsDoor{139, 299};
constexpr Point kBenchDoor{399, 299};
constexpr Point kTowerDoor{659, 299};
constexpr Point kBackBar{400, 580};
// Well below the full pitch of a panorama (radians).
constexpr f32 kLevelPitch = 0.4f;

// The places of the powder bench by hotspot id (2 to 8).
constexpr Point kBenchPlaces[] = {{0, 0}, {0, 0}, {100, 440}, {240, 440}, {370, 440},
                                  {490, 440}, {610, 440}, {400, 240}, {670, 225}};

// Clicks every point in turn, then waits for the condition.
Playthrough::Tick ClicksThen(Playthrough& play, std::vector<Point> points, std::function<bool()> done)
{
    return [&play, points = std::move(points), done = std::move(done), clicked = false]() mutable {
        if (!clicked) {
            for (const Point& point : points) {
                play.Click(point);
            }
            clicked = true;
            return false;
        }
        return done();
    };
}

std::vector<Point> BenchClicks(const std::vector<i32>& places)
{
    std::vector<Point> points;
    for (const i32 place : places) {
        points.push_back(kBenchPlaces[place]);
    }
    return points;
}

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

bool Variable(const char* name)
{
    return TheGame()->GetVariable(name) == 1;
}

// Clicks the bar's drawer button when the drawer is not as wanted, then waits until it is.
Playthrough::Tick DrawerTo(Playthrough& play, const bool open)
{
    return [&play, open, clicked = false]() mutable {
        if (!clicked && DrawerShown() != open) {
            const std::optional<Point> button = BarControl("inventory");
            if (!button) {
                return false;
            }
            play.Click(*button);
            clicked = true;
            return false;
        }
        return DrawerShown() == open;
    };
}

// A layer of the current stand node by name is shown.
bool LayerShown(const char* const name)
{
    const auto* const stand = dynamic_cast<const StandNode*>(CurrentNode());
    if (stand == nullptr) {
        return false;
    }
    const LayerList& layers = stand->BackLayers();
    for (i32 i = 0; i < layers.Count(); ++i) {
        if (CompareNoCase(layers.At(i).Name(), name) == 0) {
            return layers.At(i).IsVisible();
        }
    }
    return false;
}

// The solved signs of the sample are green banners.
constexpr std::array<i32, 3> kSolvedGreen = {56, 132, 56};
// The clue cards are light paper.
constexpr std::array<i32, 3> kCluePaper = {235, 225, 200};

// The screen pixel of a point of the candle tower's world.
Point TowerPixel(const Vec3& point)
{
    const Camera& camera = *CurrentNode()->GetCamera();
    const Vec4 clip = (camera.View() * camera.Projection()).Transform(point);
    return {static_cast<i32>(std::lround((clip.x / clip.w + 1.0f) * 400.0f)),
            static_cast<i32>(std::lround((1.0f - clip.y / clip.w) * 300.0f))};
}

// The middle of the content's map spot on the sample's table top (4 x 3 around the origin), by
// the puzzle's measure: u from the table's right end, v from its near end.
Vec3 MapSpot()
{
    const CandleTowerSolution& solution = g_levelContent.CandleTower();
    const f32 u = (solution.uMin + solution.uMax) * 0.5f;
    const f32 v = (solution.vMin + solution.vMax) * 0.5f;
    return {-2.0f + (1.0f - u) * 4.0f, 0.0f, -1.5f + v * 3.0f};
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

void AddWalkInto(Playthrough& play, const std::string& name, const Point& door, const char* node)
{
    play.Add(name, play.ClickThen([door] { return door; }, [node] { return StandingAt("scene_05", node); }),
             kFadeFrames);
}

// The key of the courtyard opens the far end's chest, which gives the charcoal powder.
void AddCharcoal(Playthrough& play)
{
    play.AimAndClick("take_key", 2, [] { return Holds("key"); });
    play.AimAndClick("walk_to_far_end", 1, [] { return StandingAt("scene_01", "n2"); }, kFadeFrames);
    play.Add("drawer_open", play.ClickThen([] { return BarControl("inventory"); }, [] { return true; }), 60);
    play.Add("take_key_to_hand", play.ClickThen([] { return SlotOf("key"); }, [] { return HeldIs("key"); }));
    play.AimAndClick("open_chest", 2, [] { return Holds("szenpor"); });
    // The drawer would cover the top of the puzzles' boards.
    play.Add("drawer_close", DrawerTo(play, false), 60);
    play.AimAndClick("walk_to_courtyard", 1, [] { return StandingAt("scene_01", "n1"); }, kFadeFrames);
}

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
    play.Add("arms_paint", ClicksThen(play,
                                      {{305, 40}, {260, 90}, {440, 220}, {280, 300}, {350, 220}, {460, 300}, {485, 220},
                                       {440, 430}},
                                      [] { return true; }));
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
    play.Add("arms_exit", play.ClickThen([] { return Point{730, 560}; },
                                         [] { return Variable("arms_done") && StandingAt("scene_05", "hall"); }),
             kFadeFrames);
    play.Add("arms_solved_sign", [&play] {
        EXPECT_TRUE(LayerShown("arms_solved"));
        return PixelNear(play.ReadFrame(), 60, 416, kSolvedGreen, 40);
    });
}

void AddPowder(Playthrough& play)
{
    AddWalkInto(play, "bench_enter", kBenchDoor, "bench");
    play.Add("bench_recipe", [&play] {
        EXPECT_TRUE(LayerShown("recipe"));
        EXPECT_TRUE(LayerShown("saletrom_250")) << "the vessel shows its saltpetre";
        EXPECT_TRUE(PixelNear(play.ReadFrame(), 40, 150, kCluePaper, 30)) << "the recipe hangs on the wall";
        return true;
    });
    // 200 of saltpetre: the vessel picked up fills the 50 jar and is put down, showing 200.
    play.Add("bench_saltpetre_measured", ClicksThen(play, BenchClicks({3, 5, 3}), [] { return LayerShown("saletrom_200"); }));
    // The vessel poured into the bowl; the 50 jar picked up, poured back into the vessel and put down.
    play.Add("bench_saltpetre", ClicksThen(play, BenchClicks({3, 7, 5, 3, 5}), [] {
        return Variable("sal_ready") && LayerShown("50_ures") && LayerShown("saletrom_50");
    }));
    // 20 of sulphur: the 80 jar into the 30 jar, that into the 50 jar, the 80 jar into the 30 jar
    // again leaves 20 in the 80 jar, which goes into the bowl; the 30 jar's rest goes into the 80
    // jar afterwards.
    play.Add("bench_sulphur", ClicksThen(play, BenchClicks({4, 6, 4, 6, 5, 6, 4, 6, 7, 6, 4, 6}),
                                         [] { return Variable("ken_ready"); }));
    play.Add("bench_drawer", DrawerTo(play, true), 60);
    play.Add("bench_take_charcoal",
             play.ClickThen([] { return SlotOf("szenpor"); }, [] { return HeldIs("szenpor"); }));
    play.Add("bench_charcoal_jar", [&play, step = 0]() mutable {
        if (step == 0) {
            play.MoveTo(kBenchPlaces[6]);
            play.Schedule({});
            ++step;
            return false;
        }
        if (step == 1) {
            play.Click(kBenchPlaces[6]);
            ++step;
            return false;
        }
        return LayerShown("30_szen") && g_itemTable->HeldItem() == nullptr;
    });
    play.Add("bench_drawer_close", DrawerTo(play, false), 60);
    play.Add("bench_charcoal", ClicksThen(play, BenchClicks({6, 7}), [] { return Variable("szen_ready"); }));
    play.Add("bench_mixed", [] { return LayerShown("gyujto_kevert"); });
    play.Add("bench_bomb", ClicksThen(play, BenchClicks({7, 8, 8}), [] { return Variable("bench_done"); }));
    play.Add("bench_solved_sign", [&play] {
        EXPECT_TRUE(Holds("bomba")) << "the bomb goes into the drawer";
        EXPECT_TRUE(LayerShown("solved"));
        return PixelNear(play.ReadFrame(), 310, 104, kSolvedGreen, 40);
    });
    // Taking the bomb opens the drawer on it.
    play.Add("bench_bomb_in_drawer", [] { return DrawerShown(); }, 40);
    play.Add("bench_drawer_closed", DrawerTo(play, false), 60);
    play.Add("bench_leave", play.ClickThen([] { return kBackBar; }, [] { return StandingAt("scene_05", "hall"); }),
             kFadeFrames);
    play.Add("bench_hall_sign", [] { return LayerShown("bench_solved"); });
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
    play.Add("tower_solved_sign", [&play] {
        EXPECT_TRUE(LayerShown("solved"));
        return PixelNear(play.ReadFrame(), 260, 474, kSolvedGreen, 40);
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
    // Up the gatehouse's stairs, above the keypad, with the view held level.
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
    AddPowder(play);
    AddCandleTower(play);
    QuitAndRun(play);
}

}  // namespace
