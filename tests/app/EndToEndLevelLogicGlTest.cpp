// The study played through the real program: the envelope used (it shows the steward's note,
// which a click reads again) and two pairs of items combined by level_00's rules, the star plate
// solved by dragging its kites, the moon ring clicked in a wrong order, which its sign says, and
// then in its own (the moon counting the clicks round a dial of its own, clear of the ring's
// places), the television switched on and off (also after a hang-up and a resume, and left on
// through a hang-up and a load), and the intercom's reply hiding the digit keys while its card says
// what it says (also on the null sound device, with the far end's narration). Every step leaves a
// picture under artifacts/e2e/.

#include "audio/SoundManager.h"
#include "game/NarrationTable.h"
#include "puzzles/StarPuzzle.h"
#include "tests/app/EndToEndScript.h"
#include "tests/support/ScopedVariable.h"

#include <array>
#include <cmath>
#include <csignal>
#include <memory>
#include <optional>
#include <string>

namespace {

using namespace e2e;

// The ring's answer in the sample's content file, and its positions on the screen.
constexpr i32 kRingAnswer[] = {1, 7, 2, 8, 3, 9, 4, 10, 5, 11, 6, 12};
constexpr f64 kRingCentreX = 400.0;
constexpr f64 kRingCentreY = 250.0;
constexpr f64 kRingRadius = 170.0;
constexpr f64 kDegrees = 3.14159265358979 / 180.0;
// Three seconds of the script's clock: a solved sign shows well within it.
constexpr i32 kSignFrames = 150;

// The television's buttons, and the BACK bar of the study's rooms, below the subtitles' panel.
constexpr Point kTvOn = {225, 385};
constexpr Point kTvOff = {575, 385};
constexpr Point kRoomBack = {400, 580};

// The far end's chest.
constexpr i32 kChestHotspot = 2;

// The intercom's bell, its digit key 3 and that key's pressed look, and the display of the number
// dialled with its ink.
constexpr Point kBell {400, 140};
constexpr Point kKeyThree {330, 405};
constexpr std::array<i32, 3> kKeyPressed = {215, 165, 40};
constexpr Point kDialDisplay {495, 108};
constexpr std::array<i32, 3> kDialInk = {180, 255, 180};

// The pixels of key 3's pressed look, in the quarter of the key above and left of the pointer on
// its middle.
i32 KeyThreePressedLook(const Bitmap& frame)
{
    return NearCount(frame, kKeyThree.x - 23, kKeyThree.y - 23, kKeyThree.x - 1, kKeyThree.y - 1, kKeyPressed, 45);
}

// The moon, and the stations of its dial of clicks on the counter's plate inside the ring: twelve
// round its middle, clockwise from the top one, which stands for 0 and for 12 clicks; the plate's
// colour and the ink of the top station's mark.
constexpr std::array<i32, 3> kMoon = {250, 240, 180};
constexpr std::array<i32, 3> kCounterPlate = {20, 50, 100};
constexpr std::array<i32, 3> kCounterInk = {220, 220, 255};
// The ring's RESET button, and the red of the sign of a wrong order.
constexpr Point kRingReset {730, 40};
constexpr std::array<i32, 3> kWrongSign = {115, 38, 30};

Point MoonStation(const i32 clicks)
{
    const f64 angle = 30.0 * (clicks % 12) * kDegrees;
    return {static_cast<i32>(std::lround(326 + 31 * std::sin(angle))),
            static_cast<i32>(std::lround(324 - 31 * std::cos(angle)))};
}

Point RingPosition(const i32 position)
{
    const f64 angle = 30.0 * (position - 1) * kDegrees;
    return {static_cast<i32>(std::lround(kRingCentreX + kRingRadius * std::sin(angle))),
            static_cast<i32>(std::lround(kRingCentreY - kRingRadius * std::cos(angle)))};
}

StarPuzzle* Star()
{
    return dynamic_cast<StarPuzzle*>(CurrentNode());
}

// A point of the kite on its axis that the hit test gives to it, above the interface bar.
std::optional<Point> GripOf(const StarPuzzle& star, const i32 index)
{
    const StarPiece& piece = star.Piece(index);
    for (const f64 along : {80.0, 100.0, 60.0, 40.0}) {
        const Point grip {static_cast<i32>(std::lround(piece.x + std::sin(piece.angle * kDegrees) * along)),
                          static_cast<i32>(std::lround(piece.y - std::cos(piece.angle * kDegrees) * along))};
        if (grip.y < 520 && star.PieceAt(grip.x, grip.y) == index) {
            return grip;
        }
    }
    return std::nullopt;
}

// The pixels of a rectangle of the frame that are nearly white.
i32 WhiteCount(const Bitmap& frame, const i32 left, const i32 top, const i32 right, const i32 bottom)
{
    return NearCount(frame, left, top, right, bottom, {255, 255, 255}, 50);
}

// A solved sign's banner shows its green at the point.
bool BannerAt(const Bitmap& frame, const i32 x, const i32 y)
{
    return PixelNear(frame, x, y, {56, 132, 56}, 40);
}

bool ControlShown(const i32 id)
{
    const StandNode* const stand = dynamic_cast<const StandNode*>(CurrentNode());
    const GuiControl* const control = stand != nullptr && stand->Page() != nullptr ? stand->Page()->ControlById(id) : nullptr;
    return control != nullptr && control->IsVisible();
}

// Waits, at most three seconds of the script's clock, for the stand node's layer to go; it has gone.
Playthrough::Tick LayerGoes(const char* const layer, std::string what)
{
    return [layer, what = std::move(what), frames = 0]() mutable {
        if (LayerShown(layer) && ++frames < kSignFrames) {
            return false;
        }
        EXPECT_FALSE(LayerShown(layer)) << what;
        return true;
    };
}

class EndToEndLevelLogicTest : public EndToEndGlTest {
protected:
    // Drags the kite by its grip and lets it go 80 pixels from the star's centre, pointing into
    // its own slot. With `moveAtOnce` the pointer moves off the kite in the frame of the press.
    static void AddKiteDrag(Playthrough& play, const i32 index, const bool moveAtOnce = false)
    {
        const std::string name = "kite_" + std::to_string(index) + (moveAtOnce ? "_moved_at_its_press" : "");
        play.Add(name, [&play, index, moveAtOnce, dragged = false]() mutable {
            StarPuzzle* const star = Star();
            if (star == nullptr) {
                return false;
            }
            if (dragged) {
                return star->Selected() == -1 && star->Piece(index).x == StarPuzzle::kCentreX;
            }
            const std::optional<Point> grip = GripOf(*star, index);
            EXPECT_TRUE(grip.has_value()) << "kite " << index << " can be taken";
            if (!grip) {
                play.Abort();
                return false;
            }
            const f64 angle = (72.0 * index + 10.0) * kDegrees;
            const Point target {static_cast<i32>(std::lround(StarPuzzle::kCentreX + 80.0 * std::sin(angle))),
                                static_cast<i32>(std::lround(StarPuzzle::kCentreY - 80.0 * std::cos(angle)))};
            const auto along = [&](const i32 step) {
                return Point {grip->x + (target.x - grip->x) * step / 6, grip->y + (target.y - grip->y) * step / 6};
            };
            play.MoveTo(*grip);
            i32 step = 1;
            if (moveAtOnce) {
                // The first point of the way that lies off the kite.
                while (step < 6 && star->PieceAt(along(step).x, along(step).y) == index) {
                    ++step;
                }
                EXPECT_NE(star->PieceAt(along(step).x, along(step).y), index) << "the move leaves the kite";
                play.PressAndMove(*grip, along(step));
                ++step;
            } else {
                play.Press(*grip);
            }
            for (; step <= 6; ++step) {
                play.MoveTo(along(step));
            }
            play.Release(target);
            play.Schedule({});
            dragged = true;
            return false;
        });
    }

    // A new game, walked from the far end into the study and on to the television's room.
    static void AddNewGameToTheTelevision(Playthrough& play)
    {
        AddStartUp(play);
        AddNewGame(play);
        play.AimAndClick("walk_to_n2", 1, [] { return StandingAt("scene_09", "n2"); });
        play.AimAndClick("walk_to_study", 5, [] { return StandingAt("scene_04", "study"); }, kFadeFrames);
        play.Add("to_tv", play.ClickThen([] { return Point {200, 190}; }, [] { return StandingAt("scene_04", "tv"); }),
                 kFadeFrames);
    }

    // From the study: the intercom. Its card says what to dial; a digit key shows pressed while
    // held and the display beside the bell the number dialled. The bell with nothing dialled is
    // answered by a card that says so; with 3 dialled, its reply hides the digit keys until it has
    // ended.
    static void AddIntercom(Playthrough& play)
    {
        play.Add("to_intercom", play.ClickThen([] { return Point {600, 190}; }, [] {
            return StandingAt("scene_04", "kapucsengo");
        }), kFadeFrames);
        play.Add("intercom_keys", [] {
            EXPECT_TRUE(ControlShown(10) && ControlShown(19));
            const StandNode* const intercom = dynamic_cast<const StandNode*>(CurrentNode());
            for (i32 id = 10; id <= 19; ++id) {
                const GuiControl* const key = intercom->Page()->ControlById(id);
                EXPECT_GE(key->Top(), 360) << "digit key " << id << " lies below the title";
            }
            return true;
        });
        play.Add("intercom_says_what_to_dial", CardShown(play, {138, 102}, {312, 178}, "what to dial"));
        play.Add("intercom_nothing_dialled", [&play] {
            EXPECT_TRUE(LayerShown("dialled_none"));
            EXPECT_GT(NearCount(play.ReadFrame(), kDialDisplay.x, kDialDisplay.y, kDialDisplay.x + 170,
                                kDialDisplay.y + 64, kDialInk, 40), 150)
                << "the display says so";
            return true;
        });
        play.Add("intercom_key_hand", HandShownOver(play, kKeyThree, "a digit key"));
        play.Add("bell_with_nothing_dialled",
                 play.ClickThen([] { return kBell; }, [card = CardShown(play, {172, 192}, {628, 237}, "who answers")] {
                     if (!LayerShown("no_answer")) {
                         return false;
                     }
                     EXPECT_FALSE(LayerShown("reply_line")) << "nobody answers";
                     EXPECT_TRUE(ControlShown(10) && ControlShown(19)) << "the keys stay to dial with";
                     return card();
                 }));
        // Key 3 held shows pressed; once let go, it looks up again and the display says 3.
        play.Add("intercom_key_held", [&play, pressed = false]() mutable {
            if (!pressed) {
                play.Press(kKeyThree);
                pressed = true;
                return false;
            }
            return KeyThreePressedLook(play.ReadFrame()) > 22 * 22 / 2;
        });
        play.Add("intercom_dialled_3", [&play, released = false]() mutable {
            if (!released) {
                play.Release(kKeyThree);
                released = true;
                return false;
            }
            if (!LayerShown("dialled_3")) {
                return false;
            }
            const Bitmap& frame = play.ReadFrame();
            EXPECT_EQ(TheGame()->GetVariable("intercom_number"), 3);
            EXPECT_FALSE(LayerShown("dialled_none"));
            EXPECT_EQ(KeyThreePressedLook(frame), 0) << "the key let go looks up again";
            EXPECT_GT(NearCount(frame, kDialDisplay.x, kDialDisplay.y, kDialDisplay.x + 170, kDialDisplay.y + 64,
                                kDialInk, 40),
                      150)
                << "the display says the number";
            return true;
        });
        play.Add("ring_bell", play.ClickThen([] { return kBell; }, [] { return !ControlShown(10); }), 1);
        // What the reply says shows on its card below the bell, for a player without sound.
        play.Add("reply_card", [card = CardShown(play, {172, 192}, {628, 237}, "what the reply says")] {
            EXPECT_TRUE(LayerShown("reply_line"));
            return card();
        });
        // The card stays a while after the reply to be read, then goes by the game's clock.
        play.Add("reply_ends", [] { return ControlShown(10) && ControlShown(19); });
        play.Add("reply_card_read", [] {
            EXPECT_TRUE(LayerShown("reply_line")) << "the card outlasts the reply";
            return true;
        });
        play.Add("reply_card_goes", LayerGoes("reply_line", "the card goes three seconds after the ring"));
    }
};

TEST_F(EndToEndLevelLogicTest, TheStudysItemsScriptsAndStarArePlayed)
{
    Playthrough play("level_logic");
    AddStartUp(play);
    AddNewGame(play);
    play.AimAndClick("walk_to_n2", 1, [] { return StandingAt("scene_09", "n2"); }, 1);
    // The far end's greeting is still heard in the study: BACK, clicked while its subtitle is up,
    // goes back, the panel lying clear of the bar along the bottom.
    play.AimAndClick("walk_to_study", 5, [] { return StandingAt("scene_04", "study"); }, 1);
    play.Add("study_back_while_the_subtitle_is_up", play.ClickThen([]() -> std::optional<Point> {
        if (!BarControlShown("subtitle_bg")) {
            ADD_FAILURE() << "the greeting's subtitle is up in the study";
        }
        return kRoomBack;
    }, [] { return StandingAt("scene_09", "n2"); }), kFadeFrames);
    play.AimAndClick("walk_to_study_again", 5, [] { return StandingAt("scene_04", "study"); }, kFadeFrames);
    play.Add("study_items", [] {
        for (const char* const item : {"boritek", "gyertya-off", "match", "csillaglap", "deltoidok"}) {
            EXPECT_TRUE(Holds(item)) << item;
        }
        return true;
    });
    play.Add("study_title", [&play] {
        EXPECT_GT(WhiteCount(play.ReadFrame(), 300, 104, 500, 133), 200) << "the title STUDY shows above the doors";
        return true;
    });
    play.Add("study_purpose_card", PurposeCardShown(play, {44, 359}, {756, 451}));

    // The envelope is used: it gives the note and the key. The drawer, open on the study's items
    // at the first visit, was closed at the far end; the bar's button opens it.
    play.Add("drawer_open", play.ClickThen([] { return BarControl("inventory"); }, [] { return DrawerShown(); }), 60);
    // The envelope's name, in its box right of and below the mouse, lies over the next slot.
    play.Add("envelope_name", [&play, moved = false]() mutable {
        const std::optional<Point> slot = SlotOf("boritek");
        if (!slot) {
            return false;
        }
        if (!moved) {
            play.MoveTo({slot->x + 24, slot->y});
            play.Schedule({});
            moved = true;
            return false;
        }
        EXPECT_GT(WhiteCount(play.ReadFrame(), slot->x + 48, slot->y + 20, slot->x + 100, slot->y + 32), 20)
            << "the name's letters show over the next item";
        return true;
    });
    // Clicked, as its name says, it opens into the steward's note, shown at once, and the small key.
    play.Add("use_envelope", play.ClickThen([] { return SlotOf("boritek"); }, [] {
        return !Holds("boritek") && Holds("elso_level") && Holds("key") && GameTop() == "local_doc";
    }), 10);
    play.Add("close_note", play.ClickThen([] { return GameControl("local_doc", "exit"); },
                                          [] { return StandingAt("scene_04", "study"); }));
    // The note stays in the drawer, and a click reads it again.
    play.Add("read_note_again", play.ClickThen([] { return SlotOf("elso_level"); }, [] { return GameTop() == "local_doc"; }),
             10);
    play.Add("close_note_again", play.ClickThen([] { return GameControl("local_doc", "exit"); },
                                                [] { return StandingAt("scene_04", "study"); }));
    // The match lights the candle, and goes back into the drawer.
    play.Add("take_match", play.ClickThen([] { return SlotOf("match"); }, [] { return HeldIs("match"); }));
    play.Add("light_candle", play.ClickThen([] { return SlotOf("gyertya-off"); }, [] {
        return TheGame()->GetVariable("candle_lit") == 1;
    }));
    play.Add("candle_lit", [] {
        EXPECT_TRUE(Holds("gyertya-on"));
        EXPECT_FALSE(Holds("gyertya-off"));
        EXPECT_TRUE(Holds("match"));
        EXPECT_EQ(g_itemTable->HeldItem(), nullptr);
        return true;
    });
    // The kites on the star plate open the star.
    play.Add("take_kites", play.ClickThen([] { return SlotOf("deltoidok"); }, [] { return HeldIs("deltoidok"); }));
    play.Add("open_star", play.ClickThen([] { return SlotOf("csillaglap"); }, [] { return Star() != nullptr; }),
             kFadeFrames);
    play.Add("star_start", [&play] {
        EXPECT_FALSE(Holds("csillaglap")) << "the star takes its items";
        EXPECT_FALSE(Holds("deltoidok"));
        EXPECT_TRUE(Star()->IsActive());
        EXPECT_FALSE(BarShown()) << "the bar hides while the plate is shown";
        const Bitmap& frame = play.ReadFrame();
        EXPECT_TRUE(PixelNear(frame, 257, 412, {220, 40, 40}, 40)) << "the red kite lies at its start";
        return true;
    });
    // The first kite is pressed and moved off at once, as a quick hand on a slow frame does.
    for (const i32 index : {0, 2, 1, 4, 3}) {
        AddKiteDrag(play, index, index == 0);
    }
    // The solved sign comes after the last kite has settled.
    play.Add("star_solved", FrameShowsWithin(
                                play, kSignFrames, [](const Bitmap& frame) { return BannerAt(frame, 262, 478); },
                                [](const Bitmap& frame) {
                                    EXPECT_EQ(TheGame()->GetVariable("star_ready"), 1) << "the star's puzzle_ready ran";
                                    EXPECT_FALSE(Star()->IsActive());
                                    EXPECT_TRUE(PixelNear(frame, 401, 270, {220, 40, 40}, 40))
                                        << "the red kite points up from the centre";
                                    EXPECT_TRUE(BannerAt(frame, 262, 478)) << "the star's solved sign shows";
                                }));
    // BACK at the bottom right; the bar shows again in the study.
    play.Add("star_back", play.ClickThen([] { return Point {710, 568}; }, [] {
        return StandingAt("scene_04", "study") && BarShown();
    }), kFadeFrames);

    // The moon ring, clicked in a wrong order, then in its own.
    play.Add("to_ring", play.ClickThen([] { return Point {400, 290}; }, [] { return StandingAt("scene_04", "ring"); }),
             kFadeFrames);
    play.Add("ring_positions", [&play] {
        const Bitmap& frame = play.ReadFrame();
        for (i32 position = 1; position <= 12; ++position) {
            const Point at = RingPosition(position);
            EXPECT_TRUE(PixelNear(frame, at.x - 20, at.y, {50, 50, 110}, 30)) << "position " << position << " is drawn";
        }
        // The moon counts the clicks on its own track inside the ring, starting at 0: no place of
        // the ring looks done before the first click.
        EXPECT_TRUE(PixelNear(frame, MoonStation(0).x, MoonStation(0).y, kMoon, 40)) << "the moon waits at 0";
        const Point first = RingPosition(1);
        EXPECT_EQ(NearCount(frame, first.x - 24, first.y - 24, first.x + 24, first.y + 24, kMoon, 40), 0)
            << "the ring's 1 is free of the moon";
        // The counter's plate lies inside the ring, clear of every place around it.
        EXPECT_GT(NearCount(frame, 290, 285, 510, 362, kCounterPlate, 12), 220 * 77 / 2) << "the counter's plate shows";
        for (i32 position = 1; position <= 12; ++position) {
            const Point at = RingPosition(position);
            EXPECT_EQ(NearCount(frame, at.x - 26, at.y - 26, at.x + 26, at.y + 26, kCounterPlate, 12), 0)
                << "the counter lies clear of position " << position;
        }
        return true;
    });
    play.Add("ring_reset_hand", HandShownOver(play, kRingReset, "RESET"));
    // Twelve clicks in a wrong order: a sign over the middle says so, the moon runs back to the top
    // and the ring takes a new order; the sign goes three seconds after the twelfth click.
    for (i32 position = 1; position <= 12; ++position) {
        play.Add("ring_wrong_" + std::to_string(position),
                 play.ClickThen([position] { return RingPosition(position); }, [position] {
                     return position == 12 ? TheGame()->GetVariable("ring_wrong") == 1
                                           : TheGame()->GetVariable("ring_puzzle_click") == position;
                 }));
    }
    play.Add("ring_wrong_sign", [&play] {
        EXPECT_TRUE(LayerShown("wrong"));
        EXPECT_GT(NearCount(play.ReadFrame(), 282, 216, 518, 272, kWrongSign, 40), 236 * 56 / 4)
            << "the sign of a wrong order shows over the middle";
        return true;
    });
    play.Add("ring_takes_a_new_order", [&play] {
        if (!ControlShown(100)) {
            return false;
        }
        EXPECT_TRUE(PixelNear(play.ReadFrame(), MoonStation(0).x, MoonStation(0).y, kMoon, 40))
            << "the moon has run back to the top";
        EXPECT_TRUE(LayerShown("wrong")) << "the sign is still up while the ring takes clicks again";
        return true;
    });
    play.Add("ring_wrong_sign_goes", LayerGoes("wrong", "the sign goes three seconds after the twelfth click"));
    for (std::size_t click = 0; click < std::size(kRingAnswer); ++click) {
        const i32 position = kRingAnswer[click];
        const bool last = click + 1 == std::size(kRingAnswer);
        play.Add("ring_" + std::to_string(click + 1),
                 play.ClickThen([position] { return RingPosition(position); }, [click, last] {
                     return last ? TheGame()->GetVariable("ring_solved") == 1
                                 : TheGame()->GetVariable("ring_puzzle_click") == static_cast<i32>(click + 1);
                 }));
        if (click == 0) {
            play.Add("ring_moon_on_1", [&play] {
                EXPECT_TRUE(PixelNear(play.ReadFrame(), MoonStation(1).x, MoonStation(1).y, kMoon, 40))
                    << "one click: the moon moves on to 1";
                return true;
            });
        }
    }
    // Twelve clicks take the moon round once, to the top station, whose mark says 0/12 under it,
    // uncovered; it runs back round from there.
    play.Add("ring_moon_counted", [&play] {
        const Bitmap& frame = play.ReadFrame();
        const Point top = MoonStation(12);
        EXPECT_TRUE(PixelNear(frame, top.x, top.y, kMoon, 40)) << "after the twelfth click the moon is round at the top";
        EXPECT_EQ(NearCount(frame, 290, 285, 510, 362, kMoon, 40),
                  NearCount(frame, top.x - 10, top.y - 10, top.x + 11, top.y + 11, kMoon, 40))
            << "the moon shows at the top station only";
        EXPECT_GT(NearCount(frame, top.x - 12, top.y + 15, top.x + 13, top.y + 22, kCounterInk, 40), 20)
            << "the top station's mark 0/12 shows";
        EXPECT_EQ(NearCount(frame, top.x - 12, top.y + 15, top.x + 13, top.y + 22, kMoon, 40), 0)
            << "the moon leaves the mark uncovered";
        return true;
    });
    play.Add("ring_solved", [] {
        EXPECT_EQ(TheGame()->GetVariable("ring_wrong"), 1) << "the wrong order before counts once";
        EXPECT_FALSE(LayerShown("wrong"));
        EXPECT_EQ(TheGame()->GetVariable("ring_puzzle_click"), 0);
        EXPECT_FALSE(ControlShown(100)) << "the reset button hides while the moon runs back";
        return true;
    });
    play.Add("ring_solved_sign",
             FrameShowsWithin(play, kSignFrames, [](const Bitmap& frame) { return BannerAt(frame, 290, 232); },
                              [](const Bitmap& frame) {
                                  EXPECT_TRUE(BannerAt(frame, 290, 232)) << "the ring's solved sign shows";
                              }),
             5);
    play.Add("ring_back", play.ClickThen([] { return kRoomBack; }, [] { return StandingAt("scene_04", "study"); }),
             kFadeFrames);

    // The television: on shows its picture, off ends its sound, which switches the picture off.
    play.Add("to_tv", play.ClickThen([] { return Point {200, 190}; }, [] { return StandingAt("scene_04", "tv"); }),
             kFadeFrames);
    play.Add("tv_on", play.ClickThen([] { return kTvOn; }, [&play] {
        return PixelNear(play.ReadFrame(), 400, 120, {120, 220, 255}, 50);
    }));
    // The programme goes on: the picture stays for three seconds of the play's clock and more.
    play.Add("tv_programme", [&play, frames = 0]() mutable {
        if (!PixelNear(play.ReadFrame(), 400, 120, {120, 220, 255}, 50)) {
            ADD_FAILURE() << "the picture went after " << frames << " frames";
            return true;
        }
        return ++frames >= kSignFrames;
    });
    play.Add("tv_off", play.ClickThen([] { return kTvOff; }, [] {
        return TheGame()->GetVariable("tv_watched") == 1;
    }));
    play.Add("tv_dark", [&play] {
        EXPECT_FALSE(PixelNear(play.ReadFrame(), 400, 120, {120, 220, 255}, 50)) << "the picture is off";
        return true;
    });
    play.Add("tv_back", play.ClickThen([] { return kRoomBack; }, [] { return StandingAt("scene_04", "study"); }),
             kFadeFrames);

    AddIntercom(play);

    QuitAndRun(play);
}

// The far end's narration and the intercom's reply end when their length has passed on the game's
// clock, and what waits on them goes on: on the null device, where SDL opens no audio output, and on
// the DirectSound device, here the plays' own output, on which sounds play on the plays' clock
// whatever the machine's speed.
TEST_F(EndToEndLevelLogicTest, TheNarrationAndTheIntercomsReplyEndByTheGamesClockOnEitherDevice)
{
    struct Device {
        const char* run;
        bool sdlFindsNoOutput;
        u32 openDevice;
    };
    for (const Device& device : {Device {"null_device", true, 1u}, Device {"plays_output", false, 0u}}) {
        std::optional<ScopedVariable> noOutput;
        if (device.sdlFindsNoOutput) {
            noOutput.emplace("SDL_AUDIODRIVER", "no-such-audio-output");
            ScriptSoundOutput::UseSdlOutput();
        } else {
            ScriptSoundOutput::UseOwnOutput();
        }
        Playthrough play(device.run);
        AddStartUp(play);
        play.Add("on_the_device", [&device] {
            EXPECT_EQ(g_soundManager->GetOpenDevice(), device.openDevice) << device.run;
            return true;
        });
        AddNewGame(play);
        play.AimAndClick("walk_to_n2", 1, [] { return StandingAt("scene_09", "n2"); }, 1);
        // Every frame is counted from the arrival, when the narration starts.
        const auto framesSinceArrival = std::make_shared<i32>(0);
        play.Add("arrival", [&play, framesSinceArrival] {
            play.Watch([framesSinceArrival] {
                ++*framesSinceArrival;
                return false;
            });
            return true;
        }, 1);
        play.Add("narration", FrameShowsWithin(
                                  play, kSignFrames,
                                  [](const Bitmap& frame) {
                                      return g_narrationTable != nullptr && g_narrationTable->IsPlaying()
                                          && LitShare(frame, 282, 470, 782, 530) > 0.05;
                                  },
                                  [](const Bitmap& frame) {
                                      EXPECT_TRUE(g_narrationTable != nullptr && g_narrationTable->IsPlaying());
                                      EXPECT_GT(LitShare(frame, 282, 470, 782, 530), 0.05) << "its subtitle panel is up";
                                  }));
        // The chest, in view on arriving and clicked while the greeting's subtitle is up, answers on
        // its sign, which no narration can drop; the greeting goes on.
        play.Add("chest_during_the_greeting", play.ClickThen(
                                                  []() -> std::optional<Point> {
                                                      const PanoNode* const node = CurrentPano();
                                                      return node != nullptr ? HotspotCentre(*node, kChestHotspot)
                                                                             : std::nullopt;
                                                  },
                                                  [] { return PanoLayerShown("chest_locked"); }),
                 1);
        play.Add("greeting_goes_on", [] {
            EXPECT_TRUE(g_narrationTable->IsPlaying() && BarControlShown("subtitle_bg")) << "the greeting is still heard";
            return true;
        });
        // The narration lasts 4 s, 200 frames of the play's clock, and its panel slides away after it.
        play.Add("narration_ends", [framesSinceArrival, &device] {
            if (g_narrationTable->IsPlaying() || BarControlShown("subtitle_bg")) {
                return false;
            }
            EXPECT_GE(*framesSinceArrival, 200) << device.run << ": it ended after its length, not at once";
            EXPECT_LE(*framesSinceArrival, 240) << device.run << ": it ended after its length on the game's clock";
            return true;
        });
        play.AimAndClick("walk_to_study", 5, [] { return StandingAt("scene_04", "study"); }, kFadeFrames);
        AddIntercom(play);
        QuitAndRun(play);
    }
}

// The television after a hang-up in its room: the game saved as the program ended is resumed
// there, and ON shows the picture again, after OFF and after leaving and entering again too.
// Played on the null sound device, where the television's sound must end by its length.
TEST_F(EndToEndLevelLogicTest, TheTelevisionShowsItsPictureAgainAfterAHangUpAndResume)
{
    const ScopedVariable noOutput("SDL_AUDIODRIVER", "no-such-audio-output");
    ScriptSoundOutput::UseSdlOutput();
    const auto pictureShown = [](Playthrough& play) { return PixelNear(play.ReadFrame(), 400, 120, {120, 220, 255}, 50); };
    Playthrough first("tv_hangup");
    AddNewGameToTheTelevision(first);
    first.Add("tv_on", first.ClickThen([] { return kTvOn; }, [&] { return pictureShown(first); }));
    first.Add("tv_ends", [&] { return TheGame()->GetVariable("tv_watched") == 1 && !pictureShown(first); });
    first.Add("hang_up", [] {
        std::raise(SIGHUP);
        return false;
    });
    EXPECT_EQ(RunProgram(first), 0);
    EXPECT_EQ(first.CurrentStepName(), "hang_up");
    ASSERT_FALSE(HasFailure());

    Playthrough second("tv_resume");
    AddStartUp(second);
    second.Add("resume", second.ClickThen([] { return MenuControl("resume"); }, [] { return StandingAt("scene_04", "tv"); }),
               kFadeFrames);
    // The picture leaves the room's title above it readable.
    second.Add("tv_on", second.ClickThen([] { return kTvOn; }, [&] { return pictureShown(second); }));
    second.Add("tv_title", [&] {
        EXPECT_GT(NearCount(second.ReadFrame(), 200, 50, 600, 51, {255, 255, 255}, 30), 40)
            << "TELEVISION ROOM shows above the picture";
        return true;
    });
    second.Add("tv_off", second.ClickThen([] { return kTvOff; }, [] {
        return TheGame()->GetVariable("tv_watched") == 2;
    }));
    second.Add("tv_dark", [&] { return !pictureShown(second); });
    second.Add("tv_on_again", second.ClickThen([] { return kTvOn; }, [&] { return pictureShown(second); }));
    second.Add("tv_ends", [&] { return TheGame()->GetVariable("tv_watched") == 3 && !pictureShown(second); });
    second.Add("tv_back", second.ClickThen([] { return kRoomBack; }, [] { return StandingAt("scene_04", "study"); }),
               kFadeFrames);
    second.Add("to_tv", second.ClickThen([] { return Point {200, 190}; }, [] { return StandingAt("scene_04", "tv"); }),
               kFadeFrames);
    second.Add("tv_on_entered_again", second.ClickThen([] { return kTvOn; }, [&] { return pictureShown(second); }));
    QuitAndRun(second);
}

// The television left on: the game saved as the program ends on a hang-up is resumed in its room
// with the picture on and the programme playing, and so is a game saved into a slot with it on and
// loaded again; the programme then ends by itself and the picture goes. Played on the null sound
// device, where the television's sound ends by its length.
TEST_F(EndToEndLevelLogicTest, TheTelevisionLeftOnIsOnAgainAfterAHangUpAndAfterALoad)
{
    const ScopedVariable noOutput("SDL_AUDIODRIVER", "no-such-audio-output");
    ScriptSoundOutput::UseSdlOutput();
    const auto pictureShown = [](Playthrough& play) { return PixelNear(play.ReadFrame(), 400, 120, {120, 220, 255}, 50); };
    const auto onAgain = [pictureShown](Playthrough& play) {
        return [shown = pictureShown, on = &play] {
            if (!StandingAt("scene_04", "tv") || !shown(*on)) {
                return false;
            }
            EXPECT_EQ(TheGame()->GetVariable("tv_on"), 1);
            EXPECT_EQ(TheGame()->GetVariable("tv_watched"), 0) << "the programme has not ended yet";
            return true;
        };
    };
    Playthrough first("tv_left_on");
    AddNewGameToTheTelevision(first);
    first.Add("tv_on", first.ClickThen([] { return kTvOn; }, [&] { return pictureShown(first); }));
    first.Add("hang_up_while_on", [] {
        EXPECT_EQ(TheGame()->GetVariable("tv_on"), 1);
        std::raise(SIGHUP);
        return false;
    });
    EXPECT_EQ(RunProgram(first), 0);
    EXPECT_EQ(first.CurrentStepName(), "hang_up_while_on");
    ASSERT_FALSE(HasFailure());

    Playthrough second("tv_on_again");
    AddStartUp(second);
    second.Add("resume", second.ClickThen([] { return MenuControl("resume"); }, onAgain(second)), kFadeFrames);
    AddSaveIntoSlotOne(second);
    second.Add("back_to_the_game", second.ClickThen([] { return MenuControl("back"); }, onAgain(second)), kFadeFrames);
    AddGameMenu(second, "game_menu_again");
    AddLoadScreen(second);
    second.Add("confirm_load", second.ClickThen([] { return MenuControl("slot_1"); },
                                                [] { return MenuTop() == "msg_okcancel"; }),
               10);
    second.Add("loaded", second.ClickThen([] { return MenuControl("ok"); }, onAgain(second)), kFadeFrames);
    second.Add("programme_ends", [&] {
        return TheGame()->GetVariable("tv_watched") == 1 && TheGame()->GetVariable("tv_on") == 0 && !pictureShown(second);
    });
    second.Add("tv_back", second.ClickThen([] { return kRoomBack; }, [] { return StandingAt("scene_04", "study"); }),
               kFadeFrames);
    second.Add("to_tv_again", second.ClickThen([] { return Point {200, 190}; }, [] { return StandingAt("scene_04", "tv"); }),
               kFadeFrames);
    second.Add("tv_stays_off", [&] {
        EXPECT_FALSE(pictureShown(second)) << "switched off by its end, the television stays off";
        return true;
    });
    QuitAndRun(second);
}

}  // namespace
