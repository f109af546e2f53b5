// The player's side of the sample adventure through the real program: clicks quicker than a frame,
// the bar's menu button after the game menu and with the pointer parked, absurd numbers in the
// settings file, a current game that cannot be read, and a save folder that cannot be written.
// Every step leaves a picture under artifacts/e2e/.

#include "audio/SoundManager.h"
#include "gui/GuiASlot.h"
#include "gui/GuiStaticText.h"
#include "platform/Settings.h"
#include "screens/MessageHandler.h"
#include "tests/app/EndToEndScript.h"
#include "tests/support/FileCallHook.h"

#include <cerrno>
#include <fstream>

namespace {

using namespace e2e;

constexpr i32 kParkedFrames = 350;  // 7 s of the script's clock

// A press and its release in one frame's batch, as remote desktops and taps send them.
void QuickClick(Playthrough& play, const Point& point, const bool moveFirst = true)
{
    const Point at = Playthrough::ToWindow(point);
    std::vector<SDL_Event> batch;
    if (moveFirst) {
        batch.push_back(window_test::Motion(Playthrough::Window(), at.x, at.y));
    }
    batch.push_back(window_test::Button(SDL_MOUSEBUTTONDOWN, Playthrough::Window(), SDL_BUTTON_LEFT, at.x, at.y));
    batch.push_back(window_test::Button(SDL_MOUSEBUTTONUP, Playthrough::Window(), SDL_BUTTON_LEFT, at.x, at.y));
    play.Schedule(std::move(batch));
    play.Schedule({});
}

Playthrough::Tick QuickClickThen(Playthrough& play, std::function<std::optional<Point>()> where,
                                 std::function<bool()> done)
{
    return [&play, where = std::move(where), done = std::move(done), clicked = false]() mutable {
        if (!clicked) {
            const std::optional<Point> point = where();
            if (!point) {
                return false;
            }
            QuickClick(play, *point);
            clicked = true;
            return false;
        }
        return done();
    };
}


// Back from the game menu with its "back" button: the pointer is then over the scene.
void AddBackToGame(Playthrough& play, const std::string& name)
{
    play.Add(name, play.ClickThen([] { return GameMenuShown() ? MenuControl("back") : std::nullopt; },
                                  [] { return AdventureShown() && !MenuActive(); }),
             kFadeFrames);
}

// The mean of a rectangle's colour channels in a frame, from 0 to 255.
f64 MeanLevel(const Bitmap& frame, const i32 left, const i32 top, const i32 right, const i32 bottom)
{
    if (!frame.HasPixels()) {
        return 0.0;
    }
    f64 sum = 0.0;
    for (i32 y = top; y < bottom; ++y) {
        const u8* const row = frame.Pixels() + static_cast<std::ptrdiff_t>(y) * frame.Pitch();
        for (i32 x = left; x < right; ++x) {
            sum += row[x * 3] + row[x * 3 + 1] + row[x * 3 + 2];
        }
    }
    return sum / (3.0 * (right - left) * (bottom - top));
}

// The text of the message box on top of the menus.
std::string BoxText()
{
    const GuiScreen* const box = TheGame()->MenuScreens()->Current();
    const auto* const text =
        box != nullptr ? dynamic_cast<const GuiStaticText*>(box->ControlById(MessageHandler::kMessage)) : nullptr;
    return text != nullptr && text->Text() != nullptr ? text->Text() : "";
}

class EndToEndPlayerGlTest : public EndToEndGlTest {
protected:
    fs::path ConfigFolder() const { return user.Path() / "config"; }
    fs::path SaveFolder() const { return user.Path() / "data" / "Save"; }
};

// Quick clicks on the menus and on the bar; the bar's menu button right after coming back from the
// game menu with the pointer over the scene, its drawer button right after BACK, and the menu
// button again with the pointer parked on it for 7 s.
TEST_F(EndToEndPlayerGlTest, QuickClicksAndTheBarsMenuButtonAfterTheGameMenuAreNeverLost)
{
    Playthrough play("player_clicks");
    AddStartUp(play);
    play.Add("options_by_a_quick_click",
             QuickClickThen(play, [] { return MenuControl("options"); }, [] { return MenuTop() == "options"; }));
    play.Add("cancel_by_a_quick_click",
             QuickClickThen(play, [] { return MenuControl("cancel"); }, [] { return MenuTop() == "main_menu"; }));
    AddNewGame(play);
    play.Add("game_menu", play.ClickThen([] { return BarControl("menu"); }, GameMenuShown), kFadeFrames);
    AddBackToGame(play, "back_over_the_scene");
    play.Add("game_menu_at_once_after_coming_back",
             play.ClickThen([] { return BarControl("menu"); }, GameMenuShown), kFadeFrames);
    AddBackToGame(play, "back_again");
    // The bar answers at once too: I clicked while the view still lifts opens the drawer.
    play.Add("game_menu_for_the_drawer", play.ClickThen([] { return BarControl("menu"); }, GameMenuShown),
             kFadeFrames);
    play.Add("back_for_the_drawer", play.ClickThen([] { return GameMenuShown() ? MenuControl("back") : std::nullopt; },
                                                  [] { return AdventureShown() && !MenuActive(); }));
    const auto drawerButton = [] { return BarControl("inventory"); };
    play.Add("drawer_at_once_after_back", play.ClickThen(drawerButton, [frames = 0]() mutable {
        if (!DrawerShown()) {
            ++frames;
            return false;
        }
        EXPECT_LT(frames, kFadeFrames / 2) << "the drawer opens in the time its slide takes";
        return true;
    }), 10);
    play.Add("drawer_closed_again", play.ClickThen(drawerButton, [] { return !DrawerShown(); }), 30);
    play.Add("game_menu_by_a_quick_click",
             QuickClickThen(play, [] { return BarControl("menu"); }, GameMenuShown), kFadeFrames);
    AddBackToGame(play, "back_before_parking");
    for (const char* round : {"first", "second", "third"}) {
        play.Add(std::string("park_on_the_menu_button_") + round, [&play, frames = 0]() mutable {
            const std::optional<Point> button = BarControl("menu");
            if (!button || !AdventureShown()) {
                return false;
            }
            if (frames == 0) {
                play.MoveTo(*button);
            }
            if (++frames < kParkedFrames) {
                return false;
            }
            QuickClick(play, *button, false);
            return true;
        });
        play.Add(std::string("parked_click_opens_the_game_menu_") + round, GameMenuShown, kFadeFrames);
        play.Add(std::string("back_after_parked_click_") + round,
                 play.ClickThen([] { return GameMenuShown() ? MenuControl("back") : std::nullopt; },
                                [] { return AdventureShown() && !MenuActive(); }),
                 kFadeFrames);
    }
    QuitAndRun(play);
}

// WALK clicked with the pointer moved on in the same frame as the release; GATEHOUSE clicked right
// after the game menu's BACK; then, in the puzzle hall, the game menu and back, and one click on
// the COAT OF ARMS door opens it.
TEST_F(EndToEndPlayerGlTest, AClickFollowedByAMoveAndTheFirstClickAfterTheGameMenuAreNeverLost)
{
    Playthrough play("player_first_clicks");
    AddStartUp(play);
    AddNewGame(play);
    play.Add("walk_aim", play.AimAt(1));
    play.Add("walk_and_move_on", [&play, clicked = false]() mutable {
        if (!clicked) {
            const std::optional<Point> walk = HotspotCentre(*CurrentPano(), 1);
            if (!walk) {
                return false;
            }
            const Point at = Playthrough::ToWindow(*walk);
            const Point away = Playthrough::ToWindow({walk->x + 200, walk->y - 150});
            play.Press(*walk);
            play.Schedule({window_test::Button(SDL_MOUSEBUTTONUP, Playthrough::Window(), SDL_BUTTON_LEFT, at.x, at.y),
                           window_test::Motion(Playthrough::Window(), away.x, away.y)});
            play.Schedule({});
            clicked = true;
            return false;
        }
        return StandingAt("scene_09", "n2");
    }, kFadeFrames);
    play.AimAndClick("back_to_n1", 1, [] { return StandingAt("scene_01", "n1"); }, kFadeFrames);
    // GATEHOUSE clicked right after the game menu's BACK: the view darkens on from where its fade
    // back had come, without a bright frame between.
    play.Add("to_gatehouse_aim", play.AimAt(3));
    f64 viewLevel = 0.0;
    play.Add("courtyard_lit", [&play, &viewLevel] {
        viewLevel = MeanLevel(play.ReadFrame(), 0, 0, kWidth, kSceneBottom);
        return true;
    });
    play.Add("game_menu_at_the_courtyard", play.ClickThen([] { return BarControl("menu"); }, GameMenuShown),
             kFadeFrames);
    play.Add("back_at_the_courtyard",
             play.ClickThen([] { return GameMenuShown() ? MenuControl("back") : std::nullopt; },
                            [] { return AdventureShown() && !MenuActive(); }));
    play.Add("to_gatehouse_during_the_fade", [&play, &viewLevel, clicked = false, brightest = 0.0]() mutable {
        if (!clicked) {
            const PanoNode* const node = CurrentPano();
            const std::optional<Point> gatehouse = node != nullptr ? HotspotCentre(*node, 3) : std::nullopt;
            if (!gatehouse) {
                return false;
            }
            play.Click(*gatehouse);
            clicked = true;
            return false;
        }
        if (CurrentSceneKey() == "scene_01") {
            brightest = std::max(brightest, MeanLevel(play.ReadFrame(), 0, 0, kWidth, kSceneBottom));
            return false;
        }
        EXPECT_LT(brightest, viewLevel * 0.5) << "the courtyard stays dark from the click to the change of scene";
        return true;
    });
    play.Add("at_the_gatehouse", [] { return StandingAt("scene_02", "n3"); }, kFadeFrames);
    play.AimAndClick("to_puzzle_hall", 5, [] { return StandingAt("scene_05", "hall"); }, kFadeFrames);
    play.Add("game_menu_in_the_hall", play.ClickThen([] { return BarControl("menu"); }, GameMenuShown), kFadeFrames);
    play.Add("back_in_the_hall", play.ClickThen([] { return GameMenuShown() ? MenuControl("back") : std::nullopt; },
                                               [] { return AdventureShown() && !MenuActive(); }));
    play.Add("arms_door_at_the_first_click", play.ClickThen([] { return Point {139, 299}; },
                                                           [] { return StandingAt("scene_05", "arms"); }),
             kFadeFrames);
    QuitAndRun(play);
}

// Numbers no screen could set: the game starts, turns and opens its menu, and the settings it
// writes back are the ones it used.
TEST_F(EndToEndPlayerGlTest, AbsurdSettingsAreBroughtIntoRangeAndTheGamePlays)
{
    fs::create_directories(ConfigFolder());
    std::ofstream(ConfigFolder() / "Caldrevin.ini", std::ios::binary)
        << "[Display]\r\nFullScr=false\r\n[ENGINE]\r\nShadowDetail=-1\r\nAntiAliasing=1e30\r\n"
           "[GAME]\r\nTransSpeed=1e30\r\n[SOUND]\r\nMusic=99999999999999999999\r\nNoise=nan\r\nSpeech=-7\r\n";
    Playthrough play("player_settings");
    AddStartUp(play);
    play.Add("read_into_range", [] {
        EXPECT_FLOAT_EQ(g_settings->transSpeed, 0.0132f);
        EXPECT_EQ(g_settings->shadowDetail, 512);
        EXPECT_EQ(g_settings->display.multiSampleType, 0);
        EXPECT_EQ(g_soundManager->GetCategoryVolume(kSoundMusic), 64);
        EXPECT_EQ(g_soundManager->GetCategoryVolume(kSoundNoise), 0) << "no number reads as 0";
        EXPECT_EQ(g_soundManager->GetCategoryVolume(kSoundSpeech), 0);
        return true;
    });
    AddNewGame(play);
    play.Add("turn", [&play, frames = 0, yaw = 0.0f]() mutable {
        const PanoNode* const node = CurrentPano();
        if (node == nullptr) {
            return false;
        }
        if (frames == 0) {
            yaw = node->GetRotation()[1];
            play.Press({kCentreX, kCentreY});
            play.MoveTo({kCentreX + 100, kCentreY});
        }
        if (++frames < 20) {
            return false;
        }
        play.Release({kCentreX + 100, kCentreY});
        play.Schedule({});
        EXPECT_TRUE(std::isfinite(node->GetRotation()[1]));
        EXPECT_NE(node->GetRotation()[1], yaw) << "the view turned";
        return true;
    });
    play.Add("game_menu_after_the_turn", play.ClickThen([] { return BarControl("menu"); }, GameMenuShown),
             kFadeFrames);
    QuitAndRun(play);
    const std::string ini = (user.WindowsPath() + "\\config\\Caldrevin.ini");
    f32 speed = 0.0f;
    i32 music = 0;
    EXPECT_TRUE(ReadIniFloat("GAME", "TransSpeed", speed, ini.c_str()));
    EXPECT_TRUE(ReadIniInt("SOUND", "Music", music, ini.c_str()));
    EXPECT_FLOAT_EQ(speed, 0.0132f);
    EXPECT_EQ(music, 64);
}

// RESUME with a current game cut short: the notice of the load screen, the file kept aside as
// "ruma.sav.bad", and after OK a new game at the courtyard.
TEST_F(EndToEndPlayerGlTest, AnUnreadableCurrentGameIsKeptAsideAndTheNewGameFollowsANotice)
{
    fs::create_directories(SaveFolder());
    const std::string damaged("SAV1\x09\x00level_0", 13);
    std::ofstream(SaveFolder() / "ruma.sav", std::ios::binary) << damaged;
    Playthrough play("player_damaged_resume");
    AddStartUp(play);
    play.Add("resume", play.ClickThen([] { return MenuControl("resume"); }, [] {
        return MenuActive() && MenuTop() == "msg_ok";
    }),
             kFadeFrames);
    play.Add("notice_text", [this] {
        EXPECT_EQ(BoxText(), "The saved game cannot be read.");
        EXPECT_FALSE(fs::exists(SaveFolder() / "ruma.sav")) << "the damaged file is set aside before the notice";
        EXPECT_TRUE(fs::exists(SaveFolder() / "ruma.sav.bad"));
        return true;
    });
    play.Add("new_game_after_ok",
             play.ClickThen([] { return MenuTop() == "msg_ok" ? MenuControl("ok") : std::nullopt; },
                            [&play, skipped = false]() mutable {
                                if (TheGame()->IsIntroPending()) {
                                    if (!skipped) {
                                        play.PressKey(SDL_SCANCODE_ESCAPE);
                                        skipped = true;
                                    }
                                    return false;
                                }
                                return StandingAt("scene_01", "n1");
                            }),
             kFadeFrames);
    QuitAndRun(play);
    EXPECT_EQ(ReadFileBytes(SaveFolder() / "ruma.sav.bad"), damaged) << "the damaged file is kept as it was";
}

// SAVE into a slot whose file cannot be read (it shows empty): the game is saved there, the old file
// is kept aside as "ruma_03.sav.bad", and the notice names it; its OK closes the save screen.
TEST_F(EndToEndPlayerGlTest, ASaveOverASlotThatCannotBeReadKeepsItsFileAsideAndSaysSo)
{
    const fs::path slots = SaveFolder() / "level_00";
    fs::create_directories(slots);
    const std::string damaged("SAV1\x09\x00level_0", 13);
    std::ofstream(slots / "ruma_03.sav", std::ios::binary) << damaged;
    Playthrough play("player_unreadable_slot");
    AddStartUp(play);
    AddNewGame(play);
    play.Add("game_menu", play.ClickThen([] { return BarControl("menu"); }, GameMenuShown), kFadeFrames);
    play.Add("save_screen", play.ClickThen([] { return MenuControl("save"); }, [] { return MenuTop() == "save"; }),
             kFadeFrames);
    play.Add("save_into_the_unreadable_slot",
             play.ClickThen([] { return MenuTop() == "save" ? MenuControl("slot_3") : std::nullopt; },
                            [] { return MenuActive() && MenuTop() == "msg_ok"; }),
             kFadeFrames);
    play.Add("notice_names_the_kept_file", [slots, damaged] {
        EXPECT_EQ(BoxText(),
                  "The slot's old file could not be read. It is kept as ruma_03.sav.bad, and the game is saved there.");
        EXPECT_EQ(ReadFileBytes(slots / "ruma_03.sav.bad"), damaged) << "the old file is kept as it was";
        EXPECT_EQ(ReadFileBytes(slots / "ruma_03.sav").substr(0, 4), "SAV1");
        const GuiManager* const menus = TheGame()->MenuScreens();
        EXPECT_STREQ(menus->Stacked(menus->Depth() - 1)->Name(), "save") << "over the save screen";
        return true;
    });
    play.Add("game_menu_after_ok",
             play.ClickThen([] { return MenuTop() == "msg_ok" ? MenuControl("ok") : std::nullopt; }, GameMenuShown),
             kFadeFrames);
    play.Add("the_slot_shows_the_save", play.ClickThen([] { return MenuControl("save"); }, [] {
        const GuiScreen* const screen = TheGame()->MenuScreens()->Current();
        if (MenuTop() != "save" || screen == nullptr) {
            return false;
        }
        const auto* const slot = dynamic_cast<const GuiASlot*>(screen->ControlById(screen->Handler().IdOf("slot_3")));
        return slot != nullptr && !slot->IsEmpty();
    }),
             kFadeFrames);
    QuitAndRun(play);
}

// Leaving for the main menu while the save folder is read-only: the main menu comes with the
// notice over it, which says why; after OK there is no game to resume, and the program goes on.
TEST_F(EndToEndPlayerGlTest, AnAutosaveThatFailsOnLeavingIsToldOverTheMainMenu)
{
    FileCallHookScope readOnlySaveFolder;
    readOnlySaveFolder.Fail(FileCall::kCreate, EROFS, (SaveFolder() / "").string());
    Playthrough play("player_failed_autosave");
    AddStartUp(play);
    AddNewGame(play);
    play.Add("game_menu", play.ClickThen([] { return BarControl("menu"); }, GameMenuShown), kFadeFrames);
    play.Add("exit_to_the_main_menu",
             play.ClickThen([] { return GameMenuShown() ? MenuControl("exit") : std::nullopt; },
                            [] { return MenuActive() && MenuTop() == "msg_ok"; }),
             kFadeFrames);
    play.Add("notice_says_why", [] {
        EXPECT_EQ(BoxText(), "The game cannot be saved: the save folder is read-only.");
        const GuiManager* const menus = TheGame()->MenuScreens();
        EXPECT_EQ(menus->Depth(), 1) << "the game menu is gone";
        if (menus->Depth() == 1) {
            EXPECT_STREQ(menus->Stacked(0)->Name(), "main_menu");
        }
        EXPECT_EQ(TheGame()->ParkedScene(), nullptr);
        return true;
    });
    play.Add("main_menu_after_ok",
             play.ClickThen([] { return MenuTop() == "msg_ok" ? MenuControl("ok") : std::nullopt; },
                            [] { return MenuActive() && MenuTop() == "main_menu"; }),
             kFadeFrames);
    play.Add("nothing_to_resume", [this, &play] {
        ExpectMenuPicture(play.ReadFrame());
        EXPECT_FALSE(fs::exists(SaveFolder() / "ruma.sav"));
        EXPECT_TRUE(fs::is_empty(SaveFolder())) << "nothing is left in the save folder";
        return true;
    });
    QuitAndRun(play);
}

}  // namespace
