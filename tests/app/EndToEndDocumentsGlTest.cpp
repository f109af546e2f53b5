// The reading screens and the extras played through the real program: both documents of the
// courtyard read (the letter turned to its second page by a button clear of the bar's, the sign's
// writing translated under the mouse), the notebook opened on the letter's note, and a bonus movie
// of the main menu's extras played and left with Esc. Every step leaves a picture under
// artifacts/e2e/.

#include "game/Notebook.h"
#include "gui/GuiATrans.h"
#include "gui/GuiListBox.h"
#include "gui/GuiTextBox.h"
#include "screens/ExtraHandler.h"
#include "screens/LocalDocHandler.h"
#include "screens/NotebookHandler.h"
#include "tests/app/EndToEndScript.h"

#include <algorithm>

namespace {

using namespace e2e;

// The middle of the sign's translated writing.
constexpr Point kSignWriting {400, 250};

template <class Handler>
Handler* HandlerOf(GuiManager* manager, const char* name)
{
    GuiScreen* const screen = manager != nullptr ? manager->Find(name) : nullptr;
    return screen != nullptr ? dynamic_cast<Handler*>(&screen->Handler()) : nullptr;
}

LocalDocHandler* Document()
{
    return HandlerOf<LocalDocHandler>(TheGame()->GameScreens(), "local_doc");
}

ExtraHandler* Extras()
{
    return HandlerOf<ExtraHandler>(TheGame()->MenuScreens(), "extra");
}

// The pixels between two controls' rectangles, across or down whichever way they lie apart; 0 or
// less where they touch or overlap.
i32 GapBetween(const GuiControl& a, const GuiControl& b)
{
    const i32 across = std::max(b.Left() - a.Right(), a.Left() - b.Right());
    const i32 down = std::max(b.Top() - a.Bottom(), a.Top() - b.Bottom());
    return std::max(across, down);
}

// The letter's page-turn button of that name lies well clear of each of the bar's buttons.
void ExpectClearOfTheBar(const char* button)
{
    const GuiScreen* const letter = GameScreen("local_doc");
    const GuiScreen* const bar = GameScreen("adventure");
    const GuiControl* const turn = letter->ControlById(letter->Handler().IdOf(button));
    ASSERT_NE(turn, nullptr) << button;
    EXPECT_TRUE(turn->IsVisible()) << button;
    for (const char* const name : {"menu", "inventory", "map", "note", "encyclopedia"}) {
        const GuiControl* const barButton = bar->ControlById(bar->Handler().IdOf(name));
        ASSERT_NE(barButton, nullptr) << name;
        EXPECT_GE(GapBetween(*turn, *barButton), 16) << button << " lies clear of the bar's " << name;
    }
}

bool NoteFound(const char* id)
{
    if (g_notebook == nullptr) {
        return false;
    }
    for (const NoteEntry& entry : g_notebook->Found()) {
        if (std::string(g_notebook->Notes()[entry.noteIndex].id) == id) {
            return true;
        }
    }
    return false;
}

TEST_F(EndToEndGlTest, TheDocumentsTheNotebookAndAnExtraAreReadAndPlayed)
{
    Playthrough play("documents");
    AddStartUp(play);
    AddNewGame(play);
    play.AimAndClick("walk_to_n2", 1, [] { return StandingAt("scene_09", "n2"); }, kFadeFrames);

    // The letter: its first page, then the second; the buttons that turn them lie on the page, clear
    // of the bar's buttons below it.
    play.AimAndClick("open_letter", 3, [] { return GameTop() == "local_doc" && Document()->CurrentPage() == 1; });
    play.Add("letter_next_clear_of_the_bar", [] {
        ExpectClearOfTheBar("page_2");
        return true;
    });
    play.Add("letter_page_2", play.ClickThen([] { return GameControl("local_doc", "page_2"); }, [&play] {
        if (Document()->CurrentPage() != 2) {
            return false;
        }
        const Bitmap& frame = play.ReadFrame();
        EXPECT_TRUE(PixelNear(frame, 110, 300, {214, 200, 166}, 40)) << "the second page lies over the view";
        EXPECT_TRUE(NoteFound("letter")) << "the letter adds its note";
        return true;
    }));
    play.Add("letter_prev_clear_of_the_bar", [] {
        ExpectClearOfTheBar("page_1");
        return true;
    });
    play.Add("close_letter", play.ClickThen([] { return GameControl("local_doc", "exit"); },
                                            [] { return StandingAt("scene_09", "n2"); }));

    // The sign: the translation shows under the mouse.
    play.AimAndClick("open_sign", 4, [] { return GameTop() == "local_doc"; });
    play.Add("translate_sign", [&play, moved = false]() mutable {
        if (!moved) {
            play.MoveTo(kSignWriting);
            moved = true;
            return false;
        }
        const auto* overlay = dynamic_cast<const GuiATrans*>(
            GameScreen("local_doc")->ControlById(Document()->IdOf("translator_1")));
        EXPECT_NE(overlay, nullptr);
        EXPECT_STREQ(Document()->OverlayLanguage(), TheGame() != nullptr ? g_settings->language : "");
        return overlay != nullptr && overlay->CurrentRegion() == 1;
    });
    play.Add("close_sign", play.ClickThen([] { return GameControl("local_doc", "exit"); },
                                          [] { return StandingAt("scene_09", "n2"); }));

    // The notebook from the bar: day 1, the letter's note chosen in the list.
    play.Add("notebook", play.ClickThen([] { return BarControl("note"); }, [] { return GameTop() == "notebook"; }));
    play.Add("read_note", play.ClickThen(
                              []() -> std::optional<Point> {
                                  const GuiScreen* const screen = GameScreen("notebook");
                                  const auto* const list = dynamic_cast<const GuiListBox*>(
                                      screen != nullptr ? screen->ControlById(NotebookHandler::kNoteList) : nullptr);
                                  if (list == nullptr) {
                                      return std::nullopt;
                                  }
                                  // The intro's note comes first; the letter's is found after it.
                                  constexpr i32 kRowHeight = 26;
                                  for (i32 row = 0; row < list->RowCount(); ++row) {
                                      if (list->Row(row).text == "The steward's letter") {
                                          return Point {list->Left() + 60, list->Top() + 13 + row * kRowHeight};
                                      }
                                  }
                                  return std::nullopt;
                              },
                              [] {
                                  const auto* text = dynamic_cast<const GuiTextBox*>(
                                      GameScreen("notebook")->ControlById(NotebookHandler::kTextBox));
                                  return text != nullptr && text->RowCount() > 0;
                              }));
    play.Add("close_notebook", play.ClickThen([] { return GameControl("notebook", "exit"); },
                                              [] { return StandingAt("scene_09", "n2"); }));

    // Out to the main menu, into the extras.
    AddGameMenu(play, "game_menu");
    play.Add("main_menu", play.ClickThen([] { return MenuControl("exit"); },
                                         [] { return MenuActive() && MenuTop() == "main_menu"; }),
             kFadeFrames);
    play.Add("extras", play.ClickThen([] { return MenuControl("extras"); }, [] { return MenuTop() == "extra"; }),
             kFadeFrames);
    play.Add("play_teaser", play.ClickThen([] { return MenuControl("movie_2"); }, [] {
        return Extras()->Movie().IsOpen() && Extras()->Movie().HasStarted() && Extras()->Movie().GetTime() > 0.2f;
    }));
    play.Add("escape_teaser", [&play, pressed = false]() mutable {
        if (!pressed) {
            play.Schedule({window_test::Key(SDL_KEYDOWN, Playthrough::Window(), SDL_SCANCODE_ESCAPE)});
            play.Schedule({window_test::Key(SDL_KEYUP, Playthrough::Window(), SDL_SCANCODE_ESCAPE)});
            pressed = true;
            return false;
        }
        if (Extras()->Movie().IsOpen()) {
            return false;
        }
        const GuiControl* const button = MenuControl("movie_1") ? TheGame()->MenuScreens()->Find("extra")->ControlById(
                                                                      ExtraHandler::kMovie1)
                                                                : nullptr;
        return button != nullptr && button->IsVisible();
    });
    play.Add("leave_extras", play.ClickThen([] { return MenuControl("exit"); },
                                            [] { return MenuActive() && MenuTop() == "main_menu"; }),
             kFadeFrames);
    play.Add("quit", play.ClickThen([] { return MenuControl("quit"); }, [] { return false; }));

    EXPECT_EQ(RunProgram(play), 0);
    EXPECT_EQ(play.CurrentStepName(), "quit") << "the program ended by its quit button";
}

}  // namespace
