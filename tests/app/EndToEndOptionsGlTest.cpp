// The options, the town map and the encyclopedia played through the real program: the music volume
// and the subtitles changed and applied, then found in the settings file after quitting; two
// journeys on the map; the encyclopedia asked for from the main menu, with the desktop's opener
// replaced, and left unasked from the interface bar. Every step
// leaves a picture under artifacts/e2e/.

#include "audio/SoundManager.h"
#include "gui/GuiAScroll.h"
#include "screens/MapHandler.h"
#include "screens/OptionsHandler.h"
#include "tests/app/EndToEndScript.h"
#include "tests/support/RecordingOpener.h"

namespace {

using namespace e2e;

// Null until the game exists. The steps that use the result directly run once the options screen
// is open, so they don't test it again.
GuiScreen* MenuScreen(const char* name)
{
    return TheGame() != nullptr ? TheGame()->MenuScreens()->Find(name) : nullptr;
}

// Gives no point unless the map is the top game screen, so a pin's place is never looked up on
// another screen.
std::optional<Point> MapControl(const char* name)
{
    return GameTop() == "map" ? ControlCentre(GameScreen("map"), name) : std::nullopt;
}

bool PinShown(const i32 pin)
{
    // Pins count from 1 while their control ids run on from kFirstPin, so pin 2 is kFirstPin + 1.
    const GuiControl* const control = GameScreen("map")->ControlById(MapHandler::kFirstPin + pin - 1);
    return control != nullptr && control->IsVisible();
}

// The point a quarter along the music slider.
std::optional<Point> MusicQuarter()
{
    // MenuTop() is tested first because MenuScreen() can return null, which must not be
    // dereferenced.
    const GuiControl* const slider
        = MenuTop() == "options" ? MenuScreen("options")->ControlById(OptionsHandler::kMusic) : nullptr;
    if (slider == nullptr) {
        return std::nullopt;
    }
    // Whole-number division: a slider from 200 to 400 gives x = 200 + 200 / 4 = 250. The point
    // lies 10 below the slider's top edge.
    return Point {slider->Left() + (slider->Right() - slider->Left()) / 4, slider->Top() + 10};
}

class EndToEndOptionsGlTest : public EndToEndGlTest {
protected:
    // Returns void because the ASSERT_ macros need it. A failed one leaves only this function, so
    // the caller has to check for it.
    void InstallEncyclopedia() const
    {
        const fs::path built = fs::path(CALDREVIN_BINARY_DIR) / "Encyclopedia";
        ASSERT_TRUE(fs::is_regular_file(built / "index.html")) << "build the sample_data target";
        fs::copy(built, folder.Path() / "Encyclopedia", fs::copy_options::recursive);
    }

    std::string SettingsFile() const { return user.WindowsPath() + "\\config\\Caldrevin.ini"; }
};

TEST_F(EndToEndOptionsGlTest, OptionsAreAppliedAndKeptTheMapTravelsAndTheEncyclopediaOpens)
{
    // Ends the test here if the pages were not built, before any step is added.
    ASSERT_NO_FATAL_FAILURE(InstallEncyclopedia());
    // Declared before the playthrough, so it is destroyed after it: the steps hold a reference to
    // it.
    const RecordingOpener opener;
    Playthrough play("options");
    // Filled in by the steps while the program runs and compared again after it has quit. The
    // steps capture both by reference, so they see the chosen values, not these initial ones.
    i32 chosenMusic = -1;
    u8 chosenSubtitles = 0;
    AddStartUp(play);
    play.Add("open_options", play.ClickThen([] { return MenuControl("options"); }, [] { return MenuTop() == "options"; }));
    play.Add("music_volume", play.ClickThen(MusicQuarter, [&chosenMusic] {
        // The value is read back from the slider, not worked out from the click. It must still
        // differ from the sound manager's volume, which is expected to follow only after "apply".
        chosenMusic = MenuScreen("options")->SendMessage(OptionsHandler::kMusic, kAScrollGetValue, 0, 0);
        EXPECT_NE(chosenMusic, g_soundManager->GetCategoryVolume(kSoundMusic)) << "the slider moved";
        return true;
    }));
    play.Add("subtitles", play.ClickThen(
                              [&chosenSubtitles] {
                                  // Picks the opposite of the current setting, so the click makes
                                  // a real change whatever the start value: with subtitles at 1,
                                  // the choice is 0 and "subtitle_dw" is clicked.
                                  chosenSubtitles = g_settings->subtitle != 0 ? 0 : 1;
                                  return MenuControl(chosenSubtitles != 0 ? "subtitle_up" : "subtitle_dw");
                              },
                              [&chosenSubtitles] {
                                  // Asks the screen's handler for its pending choice; g_settings
                                  // is compared only once "apply" has been clicked.
                                  return dynamic_cast<OptionsHandler&>(MenuScreen("options")->Handler()).Subtitles()
                                      == (chosenSubtitles != 0);
                              }));
    play.Add("apply", play.ClickThen([] { return MenuControl("apply"); }, [&] {
        // The checks below wait for the main menu, so they don't fail on frames where the options
        // are still closing.
        if (MenuTop() != "main_menu") {
            return false;
        }
        EXPECT_EQ(g_soundManager->GetCategoryVolume(kSoundMusic), chosenMusic) << "the music volume is applied";
        EXPECT_EQ(g_settings->subtitle, chosenSubtitles) << "the subtitles are applied";
        return true;
    }));
    play.Add("open_encyclopedia",
             play.ClickThen([] { return MenuControl("encyclopedia"); }, [] { return MenuTop() == "encyclopedia"; }));
    const std::string startPage = (folder.Path() / "Encyclopedia" / "index.html").string();
    play.Add("encyclopedia_yes", play.ClickThen([] { return MenuControl("yes"); }, [&opener, &startPage] {
        // Polled once a frame, so the arguments are waited for only when the opener has already
        // run.
        if (!opener.HasRun()) {
            return false;
        }
        // The first string is the number of arguments, the second the argument itself.
        EXPECT_EQ(opener.WaitForArguments(), (std::vector<std::string> {"1", startPage}))
            << "the start page beside the executable is the opener's only argument";
        EXPECT_EQ(MenuTop(), "encyclopedia") << "the screen waits while the browser starts";
        return true;
    }));
    // Nothing is clicked here: the screen has to give way to the main menu by itself.
    play.Add("encyclopedia_closes", [] { return MenuTop() == "main_menu"; });
    AddNewGame(play);
    play.Add("open_map", play.ClickThen([] { return BarControl("map"); }, [] {
        if (GameTop() != "map") {
            return false;
        }
        EXPECT_TRUE(PinShown(1)) << "the courtyard is known";
        EXPECT_TRUE(PinShown(2)) << "the gatehouse is known";
        EXPECT_FALSE(PinShown(3)) << "the far end of the courtyard has not been visited";
        return true;
    }));
    play.Add("travel_to_gatehouse", play.ClickThen([] { return MapControl("pin-2"); },
                                                   [] { return StandingAt("scene_02", "n3"); }),
             kFadeFrames);
    play.Add("open_map_again", play.ClickThen([] { return BarControl("map"); }, [] { return GameTop() == "map"; }));
    play.Add("travel_to_courtyard", play.ClickThen([] { return MapControl("pin-1"); },
                                                   [] { return StandingAt("scene_01", "n1"); }),
             kFadeFrames);
    play.Add("bar_encyclopedia",
             play.ClickThen([] { return BarControl("encyclopedia"); }, [] { return GameTop() == "encyclopedia"; }));
    // Leaves by "exit" instead of "yes", and the adventure has to be showing again.
    play.Add("bar_encyclopedia_exit",
             play.ClickThen([] { return ControlCentre(GameScreen("encyclopedia"), "exit"); },
                            [] { return AdventureShown(); }));
    // The settings file is read only below this call, once the program has quit and written it.
    QuitAndRun(play);

    i32 writtenMusic = -1;
    // 2 is neither of the values a choice can take, so a read that leaves it untouched cannot pass
    // for a match.
    u8 writtenSubtitles = 2;
    EXPECT_TRUE(ReadIniInt("SOUND", "Music", writtenMusic, SettingsFile().c_str()));
    EXPECT_TRUE(ReadIniBool("GAME", "Subtitle", writtenSubtitles, SettingsFile().c_str()));
    EXPECT_EQ(writtenMusic, chosenMusic) << "the music volume is written back";
    EXPECT_EQ(writtenSubtitles, chosenSubtitles) << "the subtitles are written back";
}

}  // namespace
