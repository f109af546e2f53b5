// The story media of the sample adventure played through the real program: the intro, the far
// end's narration with the map's button blinking, the guard's dialogue, the guard's call and
// text message, and the notebook's notes across a save and a load, the notebook's button clicked
// while it blinks; the phone put away and taken out of the drawer, and a new game that does not
// get the last game's phone. Every step leaves a picture under artifacts/e2e/.

#include "game/Notebook.h"
#include "game/NarrationTable.h"
#include "game/Phone.h"
#include "gui/GuiADialogue.h"
#include "gui/GuiStaticText.h"
#include "tests/app/EndToEndScript.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using namespace e2e;

constexpr i32 kChestHotspot = 2;
constexpr i32 kTalkHotspot = 6;

bool HasNote(const char* id)
{
    if (g_notebook == nullptr) {
        return false;
    }
    for (const NoteEntry& entry : g_notebook->Found()) {
        if (entry.noteIndex < g_notebook->Notes().size() &&
            std::string(g_notebook->Notes()[entry.noteIndex].id) == id) {
            return true;
        }
    }
    return false;
}

PhoneState CurrentPhoneState()
{
    return g_phone != nullptr ? g_phone->State() : PhoneState::Idle;
}

bool InDialogue()
{
    return CurrentNodeName() == "dialogue";
}


// The choice list's scroll bar ("scroll.kim", 24 pixels wide at the list's right edge).
constexpr i32 kScrollBarRight = 782;
constexpr i32 kScrollBarLeft = kScrollBarRight - 24;
// The choice list slides in from 100 pixels below its place.
constexpr i32 kChoiceSlideStart = kChoiceListTop + 100;
// The talk's movies (400 x 300) play in the middle of the screen, over black.
constexpr i32 kTalkMovieLeft = 200;
constexpr i32 kTalkMovieTop = 150;
constexpr i32 kTalkMovieRight = 600;
constexpr i32 kTalkMovieBottom = 450;
// The narration's subtitle panel is up within this many frames of arriving.
constexpr i32 kNarrationFrames = 30;
// The guard's first menu: three topics, then "Quit...".
constexpr i32 kFirstMenuQuitLine = 3;

i32 FirstChoiceShown()
{
    const GuiADialogue* const list = ChoiceList();
    return list != nullptr ? list->FirstLine() : -1;
}

// The subtitle panel shows a line of text where the choice list is drawn.
bool ChoiceListOverALine(const GuiScreen& bar, const GuiADialogue& list)
{
    const GuiControl* const panel = bar.ControlById(bar.Handler().IdOf("subtitle_bg"));
    const auto* const line = dynamic_cast<const GuiStaticText*>(bar.ControlById(bar.Handler().IdOf("subtitle")));
    const bool lineShown = panel != nullptr && panel->IsVisible() && line != nullptr && line->Text() != nullptr &&
                           line->Text()[0] != '\0';
    return lineShown && list.Top() < panel->Bottom() && panel->Top() < list.Bottom();
}

// Watches every frame until the choice list of that many lines has arrived: the list is never
// drawn below where its slide starts nor over the bar's buttons, around an answer never over a
// line of it in the subtitle panel (neither sliding away from the choice while the answer's
// first line comes nor coming back while its last line shows), and the middle of the screen,
// where the view and then the talk's movies are, is never left black. Bounded by the step limit,
// counted as the steps count it.
Playthrough::Tick WatchChoiceListArrival(Playthrough& script, const std::string& name, const i32 lineCount,
                                         const bool afterAnAnswer)
{
    return [&script, name, lineCount, afterAnAnswer, frames = 0, countedFrames = 0, slidingFrames = 0, lowFrames = 0,
            overButtonsFrames = 0, overAnswerFrames = 0, blankFrames = 0]() mutable {
        const GuiScreen* const bar = TheGame()->GameScreens()->Find("adventure");
        const GuiADialogue* const list = ChoiceList();
        if (bar == nullptr || list == nullptr) {
            ADD_FAILURE() << name << ": no choice list to watch";
            return true;
        }
        const Bitmap& frame = script.ReadFrame();
        ++frames;
        countedFrames += WorkerStartPending() ? 0 : 1;
        if (list->IsVisible()) {
            const i32 buttonsRight = bar->ControlById(bar->Handler().IdOf("encyclopedia"))->Right();
            lowFrames += list->Top() > kChoiceSlideStart ? 1 : 0;
            overButtonsFrames += list->Left() < buttonsRight ? 1 : 0;
            slidingFrames += list->LineCount() == lineCount && list->Top() > kChoiceListTop ? 1 : 0;
            overAnswerFrames += afterAnAnswer && ChoiceListOverALine(*bar, *list) ? 1 : 0;
        }
        blankFrames += LitShare(frame, kTalkMovieLeft, kTalkMovieTop, kTalkMovieRight, kTalkMovieBottom) < 0.9 ? 1 : 0;
        const bool arrived = list->IsVisible() && ChoicesShown(lineCount);
        if (!arrived && countedFrames < kStepFrameLimit) {
            return false;
        }
        EXPECT_TRUE(arrived) << name << ": the choice list arrives within " << kStepFrameLimit << " frames";
        EXPECT_GT(slidingFrames, 0) << name << ": the list's slide was watched";
        EXPECT_EQ(lowFrames, 0) << name << ": frames with the list below its slide's start";
        EXPECT_EQ(overButtonsFrames, 0) << name << ": frames with the list over the bar's buttons";
        EXPECT_EQ(overAnswerFrames, 0) << name << ": frames with the list over a line of the answer";
        EXPECT_EQ(blankFrames, 0) << name << ": frames with the movie's place left black, of " << frames;
        return true;
    };
}

// The phone draws a message's page at (76, 181); inside its frame, the gate code's page writes its digits large
// on its second line, rows 35 to 55 of the picture.
constexpr i32 kMessageLeft = 76 + 8;
constexpr i32 kMessageRight = 76 + 128 - 8;
constexpr i32 kMessageTop = 181 + 8;
constexpr i32 kCodeTop = 181 + 33;
constexpr i32 kCodeBottom = 181 + 58;
// The phone's panel (148 x 220 at (66, 150)) has a grey frame down its left edge.
constexpr i32 kPanelLeft = 66;
constexpr i32 kPanelTop = 150;
constexpr i32 kPanelBottom = 370;
// The far end's way back to the courtyard, and the courtyard's way to the far end.
constexpr i32 kFarEndBackHotspot = 1;
constexpr i32 kCourtyardWalkHotspot = 1;
// Frames in which the message, sent again, would have come: its sound is far shorter.
constexpr i32 kMessageArrivalFrames = 100;

// The phone's panel is drawn over the view.
bool PhonePanelDrawn(const Bitmap& frame)
{
    const i32 area = 4 * (kPanelBottom - kPanelTop - 40);
    return NearCount(frame, kPanelLeft + 1, kPanelTop + 20, kPanelLeft + 5, kPanelBottom - 20, {150, 150, 150}, 12) >
           area * 4 / 5;
}

// The runs of columns that hold light ink in a rectangle of the frame, each at least minWidth
// columns wide: one per character of a line of text written large enough to read.
i32 InkColumnRuns(const Bitmap& frame, const i32 left, const i32 top, const i32 right, const i32 bottom,
                  const i32 minWidth)
{
    i32 runs = 0;
    i32 width = 0;
    for (i32 x = left; x <= right; ++x) {
        bool ink = false;
        for (i32 y = top; y < bottom && x < right && !ink; ++y) {
            ink = PixelNear(frame, x, y, {250, 250, 250}, 30);
        }
        if (ink) {
            ++width;
        } else {
            runs += width >= minWidth ? 1 : 0;
            width = 0;
        }
    }
    return runs;
}

// The story is mostly movies.
class EndToEndStoryGlTest : public EndToEndMoviePacedGlTest {
protected:
    // Moves the mouse onto the lower (down) or upper half of the choice list's scroll bar, which
    // takes the highlight off the rows, clicks there on the next frame, then waits for the
    // condition.
    static Playthrough::Tick ScrollChoices(Playthrough& script, const bool down, std::function<bool()> done)
    {
        return [&script, down, done = std::move(done), phase = 0]() mutable {
            const GuiADialogue* const list = ChoiceList();
            if (phase == 2) {
                return done();
            }
            if (list == nullptr || list->Top() != kChoiceListTop) {
                return false;
            }
            const i32 height = list->Bottom() - list->Top();
            const Point at {kScrollBarLeft + 12, list->Top() + (down ? height - 10 : 10)};
            if (phase++ == 0) {
                script.MoveTo(at);
                script.Schedule({});
            } else {
                EXPECT_EQ(list->HoveredLine(), -1) << "no row is highlighted over the scroll bar";
                script.Click(at);
            }
            return false;
        };
    }

    // Moves the mouse down the shown rows of the choice list until the row is hovered, then
    // waits for the condition.
    static Playthrough::Tick HoverRow(Playthrough& script, const i32 row, std::function<bool()> done)
    {
        return [&script, row, done = std::move(done), y = -1]() mutable {
            const GuiADialogue* const list = ChoiceList();
            if (list == nullptr) {
                return false;
            }
            if (y >= 0 && list->HoveredLine() == row) {
                return done();
            }
            y = y < list->Top() || y > list->Bottom() ? list->Top() + 2 : y + 4;
            script.MoveTo({list->Left() + 60, y});
            return false;
        };
    }

    // The story from a new game up to the guard's text message, waiting unread.
    static void AddStory(Playthrough& script)
    {
        script.Add("new_game_intro", script.ClickThen([] { return MenuControl("new_game"); },
                                                      [] { return TheGame()->IsIntroPending(); }),
                   25);
        script.Add("intro_playing", [&script] {
            EXPECT_GT(LitShare(script.ReadFrame(), 150, 200, 650, 400), 0.5) << "the intro's movie is drawn";
            return true;
        });
        script.Add("intro_over", [] { return !TheGame()->IsIntroPending() && StandingAt("scene_01", "n1"); },
                   kFadeFrames);
        script.Add("intro_note", [] {
            EXPECT_TRUE(HasNote("arrival")) << "the intro movie finds its note";
            return true;
        });

        // The far end: its narration shows its subtitle.
        script.AimAndClick("walk_to_far_end", 1, [] { return StandingAt("scene_09", "n2"); }, 1);
        // It sounds from the arrival on, while its panel comes up.
        const auto heard = std::make_shared<bool>(false);
        script.Add("narration", FrameShowsWithin(
                                    script, kNarrationFrames,
                                    [heard](const Bitmap& frame) {
                                        *heard = *heard || (g_narrationTable != nullptr && g_narrationTable->IsPlaying());
                                        return LitShare(frame, 282, 470, 782, 530) > 0.05;
                                    },
                                    [heard](const Bitmap& frame) {
                                        EXPECT_TRUE(*heard) << "the narration sounds";
                                        EXPECT_GT(LitShare(frame, 282, 470, 782, 530), 0.05) << "its subtitle panel is up";
                                        // The chest, in view on arriving, lies clear of the panel.
                                        const std::vector<Point> chest = HotspotPixels(*CurrentPano(), kChestHotspot);
                                        EXPECT_FALSE(chest.empty()) << "the chest is in view";
                                        const auto covered = std::count_if(chest.begin(), chest.end(), [](const Point& at) {
                                            return at.x >= kSubtitlePanelLeft && at.y >= kSubtitlePanelTop;
                                        });
                                        EXPECT_EQ(covered, 0) << "points of the chest under the subtitle panel";
                                        // So is the guard, who the greeting says is watching.
                                        const std::vector<Point> guard = HotspotPixels(*CurrentPano(), kTalkHotspot);
                                        EXPECT_FALSE(guard.empty()) << "TALK is in view";
                                        EXPECT_EQ(std::count_if(guard.begin(), guard.end(), [](const Point& at) {
                                                      return at.x >= kSubtitlePanelLeft && at.y >= kSubtitlePanelTop;
                                                  }),
                                                  0)
                                            << "points of TALK under the subtitle panel";
                                    }));

        // The first visit put the far end on the map: its button blinks, and a click on it while
        // its highlight shows opens the map, where the far end has its pin.
        script.Add("map_blinking", ClickWhileBlinking(script, "map", "map_hi", [] { return GameTop() == "map"; }),
                   10);
        script.Add("map_back", script.ClickThen([] { return GameControl("map", "exit"); },
                                                [] { return StandingAt("scene_09", "n2"); }));

        // The guard: the first menu holds three topics and "Quit...", one line more than the list
        // shows; its scroll bar brings "Quit..." into reach and back. Then two topics, and "Quit...".
        // Every frame from the click to the list's arrival is watched, and again from each topic's
        // choice to the next list.
        script.Add("talk_aim", script.AimAt(kTalkHotspot));
        script.Add("talk", script.ClickThen(
                               [&script]() -> std::optional<Point> {
                                   const PanoNode* const node = CurrentPano();
                                   const std::optional<Point> at = node != nullptr ? HotspotCentre(*node, kTalkHotspot)
                                                                                   : std::nullopt;
                                   if (at) {
                                       script.Watch(WatchChoiceListArrival(script, "talk", 4, false));
                                   }
                                   return at;
                               },
                               [] { return InDialogue() && ChoicesShown(4); }),
                   10);
        // The choice list and the subtitle panel slide up beside the bar's buttons, never under them.
        script.Add("panels_beside_the_bar", [] {
            const GuiScreen* const bar = TheGame()->GameScreens()->Find("adventure");
            const i32 buttonsRight = bar->ControlById(bar->Handler().IdOf("encyclopedia"))->Right();
            EXPECT_GE(ChoiceList()->Left(), buttonsRight);
            EXPECT_GE(bar->ControlById(bar->Handler().IdOf("subtitle_bg"))->Left(), buttonsRight);
            return true;
        });
        script.Add("talk_scroll_down", ScrollChoices(script, true, [] { return FirstChoiceShown() == 1; }), 5);
        script.Add("talk_quit_in_reach", HoverRow(script, kADialogueVisibleLines - 1, [&script] {
            EXPECT_GT(LitShare(script.ReadFrame(), kScrollBarLeft, kChoiceListTop + 2, kScrollBarRight,
                               kChoiceListTop + 20), 0.3)
                << "the scroll bar's arrows are drawn";
            const GuiADialogue* const list = ChoiceList();
            return list != nullptr && list->FirstLine() + list->HoveredLine() == kFirstMenuQuitLine;
        }));
        script.Add("talk_scroll_up", ScrollChoices(script, false, [] { return FirstChoiceShown() == 0; }), 5);
        script.Add("topic_gate_watched", [&script] {
            script.Watch(WatchChoiceListArrival(script, "topic_gate", 3, true));
            return true;
        }, 1);
        script.Add("topic_gate", ChooseRow(script, 4, 0, [] { return TheGame()->GetVariable("topic_gate") == 2; }), 1);
        // The answer's second line follows the first at once: the panel stays up and only its text
        // changes; every frame with a line shown has the panel where it was or higher on its way up.
        script.Add("topic_gate_lines", [first = std::string(), lastTop = kHeight, downFrames = 0]() mutable {
            const GuiScreen* const bar = TheGame()->GameScreens()->Find("adventure");
            const GuiControl* const panel = bar->ControlById(bar->Handler().IdOf("subtitle_bg"));
            const auto* const line =
                dynamic_cast<const GuiStaticText*>(bar->ControlById(bar->Handler().IdOf("subtitle")));
            const std::string text = line != nullptr && line->Text() != nullptr ? line->Text() : "";
            if (panel == nullptr || !panel->IsVisible() || text.empty()) {
                if (!first.empty()) {
                    ADD_FAILURE() << "the answer ended on its first line seen: \"" << first << "\"";
                    return true;
                }
                return false;
            }
            downFrames += panel->Top() > lastTop ? 1 : 0;
            lastTop = panel->Top();
            if (first.empty()) {
                first = text;
            }
            if (text == first) {
                return false;
            }
            EXPECT_EQ(downFrames, 0) << "frames with the panel lower than the frame before, between the lines";
            return true;
        }, 1);
        // The answer about the gate shows its subtitle, the hint to the six-digit code, once the
        // list has slid away. The line lasts as long as its sound: its text is caught wherever the
        // panel is on its way up.
        script.Add("topic_gate_subtitle", [&script] {
            const GuiScreen* const bar = TheGame()->GameScreens()->Find("adventure");
            const GuiControl* const panel = bar->ControlById(bar->Handler().IdOf("subtitle_bg"));
            const GuiADialogue* const list = ChoiceList();
            if (panel == nullptr || !panel->IsVisible() || list == nullptr || list->IsVisible()) {
                return false;
            }
            const i32 top = std::clamp(panel->Top(), kSubtitlePanelTop, kHeight - 30);
            return WhiteShare(script.ReadFrame(), 282, top + 4, 782, top + 30) > 0.02;
        });
        script.Add("topic_gate_over", [] { return ChoicesShown(3); }, 10);
        script.Add("topic_bell_watched", [&script] {
            script.Watch(WatchChoiceListArrival(script, "topic_bell", 2, true));
            return true;
        }, 1);
        script.Add("topic_bell", ChooseRow(script, 3, 0, [] { return TheGame()->GetVariable("topic_bell") == 2; }), 25);
        script.Add("topic_bell_over", [] { return ChoicesShown(2); }, 10);
        script.Add("quit_talk", ChooseRow(script, 2, 1, [] { return StandingAt("scene_09", "n2"); }), 10);

        // Back at the far end, the guard calls: answered with green, the call's video plays.
        script.Add("ringing", [] {
            EXPECT_EQ(TheGame()->GetVariable("phone_number"), 1);
            return CurrentPhoneState() == PhoneState::Ringing;
        });
        script.Add("answer", script.ClickThen([] { return BarControl("phone_b1"); },
                                              [] { return CurrentPhoneState() == PhoneState::CallVideo; }),
                   20);
        script.Add("call_over", [] { return CurrentPhoneState() == PhoneState::SmsWaiting; }, 10);
        script.Add("call_note", [] {
            EXPECT_TRUE(HasNote("guard_call")) << "the call's video finds its note";
            return true;
        });
        // With the message the phone goes into the drawer, which opens on it and closes again.
        script.Add("phone_in_drawer", [] { return Holds("phone") && DrawerShown(); }, 10);
        script.Add("drawer_closed_again", [] { return !DrawerShown(); }, 10);
    }

    // Walks to the courtyard and back to the far end, then watches the view while a message sent
    // again would come: the phone stays away.
    static void AddLeaveAndComeBack(Playthrough& script, const std::string& name, const PhoneState state)
    {
        script.AimAndClick(name + "_to_courtyard", kFarEndBackHotspot, [] { return StandingAt("scene_01", "n1"); }, 1);
        script.AimAndClick(name + "_back", kCourtyardWalkHotspot, [] { return StandingAt("scene_09", "n2"); }, 1);
        script.Add(name + "_phone_away",
                   FrameShowsWithin(script, kMessageArrivalFrames, PhonePanelDrawn, [state](const Bitmap& frame) {
                       EXPECT_FALSE(PhonePanelDrawn(frame)) << "the phone stays away";
                       EXPECT_FALSE(BarControlShown("phone_b1"));
                       EXPECT_EQ(CurrentPhoneState(), state);
                   }));
    }

    // Reads the waiting message to its end.
    static void AddReadMessage(Playthrough& script, const std::string& name)
    {
        // The waiting message's screen is writing on the phone, not a button of its own: only the
        // green button below it reads.
        script.Add(name + "_waiting", [&script] {
            EXPECT_EQ(CurrentPhoneState(), PhoneState::SmsWaiting);
            EXPECT_GT(InkColumnRuns(script.ReadFrame(), kMessageLeft, kMessageTop, kMessageRight, kMessageTop + 24, 2), 5)
                << "the screen's first line names the message";
            return true;
        });
        script.Add(name + "_open", script.ClickThen([] { return BarControl("phone_b1"); },
                                                    [] { return CurrentPhoneState() == PhoneState::ReadingSms; }),
                   10);
        // The message's ink, to tell its pages apart.
        const auto pageInk = [&script] {
            std::vector<bool> ink;
            const Bitmap& frame = script.ReadFrame();
            for (i32 y = kMessageTop; y < kCodeBottom; ++y) {
                for (i32 x = kMessageLeft; x < kMessageRight; ++x) {
                    ink.push_back(PixelNear(frame, x, y, {250, 250, 250}, 30));
                }
            }
            return ink;
        };
        const auto firstPage = std::make_shared<std::vector<bool>>();
        const auto codeShown = [&script, pageInk, firstPage] {
            EXPECT_EQ(InkColumnRuns(script.ReadFrame(), kMessageLeft, kCodeTop, kMessageRight, kCodeBottom, 4), 6)
                << "the message shows the six digits of the gate code, each large enough to read";
            *firstPage = pageInk();
            return true;
        };
        script.Add(name + "_code", codeShown);
        // PAGE turns to the message's second page and back to the first.
        script.Add(name + "_second_page", script.ClickThen([] { return BarControl("phone_center"); },
                                                           [] { return g_phone != nullptr && g_phone->Page() == 1; }),
                   10);
        script.Add(name + "_second_page_text", [&script, pageInk, firstPage] {
            const std::vector<bool> secondPage = pageInk();
            EXPECT_EQ(secondPage.size(), firstPage->size());
            i32 changed = 0;
            for (std::size_t index = 0; index < std::min(secondPage.size(), firstPage->size()); ++index) {
                changed += secondPage[index] != (*firstPage)[index] ? 1 : 0;
            }
            EXPECT_GT(changed, 200) << "the second page shows other words than the first";
            EXPECT_GE(InkColumnRuns(script.ReadFrame(), kMessageLeft, kMessageTop, kMessageRight, kMessageTop + 24, 2), 4)
                << "the second page's words are large enough to read";
            return true;
        });
        script.Add(name + "_first_page_again",
                   script.ClickThen([] { return BarControl("phone_center"); },
                                    [] { return g_phone != nullptr && g_phone->Page() == 0; }),
                   10);
        script.Add(name + "_code_again", codeShown);
        // Green reads on: the second page, then the message closes.
        // Green reads on to the second page, where red, as the page says, puts the phone away.
        script.Add(name + "_read_on", script.ClickThen([] { return BarControl("phone_b1"); },
                                                       [] { return g_phone != nullptr && g_phone->Page() == 1; }),
                   10);
        script.Add(name + "_done", script.ClickThen([] { return BarControl("phone_b2"); }, [] {
            return CurrentPhoneState() == PhoneState::Idle && !BarControlShown("phone_b1");
        }),
                   10);
        script.Add(name + "_put_away", [&script] {
            EXPECT_FALSE(PhonePanelDrawn(script.ReadFrame())) << "nothing of the phone is left over the view";
            EXPECT_EQ(TheGame()->GetVariable("gate_code_read"), 1);
            return true;
        });
        script.Add(name + "_note", [] {
            EXPECT_TRUE(HasNote("gate_code")) << "the message finds its note";
            return true;
        });
        // The new note makes the notebook's button blink: a click on it while its highlight shows
        // opens the notebook at once.
        script.Add(name + "_notebook_blinking",
                   ClickWhileBlinking(script, "note", "note_hi", [] { return GameTop() == "notebook"; }), 10);
        script.Add(name + "_notebook_closed", script.ClickThen([] { return GameControl("notebook", "exit"); },
                                                               [] { return StandingAt("scene_09", "n2"); }));
    }
};

TEST_F(EndToEndStoryGlTest, TheIntroNarrationDialoguePhoneAndNotebookArePlayedSavedAndLoaded)
{
    Playthrough story("story");
    AddStartUp(story);
    AddStory(story);
    AddSaveIntoSlotOne(story);
    // Out to the main menu and a new game: it starts without the last game's phone, whose message
    // waited, so that no panel is up and no + can show the code.
    story.Add("main_menu", story.ClickThen([] { return MenuControl("exit"); },
                                           [] { return MenuActive() && MenuTop() == "main_menu"; }),
              kFadeFrames);
    AddNewGame(story);
    story.Add("new_game_without_the_phone", [&story] {
        EXPECT_EQ(CurrentPhoneState(), PhoneState::Idle);
        EXPECT_EQ(g_phone->CurrentSms(), nullptr) << "the last game's message is gone";
        EXPECT_FALSE(BarControlShown("phone_b1")) << "the panel is off";
        EXPECT_FALSE(PhonePanelDrawn(story.ReadFrame()));
        EXPECT_EQ(TheGame()->GetVariable("phone_number"), 0) << "the guard has not been met";
        EXPECT_FALSE(Holds("phone"));
        return true;
    });
    story.Add("quit", [&story] {
        story.Abort();
        return false;
    });
    ASSERT_EQ(RunProgram(story), 0);
    ASSERT_EQ(story.CurrentStepName(), "quit") << "the script was played to its end";

    // The program again: a new game, then the slot loaded from the game menu comes back with the
    // message waiting and the notes found. Red puts it away, and it stays away at the far end,
    // until the phone in the drawer takes it out; read, it stays away too.
    Playthrough loaded("story_loaded");
    AddStartUp(loaded);
    AddNewGame(loaded);
    AddGameMenu(loaded, "game_menu");
    AddLoadScreen(loaded);
    AddLoadSlotOne(loaded, "load_slot");
    loaded.Add("restored", [&loaded] {
        EXPECT_EQ(CurrentPhoneState(), PhoneState::SmsWaiting) << "the waiting message is back";
        return CurrentPhoneState() == PhoneState::SmsWaiting && PhonePanelDrawn(loaded.ReadFrame());
    }, 10);
    loaded.Add("restored_notes", [] {
        EXPECT_TRUE(HasNote("arrival"));
        EXPECT_TRUE(HasNote("guard_call"));
        EXPECT_FALSE(HasNote("gate_code"));
        EXPECT_EQ(TheGame()->GetVariable("topic_gate"), 2);
        EXPECT_TRUE(Holds("phone"));
        return true;
    });
    loaded.Add("message_later", loaded.ClickThen([] { return BarControl("phone_b2"); },
                                                 [] { return !BarControlShown("phone_b1"); }),
               10);
    AddLeaveAndComeBack(loaded, "later", PhoneState::SmsWaiting);
    loaded.Add("drawer_open", loaded.ClickThen([] { return BarControl("inventory"); }, DrawerShown), 60);
    loaded.Add("phone_taken_out", loaded.ClickThen([] { return SlotOf("phone"); }, [] {
        return BarControlShown("phone_b1") && CurrentPhoneState() == PhoneState::SmsWaiting;
    }),
               10);
    loaded.Add("drawer_closed", loaded.ClickThen([] { return BarControl("inventory"); }, [] { return !DrawerShown(); }),
               60);
    AddReadMessage(loaded, "message");
    AddLeaveAndComeBack(loaded, "read", PhoneState::Idle);
    loaded.Add("quit", [&loaded] {
        loaded.Abort();
        return false;
    });
    ASSERT_EQ(RunProgram(loaded), 0);
    EXPECT_EQ(loaded.CurrentStepName(), "quit") << "the script was played to its end";
}

}  // namespace
