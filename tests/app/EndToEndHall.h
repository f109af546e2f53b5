#pragma once

// The road to the bomb, shared by the plays of the puzzle hall and of the endings: the iron key
// and the chest's charcoal, the study's envelope with the steward's note and the small key, the
// powder room unlocked and the powder measured into the bomb. See EndToEndGlTest.cpp.

#include "game/ItemTable.h"
#include "game/NarrationTable.h"
#include "graphics/TiledImage.h"
#include "gui/CursorManager.h"
#include "tests/app/EndToEndScript.h"

#include <array>
#include <string>
#include <vector>

namespace e2e {

// The doors of the puzzle hall, and the BACK bar at the bottom of its rooms and of the study.
constexpr Point kArmsDoor {139, 299};
constexpr Point kBenchDoor {399, 299};
constexpr Point kTowerDoor {659, 299};
constexpr Point kBackBar {400, 580};
// Three seconds of the play's clock: past the 2.5 s after which a drawer opened by an item's
// arrival closes by itself.
constexpr i32 kPastTheDrawersOwnClosing = 150;

// The places of the powder bench by hotspot id (2 to 8).
constexpr Point kBenchPlaces[] = {{0, 0}, {0, 0}, {100, 400}, {240, 400}, {370, 400},
                                  {490, 400}, {610, 400}, {400, 240}, {670, 225}};

// The solved signs of the sample are green banners.
constexpr std::array<i32, 3> kSolvedGreen = {56, 132, 56};
constexpr std::array<i32, 3> kSolvedBorder = {200, 255, 200};
// The clue cards are light paper in a brown frame.
constexpr std::array<i32, 3> kCluePaper = {235, 225, 200};
constexpr std::array<i32, 3> kCardFrame = {120, 90, 50};

// The white writing of the bench's pictures.
constexpr std::array<i32, 3> kBenchWriting = {255, 255, 255};
// The top of the bowl's pictures: mixed, and poured out into the bomb.
constexpr std::array<i32, 3> kBowlMixed = {150, 60, 150};
constexpr std::array<i32, 3> kBowlPouredOut = {110, 80, 60};

// The bowl, poured out, says so over the mixture's picture: its top is the poured bowl's colour,
// and its second and third lines of writing show.
inline void ExpectBowlPouredOut(const Bitmap& frame)
{
    EXPECT_EQ(NearCount(frame, 306, 184, 494, 190, kBowlMixed, 12), 0) << "no part of the mixed bowl shows";
    EXPECT_GT(NearCount(frame, 306, 184, 494, 190, kBowlPouredOut, 12), 188 * 6 / 2) << "the poured bowl shows";
    EXPECT_GT(NearCount(frame, 330, 238, 470, 254, kBenchWriting, 40), 150) << "the bowl says its powder is in the bomb";
}

// Clicks every point in turn, then waits for the condition.
inline Playthrough::Tick ClicksThen(Playthrough& play, std::vector<Point> points, std::function<bool()> done)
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

inline std::vector<Point> BenchClicks(const std::vector<i32>& places)
{
    std::vector<Point> points;
    for (const i32 place : places) {
        points.push_back(kBenchPlaces[place]);
    }
    return points;
}

inline bool Variable(const char* name)
{
    return TheGame()->GetVariable(name) == 1;
}

// Clicks the bar's drawer button when the drawer is not as wanted, then waits until it is.
inline Playthrough::Tick DrawerTo(Playthrough& play, const bool open)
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

// Clicks the drawer's arrows until the item shows in it.
inline Playthrough::Tick ScrollDrawerTo(Playthrough& play, const char* item)
{
    return [&play, item, waited = 0]() mutable {
        if (SlotOf(item)) {
            return true;
        }
        if (waited-- > 0) {
            return false;
        }
        const Item* const found = g_itemTable->FindItem(item);
        const GuiScreen* const bar = TheGame()->GameScreens()->Find("adventure");
        const auto* const handler = dynamic_cast<const AdventureHandler*>(&bar->Handler());
        i32 slot = 0;
        while (found != nullptr && slot < ItemTable::kSlotCount && g_itemTable->SlotItemId(slot) != found->id) {
            ++slot;
        }
        const bool left = slot < handler->Bar().Inventory().FirstVisible();
        if (const std::optional<Point> arrow = BarControl(left ? "drawer_left" : "drawer_right")) {
            play.Click(*arrow);
        }
        waited = 3;
        return false;
    };
}

// An item of the drawer taken into the hand, the drawer opened first when it is shut and scrolled
// to the item when it lies beyond the seven places shown.
inline void AddTakeFromDrawer(Playthrough& play, const std::string& name, const char* item)
{
    play.Add(name + "_drawer", DrawerTo(play, true), 60);
    play.Add(name + "_shown", ScrollDrawerTo(play, item));
    play.Add(name, play.ClickThen([item] { return SlotOf(item); }, [item] { return HeldIs(item); }));
}

inline void AddWalkInto(Playthrough& play, const std::string& name, const Point& door, const char* node)
{
    play.Add(name, play.ClickThen([door] { return door; }, [node] { return StandingAt("scene_05", node); }),
             kFadeFrames);
}

// The iron key of the courtyard opens the far end's chest, which gives the charcoal powder. From
// the courtyard to the far end.
inline void AddCharcoal(Playthrough& play)
{
    play.AimAndClick("take_key", 2, [] { return Holds("iron_key"); });
    play.AimAndClick("walk_to_far_end", 1, [] { return StandingAt("scene_09", "n2"); }, kFadeFrames);
    AddTakeFromDrawer(play, "take_key_to_hand", "iron_key");
    play.AimAndClick("open_chest", 2, [] { return Holds("szenpor"); });
    // The drawer would cover the top of the puzzles' boards.
    play.Add("drawer_close", DrawerTo(play, false), 60);
}

// The study's envelope, clicked in the drawer as its name says, opens into the steward's note,
// which shows at once, and the small key. From the far end and back.
inline void AddStewardsNote(Playthrough& play)
{
    play.AimAndClick("walk_to_study", 5, [] { return StandingAt("scene_04", "study"); }, kFadeFrames);
    // The study's items arrive in the drawer, which it opens on them and leaves open well past
    // the time after which a drawer opened by an item's arrival alone closes by itself.
    play.Add("study_items_arrive", [] { return Holds("boritek") && DrawerShown(); });
    play.Add("study_drawer_stays_open", [frames = 0]() mutable {
        if (!DrawerShown()) {
            ADD_FAILURE() << "the drawer closed by itself after " << frames << " frames";
            return true;
        }
        return ++frames >= kPastTheDrawersOwnClosing;
    });
    play.Add("open_envelope", play.ClickThen([] { return SlotOf("boritek"); }, [] {
        return !Holds("boritek") && Holds("elso_level") && Holds("key") && GameTop() == "local_doc";
    }), 10);
    play.Add("close_note", play.ClickThen([] { return GameControl("local_doc", "exit"); },
                                          [] { return StandingAt("scene_04", "study"); }));
    play.Add("study_drawer_close", DrawerTo(play, false), 60);
    play.Add("study_back", play.ClickThen([] { return kBackBar; }, [] { return StandingAt("scene_09", "n2"); }),
             kFadeFrames);
}

// From the far end to the puzzle hall: back to the courtyard, the gatehouse and its stairs.
inline void AddToThePuzzleHall(Playthrough& play)
{
    play.AimAndClick("walk_to_courtyard", 1, [] { return StandingAt("scene_01", "n1"); }, kFadeFrames);
    play.AimAndClick("walk_to_gatehouse", 3, [] { return StandingAt("scene_02", "n3"); }, kFadeFrames);
    play.AimAndClick("to_puzzle_hall", 5, [] { return StandingAt("scene_05", "hall"); }, kFadeFrames);
    play.Add("hall_purpose_card", PurposeCardShown(play, {44, 112}, {756, 184}));
}

// The powder room's door is locked, as its sign says, and answers a click so; the small key
// opens it and goes in.
inline void AddUnlockPowderRoom(Playthrough& play)
{
    play.Add("powder_locked", play.ClickThen([] { return kBenchDoor; }, [] {
        if (g_narrationTable == nullptr || !g_narrationTable->IsPlaying()) {
            return false;
        }
        EXPECT_TRUE(StandingAt("scene_05", "hall")) << "the locked door keeps the player out";
        EXPECT_TRUE(LayerShown("bench_locked"));
        return true;
    }));
    // The lock's sign hangs under the door, wholly above the subtitles' panel that the click's
    // answer brings up.
    play.Add("powder_locked_sign", CardShown(play, {257, 407}, {543, 453}, "what opens the powder room"));
    // It keeps to the middle door's width, a gap of the hall's dark wall on either side, so that
    // the sign of a solved puzzle beside it shows its whole frame.
    play.Add("powder_locked_sign_clear_of_its_neighbours", [&play] {
        const Bitmap& frame = play.ReadFrame();
        for (const i32 gapLeft : {240, 545}) {
            for (const auto& rgb : {kCluePaper, kCardFrame, kSolvedBorder}) {
                EXPECT_EQ(NearCount(frame, gapLeft, 400, gapLeft + 15, 462, rgb, 20), 0)
                    << "the wall between x " << gapLeft << " and " << gapLeft + 14 << " is bare";
            }
        }
        if (LayerShown("arms_solved")) {
            EXPECT_GT(NearCount(frame, 237, 412, 240, 458, kSolvedBorder, 40), 3 * 46 * 9 / 10)
                << "the coat of arms' sign shows its right-hand frame";
        }
        return true;
    });
    play.Add("powder_locked_sign_above_the_subtitles", [&play] {
        EXPECT_EQ(NearCount(play.ReadFrame(), 240, kSubtitlePanelTop, 560, kSceneBottom, kCardFrame, 20), 0)
            << "no part of the lock's sign's frame lies where the subtitles' panel shows";
        return true;
    });
    AddTakeFromDrawer(play, "powder_take_key", "key");
    play.Add("powder_unlock", play.ClickThen([] { return kBenchDoor; }, [] {
        return StandingAt("scene_05", "bench") && !Holds("key") && Variable("bench_unlocked");
    }), kFadeFrames);
    play.Add("powder_drawer_close", DrawerTo(play, false), 60);
}

// The bench's recipe, its heap's answer, the powder measured into the bowl and the bomb filled
// and taken; back to the hall.
inline void AddPowder(Playthrough& play)
{
    play.Add("bench_recipe", [&play] {
        EXPECT_TRUE(LayerShown("recipe"));
        EXPECT_TRUE(LayerShown("saletrom_250")) << "the vessel shows its saltpetre";
        EXPECT_TRUE(PixelNear(play.ReadFrame(), 40, 150, kCluePaper, 30)) << "the recipe hangs on the wall";
        return true;
    });
    // The heap answers a click with where the charcoal comes from.
    play.Add("bench_heap", play.ClickThen([] { return kBenchPlaces[2]; }, [] {
        return g_narrationTable != nullptr && g_narrationTable->IsPlaying() && BarControlShown("subtitle_bg");
    }), 10);
    // 200 of saltpetre: the vessel picked up fills the 50 jar and is put down, showing 200.
    play.Add("bench_saltpetre_measured", ClicksThen(play, BenchClicks({3, 5, 3}), [] { return LayerShown("saletrom_200"); }));
    // The vessel poured into the bowl; the 50 jar picked up, poured back into the vessel and put down.
    play.Add("bench_saltpetre", ClicksThen(play, BenchClicks({3, 7, 5, 3, 5}), [] {
        return Variable("sal_ready") && LayerShown("50_ures") && LayerShown("saletrom_50");
    }));
    // The bowl names what has gone into it, a line for each ingredient.
    play.Add("bench_bowl_saltpetre", [] { return LayerShown("bowl_saltpetre") && !LayerShown("bowl_sulphur"); });
    // Once the heap has had its say, it answers an empty jar carried to it the same way.
    play.Add("bench_heap_heard_out", [] {
        return g_narrationTable != nullptr && !g_narrationTable->IsPlaying() && !BarControlShown("subtitle_bg");
    });
    play.Add("bench_empty_jar_taken", ClicksThen(play, BenchClicks({6}), [] {
        return g_cursorManager != nullptr && g_cursorManager->CarriedItem() != nullptr;
    }));
    play.Add("bench_heap_answers_the_empty_jar", play.ClickThen([] { return kBenchPlaces[2]; }, [] {
        return g_narrationTable != nullptr && g_narrationTable->IsPlaying() && BarControlShown("subtitle_bg");
    }), 10);
    play.Add("bench_empty_jar_put_down", ClicksThen(play, BenchClicks({6}), [] {
        return g_cursorManager != nullptr && g_cursorManager->CarriedItem() == nullptr;
    }));
    // 20 of sulphur: the 80 jar into the 30 jar, that into the 50 jar, the 80 jar into the 30 jar
    // again leaves 20 in the 80 jar, which goes into the bowl; the 30 jar's rest goes into the 80
    // jar afterwards.
    play.Add("bench_80_jar_taken", ClicksThen(play, BenchClicks({4}), [] {
        return g_cursorManager != nullptr && g_cursorManager->CarriedItem() != nullptr;
    }));
    // The jar follows the mouse, named in words: SULPHUR 80.
    play.Add("bench_80_jar_carried", [] {
        const TiledImage* const carried = g_cursorManager->CarriedItem();
        EXPECT_EQ(carried->Width(), 64) << "the carried jar's picture is wide enough for its words";
        return true;
    });
    play.Add("bench_sulphur", ClicksThen(play, BenchClicks({6, 4, 6, 5, 6, 4, 6, 7, 6, 4, 6}),
                                         [] { return Variable("ken_ready"); }));
    play.Add("bench_bowl_saltpetre_and_sulphur", [] {
        return LayerShown("bowl_saltpetre") && LayerShown("bowl_sulphur") && !LayerShown("bowl_charcoal");
    });
    AddTakeFromDrawer(play, "bench_take_charcoal", "szenpor");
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
    // The charcoal is back in the drawer, which is open: the recipe lies wholly below it.
    play.Add("bench_recipe_below_the_drawer", [&play] {
        EXPECT_TRUE(DrawerShown());
        const Bitmap& frame = play.ReadFrame();
        EXPECT_EQ(NearCount(frame, 30, 0, 100, 94, kCluePaper, 20), 0) << "no part of the recipe lies beside the drawer";
        EXPECT_GT(NearCount(frame, 100, 100, 280, 130, {40, 30, 20}, 40), 100) << "its title shows below the drawer";
        return true;
    });
    play.Add("bench_drawer_close", DrawerTo(play, false), 60);
    play.Add("bench_charcoal", ClicksThen(play, BenchClicks({6, 7}), [] { return Variable("szen_ready"); }));
    // Mixed, the bowl names the mixture alone.
    play.Add("bench_mixed", [] {
        return LayerShown("gyujto_kevert") && !LayerShown("bowl_saltpetre") && !LayerShown("bowl_sulphur")
            && !LayerShown("bowl_charcoal");
    });
    // Poured into the bomb, the mixture fills it: the full bomb says that a click takes it, and
    // the bowl, drawn over, says that its powder is in the bomb.
    play.Add("bench_bomb_filled", ClicksThen(play, BenchClicks({7, 8}), [] {
        return LayerShown("bomba_tele") && LayerShown("gyujto_kevert") && !LayerShown("gyujto_ures");
    }));
    play.Add("bench_bomb_says_to_take_it", [&play] {
        const Bitmap& frame = play.ReadFrame();
        EXPECT_GT(NearCount(frame, 610, 208, 730, 226, kBenchWriting, 40), 150) << "the full bomb says CLICK IT";
        EXPECT_GT(NearCount(frame, 610, 228, 730, 246, kBenchWriting, 40), 150) << "the full bomb says TO TAKE IT";
        ExpectBowlPouredOut(frame);
        return true;
    });
    play.Add("bench_bomb", ClicksThen(play, BenchClicks({8}), [] { return Variable("bench_done"); }));
    play.Add("bench_solved_sign", [&play] {
        EXPECT_TRUE(Holds("bomba")) << "the bomb goes into the drawer";
        EXPECT_TRUE(LayerShown("solved"));
        return PixelNear(play.ReadFrame(), 310, 104, kSolvedGreen, 40);
    });
    // Taken, the bomb is gone from the bench, whose places rest: the bowl still says where its
    // powder went, also after a click on it.
    play.Add("bench_rests", ClicksThen(play, BenchClicks({7}), [&play] {
        EXPECT_FALSE(LayerShown("bomba_tele"));
        EXPECT_EQ(g_cursorManager->CarriedItem(), nullptr) << "the bowl is not picked up again";
        ExpectBowlPouredOut(play.ReadFrame());
        return true;
    }));
    // Taking the bomb opens the drawer on it.
    play.Add("bench_bomb_in_drawer", [] { return DrawerShown(); }, 40);
    play.Add("bench_drawer_closed", DrawerTo(play, false), 60);
    // The bench's last remark is heard out: its subtitle panel, sliding away, passes over the bar
    // at the bottom.
    play.Add("bench_remark_over", [] { return !BarControlShown("subtitle_bg"); });
    play.Add("bench_leave", play.ClickThen([] { return kBackBar; }, [] { return StandingAt("scene_05", "hall"); }),
             kFadeFrames);
    play.Add("bench_hall_sign", [] { return LayerShown("bench_solved"); });
}

}  // namespace e2e
