// Screens whose files cannot be read, played through the real program: the options file damaged,
// the notebook's missing and the save screen's cut inside a tag. A click on each names its file in
// a message box, and the player stays where they were and plays on: a new game from the main menu,
// the game menu from the bar, and back to the game from it. Every step leaves a picture under
// artifacts/e2e/.

#include "compat/win32/Win32Report.h"
#include "tests/app/EndToEndScript.h"
#include "tests/app/SystemPackage.h"

namespace {

using namespace e2e;

class EndToEndUnreadableScreensGlTest : public EndToEndGlTest {
protected:
    EndToEndUnreadableScreensGlTest()
        : previousPresenter(Win32SetModalBoxPresenter([this](const Win32ModalBox& box) { boxes.push_back(box); }))
    {
    }
    ~EndToEndUnreadableScreensGlTest() override { Win32SetModalBoxPresenter(previousPresenter); }

    // The box of that number came, naming the screen file, while the player stayed on the screen
    // they were on.
    std::function<bool()> RefusedWith(const std::size_t count, const char* file, std::function<bool()> stayed)
    {
        return [this, count, file, stayed = std::move(stayed)] {
            return boxes.size() == count && boxes.back().text.find(file) != std::string::npos && stayed();
        };
    }

    TempFolder scratch;
    std::vector<Win32ModalBox> boxes;
    Win32ModalBoxPresenter previousPresenter;
};

TEST_F(EndToEndUnreadableScreensGlTest, AScreenThatCannotBeReadIsNamedAndThePlayerStaysWhereTheyWere)
{
    ASSERT_NO_FATAL_FAILURE(RepackSystem(folder.Path(), scratch.Path(),
                                         {{"screens/options.xml", "\x01\x02 options"},
                                          {"screens/notebook.xml", nullptr},
                                          {"screens/save.xml", "<screen background=\"images\\menu_bg.kim\"><aslot id="}}));
    Playthrough play("unreadable_screens");
    AddStartUp(play);
    play.Add("options_refused", play.ClickThen([] { return MenuControl("options"); }, RefusedWith(1, "options.xml", [] {
        return MenuActive() && MenuTop() == "main_menu";
    })));
    play.Add("main_menu_stays", [&play] {
        ExpectMenuPicture(play.ReadFrame());
        return true;
    });
    AddNewGame(play);
    play.Add("notebook_refused",
             play.ClickThen([] { return BarControl("note"); }, RefusedWith(2, "notebook.xml", AdventureShown)));
    play.Add("bar_stays", [&play] {
        ExpectAdventurePicture(play.ReadFrame());
        return true;
    });
    AddGameMenu(play, "game_menu");
    play.Add("save_refused",
             play.ClickThen([] { return MenuControl("save"); }, RefusedWith(3, "save.xml", GameMenuShown)), 10);
    play.Add("back_to_the_game", play.ClickThen([] { return MenuControl("back"); }, [] {
        return AdventureShown() && StandingAt("scene_01", "n1");
    }), kFadeFrames);
    QuitAndRun(play);
    ASSERT_EQ(boxes.size(), 3u);
    const fs::path screens = folder.Path() / "Data" / "System" / "screens";
    for (std::size_t index = 0; index < boxes.size(); ++index) {
        const char* const file = std::array {"options.xml", "notebook.xml", "save.xml"}[index];
        EXPECT_EQ(boxes[index].title, "ERROR");
        EXPECT_EQ(boxes[index].text, "The screen cannot be opened: " + (screens / file).string() + " cannot be read.");
    }
}

}  // namespace
