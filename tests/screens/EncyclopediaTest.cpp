/*
 * Checks the screen that offers to open the encyclopedia's start page in an external program. A
 * click on yes either hands the page's path to the opener and closes the screen after a delay, or
 * puts a message in the status text and leaves the screen up. The opener is replaced by a
 * recorder, so a test can read the arguments it was started with, and time is moved by Wait()
 * followed by a frame in which the screen reacts.
 */
#include "compat/win32/Win32Shell.h"
#include "gui/GuiButton.h"
#include "screens/EncyclopediaHandler.h"
#include "tests/screens/OwnScreensWorld.h"
#include "tests/support/RecordingOpener.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using screens_test::OwnScreensWorld;
using Handler = EncyclopediaHandler;

class EncyclopediaTest : public testing::Test, public OwnScreensWorld {
protected:
    void SetUp() override
    {
        LoadScreens("", "",
                    "<button id=\"yes\" pos=\"100,100\" size=\"60,30\"/><button id=\"exit\" pos=\"200,100\" size=\"60,30\"/>"
                    "<statictext id=\"status\" pos=\"100,200\" size=\"400,20\"/>");
        CopyBounded(settings.language, "en");
    }

    // Left out of SetUp() so that a test begins without the page and can check the message for a
    // missing installation.
    void InstallEncyclopedia() const { WriteFile("Encyclopedia/index.html", "<html>encyclopedia</html>"); }
    void Show()
    {
        // Cleared before opening, so that the lock calls found afterwards belong to this show and
        // not to an earlier one.
        game.ClearCalls();
        screens->Open("encyclopedia");
    }
    const GuiButton& Button(const i32 id) const { return dynamic_cast<const GuiButton&>(*Control("encyclopedia", id)); }
    std::string Status() const { return TextOf("encyclopedia", Handler::kStatus); }

    RecordingOpener opener;
};

TEST_F(EncyclopediaTest, YesOpensTheStartPageBesideTheExecutableAndClosesTwoSecondsLater)
{
    InstallEncyclopedia();
    Show();
    EXPECT_TRUE(game.WasCalled("LockScreen(true)"));
    ClickOwn("encyclopedia", Handler::kYes);
    // The recording starts with the number of arguments, followed by the arguments themselves: one
    // path gives two entries.
    const std::vector<std::string> arguments = opener.WaitForArguments();
    ASSERT_EQ(arguments.size(), 2u);
    EXPECT_EQ(arguments[0], "1") << "the path is the opener's only argument";
    EXPECT_EQ(arguments[1], (ProgramFolder() / "Encyclopedia/index.html").string());
    EXPECT_FALSE(Button(Handler::kYes).IsEnabled());
    EXPECT_FALSE(Button(Handler::kExit).IsVisible());
    EXPECT_EQ(Status(), "");
    // 1.9 seconds is just short of the two-second delay and 1.9 + 0.2 = 2.1 is just past it. The
    // frame after each wait is what lets the screen notice the time.
    Wait(1.9);
    OwnFrame();
    EXPECT_EQ(OwnTop(), "encyclopedia");
    EXPECT_FALSE(game.WasCalled("LockScreen(false)"));
    Wait(0.2);
    OwnFrame();
    EXPECT_EQ(OwnTop(), "none");
    EXPECT_TRUE(game.WasCalled("LockScreen(false)"));
}

TEST_F(EncyclopediaTest, ExitClosesAtOnceAndAShowStartsAfresh)
{
    InstallEncyclopedia();
    Show();
    ClickOwn("encyclopedia", Handler::kExit);
    EXPECT_EQ(OwnTop(), "none");
    EXPECT_TRUE(game.WasCalled("LockScreen(false)"));
    EXPECT_FALSE(opener.HasRun());
    Show();
    EXPECT_TRUE(Button(Handler::kYes).IsEnabled());
    EXPECT_TRUE(Button(Handler::kExit).IsVisible());
}

struct FailureCase {
    bool installed;
    // Null keeps the opener that is already set.
    const char* opener;
    const char* language;
    const char* status;
};

TEST_F(EncyclopediaTest, AMissingPageOrOpenerIsShownAndTheScreenWaitsForExit)
{
    // Row order matters: an installed page is not removed again, so the rows that need it missing
    // come first. The Hungarian literal is split after \xE9 because a hex escape takes in every
    // hex digit that follows and would swallow the "d".
    const FailureCase cases[] = {
        {false, nullptr, "en", "The encyclopedia is not installed."},
        {false, nullptr, "hu", "Az enciklop\xE9" "dia nincs telep\xEDtve."},
        {true, "caldrevin-no-such-opener", "en", "No program was found to open the encyclopedia."},
    };
    for (const FailureCase& failure : cases) {
        if (failure.installed) {
            InstallEncyclopedia();
        }
        if (failure.opener != nullptr) {
            SetShellOpenerForTesting(failure.opener);
        }
        CopyBounded(settings.language, failure.language);
        Show();
        ClickOwn("encyclopedia", Handler::kYes);
        EXPECT_EQ(Status(), failure.status);
        EXPECT_FALSE(Button(Handler::kYes).IsEnabled());
        EXPECT_TRUE(Button(Handler::kExit).IsVisible());
        // Longer than the two seconds after which a successful opening closes the screen, so this
        // shows that a failure starts no such countdown.
        Wait(3.0);
        OwnFrame();
        EXPECT_EQ(OwnTop(), "encyclopedia") << "the message stays until the player leaves";
        ClickOwn("encyclopedia", Handler::kExit);
        EXPECT_EQ(OwnTop(), "none");
        EXPECT_TRUE(game.WasCalled("LockScreen(false)"));
        Show();
        EXPECT_EQ(Status(), "") << "the next show starts without the message";
        ClickOwn("encyclopedia", Handler::kExit);
    }
    // The recorder is given a short time to report, because an opener started by mistake might
    // write its arguments late.
    EXPECT_TRUE(opener.ArgumentsWithin(std::chrono::milliseconds(100)).empty());
}

}  // namespace
