// The way to the endings played through the real program: the far end's old door, walled up,
// says what opens it; the powder bomb blasts it and a light shows the passage behind it; there
// the coachman's choice list asks which ending, if any: "Not yet" keeps the game, the slideshow
// leads into the credits and back to the main menu, and the game saved before the choice, loaded
// again, ends with the demo's closing pages. Every step leaves a picture under artifacts/e2e/.

#include "puzzles/CreditPuzzle.h"
#include "puzzles/EndDemoPuzzle.h"
#include "puzzles/SlideshowPuzzle.h"
#include "tests/app/EndToEndHall.h"

#include <algorithm>

namespace {

using namespace e2e;

constexpr i32 kOldDoorHotspot = 7;
// The choice list's scroll bar starts 24 pixels left of the list's right edge.
constexpr i32 kScrollBarLeft = 782 - 24;

// The rows of the choice list behind the door.
constexpr i32 kEndingChoices = 3;
constexpr i32 kSlidesRow = 0;
constexpr i32 kDemoRow = 1;
constexpr i32 kStayRow = 2;

std::optional<Point> OldDoor()
{
    const PanoNode* const node = CurrentPano();
    return node != nullptr ? HotspotCentre(*node, kOldDoorHotspot) : std::nullopt;
}

// The right end of a line of the choice list, from its quads.
f32 LineRight(const TextLine& line)
{
    f32 right = 0.0f;
    for (i32 vertex = 0; vertex < line.VertexCount(); ++vertex) {
        right = std::max(right, line.Vertices()[vertex].x);
    }
    return right;
}

// The bar's buttons at the bottom left: right of their last one and from their top down.
constexpr i32 kBarButtonsRight = 264;
constexpr i32 kBarButtonsTop = 540;

// The view is turned all round, level, as a player drags it left and right: wherever the old door
// shows, no part of its mark lies behind the bar's buttons. The view is left where the door comes
// lowest.
Playthrough::Tick OldDoorAboveTheBar()
{
    return [] {
        PanoNode* const node = CurrentPano();
        if (node == nullptr) {
            return false;
        }
        i32 seen = 0;
        i32 behind = 0;
        i32 lowest = -1;
        f32 lowestYaw = 0.0f;
        for (i32 degrees = 0; degrees < 360; degrees += 3) {
            const f32 level[3] = {0.0f, static_cast<f32>(degrees) * 0.0174532924f, 0.0f};
            node->SetRotation(level);
            for (const PanoHotspot& door : node->Hotspots()) {
                if (door.id != kOldDoorHotspot || !door.enabled) {
                    continue;
                }
                for (i32 y = 2; y < kHeight; y += 4) {
                    for (i32 x = 2; x < kWidth; x += 4) {
                        if (!HotspotContains(door, PickDirection(node->Cameras().panorama, x, y))) {
                            continue;
                        }
                        ++seen;
                        behind += x < kBarButtonsRight && y >= kBarButtonsTop ? 1 : 0;
                        if (y > lowest) {
                            lowest = y;
                            lowestYaw = level[1];
                        }
                    }
                }
            }
        }
        EXPECT_GT(seen, 0) << "the old door shows in a level view";
        EXPECT_EQ(behind, 0) << "points of the old door behind the bar's buttons in a level view";
        const f32 lowestView[3] = {0.0f, lowestYaw, 0.0f};
        node->SetRotation(lowestView);
        return true;
    };
}

// The document that the old door shows, closed again.
void AddDoorDocument(Playthrough& play, const std::string& name)
{
    play.Add(name, play.ClickThen(OldDoor, [] { return GameTop() == "local_doc"; }), 10);
    play.Add(name + "_closed", play.ClickThen([] { return GameControl("local_doc", "exit"); },
                                              [] { return StandingAt("scene_09", "n2"); }));
}

// A click on the open way: the coachman's choice list, whose three choices are whole beside its
// scroll bar.
void AddTalk(Playthrough& play, const std::string& name)
{
    play.Add(name, play.ClickThen(OldDoor, [] { return ChoicesShown(kEndingChoices); }), 10);
    play.Add(name + "_choices", [] {
        const GuiADialogue* const list = ChoiceList();
        for (i32 row = 0; row < kEndingChoices; ++row) {
            EXPECT_FALSE(list->Line(row).IsEmpty()) << "choice " << row << " has its label";
            EXPECT_LT(LineRight(list->Line(row)), static_cast<f32>(kScrollBarLeft)) << "choice " << row << " is whole";
        }
        return true;
    });
}

// The talks are movies, played at the movie pace. The epilogue's pages and credits, timed over
// tens of seconds, are watched in longer frames.
constexpr LONGLONG kEpilogueFrameTicks = 200'000'000;

class EndToEndEndingsGlTest : public EndToEndMoviePacedGlTest {};

// From now on each frame of the program lasts that long.
void AddPace(Playthrough& play, const std::string& name, const LONGLONG frameTicks)
{
    play.Add(name, [frameTicks] {
        g_clock.SetFrameStep(frameTicks);
        return true;
    }, 1);
}

TEST_F(EndToEndEndingsGlTest, TheBombAndALightOpenTheOldDoorBehindWhichTheEndingsAreChosen)
{
    Playthrough play("endings");
    AddStartUp(play);
    AddNewGame(play);
    AddCharcoal(play);

    // The old door, walled up: a click shows what opens it, and nothing ends.
    play.Add("old_door_above_the_bar", OldDoorAboveTheBar(), 5);
    play.Add("old_door_aim", play.AimAt(kOldDoorHotspot));
    AddDoorDocument(play, "old_door_walled");

    // The bomb: the steward's note and small key, the powder room, the powder.
    AddStewardsNote(play);
    AddToThePuzzleHall(play);
    AddUnlockPowderRoom(play);
    AddPowder(play);
    play.Add("hall_back", play.ClickThen([] { return kBackBar; }, [] { return StandingAt("scene_02", "n3"); }),
             kFadeFrames);
    play.AimAndClick("to_courtyard", 3, [] { return StandingAt("scene_01", "n1"); }, kFadeFrames);
    play.AimAndClick("to_far_end", 1, [] { return StandingAt("scene_09", "n2"); }, kFadeFrames);

    // The bomb on the door: the wall is down, a dark passage behind it.
    play.Add("door_aim", play.AimAt(kOldDoorHotspot));
    AddTakeFromDrawer(play, "take_bomb", "bomba");
    play.Add("blast_door", play.ClickThen(OldDoor, [] {
        return Variable("door_blasted") && !Holds("bomba") && g_itemTable->HeldItem() == nullptr
            && PanoLayerShown("door_blasted");
    }), 10);
    AddDoorDocument(play, "dark_passage");
    // The oil lamp lights it, and goes back into the drawer.
    AddTakeFromDrawer(play, "take_lamp", "lamp");
    play.Add("light_passage", play.ClickThen(OldDoor, [] {
        return Variable("way_lit") && PanoLayerShown("door_lit") && Holds("lamp") && g_itemTable->HeldItem() == nullptr;
    }), 10);
    play.Add("drawer_closed", DrawerTo(play, false), 60);
    play.Add("narration_over", [] { return !BarControlShown("subtitle_bg"); });

    // The talk asks first: "Not yet" keeps the game where it was.
    AddTalk(play, "talk");
    play.Add("not_yet", ChooseRow(play, kEndingChoices, kStayRow, [] {
        return StandingAt("scene_09", "n2") && TheGame()->GetVariable("ending_choice") == 0;
    }), 10);
    play.Add("still_playing", [] {
        EXPECT_EQ(TheGame()->GetVariable("ending_stay"), 1) << "the choices are offered again";
        return true;
    });

    // Saved before the ending, for the other one.
    AddSaveIntoSlotOne(play);
    play.Add("back_to_the_game", play.ClickThen([] { return MenuControl("back"); },
                                                [] { return StandingAt("scene_09", "n2"); }),
             kFadeFrames);

    // The slides and the credits, to the end of their music, then the main menu.
    AddTalk(play, "talk_slides");
    play.Add("choose_slides", ChooseRow(play, kEndingChoices, kSlidesRow,
                                        [] { return CurrentAs<SlideshowPuzzle>() != nullptr; }),
             10);
    AddPace(play, "slides_paced", kEpilogueFrameTicks);
    play.Add("slides_first", [&play] {
        ExpectUncoveredPage(play.ReadFrame());
        return true;
    });
    play.Add("slides_second", [&play] {
        const SlideshowPuzzle* const slides = CurrentAs<SlideshowPuzzle>();
        if (slides == nullptr || slides->CurrentFrame() != 1) {
            return false;
        }
        ExpectUncoveredPage(play.ReadFrame());
        return true;
    });
    play.Add("credits", [] { return CurrentAs<CreditPuzzle>() != nullptr; }, 30);
    play.Add("credits_half", [] {
        const CreditPuzzle* const credits = CurrentAs<CreditPuzzle>();
        return credits != nullptr && credits->Step() >= 10;
    });
    play.Add("credits_end", [] { return MenuActive() && MenuTop() == "main_menu"; }, kFadeFrames);
    play.Add("menu_after_credits", [&play] {
        ExpectMenuPicture(play.ReadFrame());
        return true;
    });

    // A new game, the slot loaded: the way stands open, and the talk offers the endings again.
    AddPace(play, "menu_paced", kMovieFrameTicks);
    AddNewGame(play);
    play.Add("bar_again", [] {
        EXPECT_TRUE(BarShown()) << "the new game shows the bar that the epilogue hid";
        return true;
    });
    AddGameMenu(play, "game_menu_again");
    AddLoadScreen(play);
    AddLoadSlotOne(play, "loaded");
    play.Add("way_still_open", [] {
        EXPECT_TRUE(PanoLayerShown("door_lit")) << "the loaded game shows the lit passage";
        return true;
    });
    play.Add("door_aim_again", play.AimAt(kOldDoorHotspot));
    AddTalk(play, "talk_demo");
    play.Add("choose_demo", ChooseRow(play, kEndingChoices, kDemoRow, [] { return CurrentAs<EndDemoPuzzle>() != nullptr; }),
             10);
    AddPace(play, "enddemo_paced", kEpilogueFrameTicks);
    for (i32 page = 2; page <= EndDemoPuzzle::kPageCount; ++page) {
        play.Add("enddemo_page_" + std::to_string(page), [&play, page] {
            const EndDemoPuzzle* const demo = CurrentAs<EndDemoPuzzle>();
            if (demo == nullptr || demo->PagesLoaded() < page || demo->IsFading()) {
                return false;
            }
            ExpectUncoveredPage(play.ReadFrame());
            return true;
        });
    }
    play.Add("enddemo_over", [] { return MenuActive() && MenuTop() == "main_menu"; }, kFadeFrames);
    AddPace(play, "menu_paced_again", kMovieFrameTicks);
    play.Add("menu_after_the_demo", [&play] {
        ExpectMenuPicture(play.ReadFrame());
        return true;
    });
    QuitAndRun(play);
}

}  // namespace
