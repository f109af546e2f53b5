/*
 * Covers two screens that play or accompany movies. For the extras menu, clicks start a movie,
 * repeated OnDraw() calls carry it to its end, and exit either stops the movie or begins a fade
 * that closes the screen. For the intro, numbered messages show the panel and set its text, while
 * OnUpdate() scrolls long text by the test clock; the subtitle control is a recorder whose entries
 * land in the shared journal.
 */
#include "screens/ExtraHandler.h"
#include "screens/IntroHandler.h"
#include "tests/movie/MovieFixtures.h"
#include "tests/screens/ReadingScreensWorld.h"
#include "tests/support/HangGuard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

using namespace reading_test;

class ExtraScreenTest : public ::testing::Test, protected ReadingWorld {
protected:
    ExtraScreenTest()
    {
        // The movies are written before the screen opens, and a click later finds them under the
        // level's Movie folder by the names in MovieOf().
        for (const char* name : {"igy_keszult.kmv", "teaser.kmv", "trailer.kmv"}) {
            const std::vector<u8> bytes = movie_test::FakeMovieBytes(32, 16, 25, 5, 10);
            data.Write(std::string("level_00/Movie/Extrak/") + name, std::string(bytes.begin(), bytes.end()));
        }
        screens->Open("extra");
    }

    ExtraHandler& Extra() const { return As<ExtraHandler>("extra"); }
    // One movie button stands for the menu as a whole.
    bool MenuShown() const { return Visible("extra", ExtraHandler::kMovie1); }
    void Draw() { Extra().OnDraw(); }
    // Draws until the movie has closed; false when it never does.
    bool DrawToTheEnd()
    {
        // The guard bounds the loop, so a movie that never ends fails the test instead of hanging
        // it. The short sleep lets real time pass between draws.
        for (const HangGuard guard; !guard.Expired() && Extra().Movie().IsOpen();) {
            Draw();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return !Extra().Movie().IsOpen();
    }
};

TEST_F(ExtraScreenTest, EachButtonPlaysItsMovieOverTheMovieView)
{
    EXPECT_STREQ(ExtraHandler::MovieOf(ExtraHandler::kMovie1), "Extrak\\igy_keszult.kmv");
    EXPECT_STREQ(ExtraHandler::MovieOf(ExtraHandler::kMovie2), "Extrak\\teaser.kmv");
    EXPECT_STREQ(ExtraHandler::MovieOf(ExtraHandler::kMovie3), "Extrak\\trailer.kmv");
    // Exit has no movie, so null tells it apart from the movie buttons.
    EXPECT_EQ(ExtraHandler::MovieOf(ExtraHandler::kExit), nullptr);
    EXPECT_TRUE(MenuShown());
    for (const i32 button : {ExtraHandler::kMovie1, ExtraHandler::kMovie2, ExtraHandler::kMovie3}) {
        Click("extra", button);
        ASSERT_TRUE(Extra().Movie().IsOpen()) << button;
        EXPECT_FALSE(MenuShown());
        ASSERT_TRUE(DrawToTheEnd());
        EXPECT_TRUE(MenuShown()) << "the menu comes back when the movie ends";
    }
}

TEST_F(ExtraScreenTest, ExitEndsTheMovieThenFadesTheScreenOutOverASecond)
{
    Click("extra", ExtraHandler::kMovie2);
    ASSERT_TRUE(Extra().Movie().IsOpen());
    // Exit has two meanings: with a movie open it only ends the movie and brings back the menu,
    // and a second click is needed to leave.
    Click("extra", ExtraHandler::kExit);
    EXPECT_FALSE(Extra().Movie().IsOpen());
    EXPECT_TRUE(MenuShown());
    EXPECT_FALSE(Extra().IsLeaving());

    Click("extra", ExtraHandler::kExit);
    EXPECT_TRUE(Extra().IsLeaving());
    clock.Advance(0.5);
    Draw();
    EXPECT_STREQ(CurrentName(), "extra");
    Click("extra", ExtraHandler::kMovie1);
    EXPECT_FALSE(Extra().Movie().IsOpen()) << "clicks are ignored while the screen fades out";
    // The two halves add up to the full second of the fade. The screen closes inside the draw that
    // follows, not when the clock moves.
    clock.Advance(0.5);
    Draw();
    EXPECT_STREQ(CurrentName(), "none");
}

TEST_F(ExtraScreenTest, AMovieStillPlayingWhenTheScreenHidesIsFinished)
{
    Click("extra", ExtraHandler::kMovie3);
    ASSERT_TRUE(Extra().Movie().IsOpen());
    // Closes the screen from outside, without the exit button, so hiding alone has to end the
    // movie.
    screens->Close();
    EXPECT_FALSE(Extra().Movie().IsOpen());
    screens->Open("extra");
    EXPECT_TRUE(MenuShown());
    EXPECT_FALSE(Extra().IsLeaving());
}

TEST_F(ExtraScreenTest, AMovieThatCannotOpenLeavesTheMenuShown)
{
    // Removed after the screen has opened, which shows that the file is looked for at the click
    // and that a failure there does not hide the menu.
    std::filesystem::remove(ProgramFolder() / "Data/level_00/Movie/Extrak/teaser.kmv");
    Click("extra", ExtraHandler::kMovie2);
    EXPECT_FALSE(Extra().Movie().IsOpen());
    EXPECT_TRUE(MenuShown());
}

class IntroScreenTest : public ::testing::Test, protected ReadingWorld {
protected:
    // The recorder is added in the initializer list, so it is already in place when the
    // constructor body opens the screen.
    IntroScreenTest() : subtitle(AddControl("intro", IntroHandler::kSubtitle))
    {
        screens->Open("intro");
    }

    IntroHandler& Intro() const { return As<IntroHandler>("intro"); }
    void Send(const i32 msg, const intptr_t a, const char* text = nullptr)
    {
        // The text travels as an integer holding its address, and without a text that integer is
        // 0. The literals used by the tests outlive the call.
        Intro().OnMessage(msg, a, reinterpret_cast<intptr_t>(text));
    }

    TextRecorder& subtitle;
};

TEST_F(IntroScreenTest, ThePanelMessageShowsThePanelWithAnEmptyText)
{
    EXPECT_FALSE(Intro().IsPanelShown());
    // Message 4 switches the panel: a non-zero value shows it and 0 hides it. Each switch leaves
    // one entry in the journal, so two remain after message 7 has been ignored.
    Send(4, 1);
    EXPECT_TRUE(Intro().IsPanelShown());
    EXPECT_EQ(journal, (Journal{"16:0,0,"}));
    Send(4, 0);
    EXPECT_FALSE(Intro().IsPanelShown());
    Send(7, 1);
    EXPECT_EQ(journal.size(), 2u) << "other codes are ignored";
}

// The intro's box is up only while its movie shows a line: not empty before the first, nor after
// the last, nor at all for a movie without subtitles.
TEST_F(IntroScreenTest, TheBoxIsUpOnlyWhileALineIsShown)
{
    Send(4, 1);
    EXPECT_FALSE(Intro().IsBoxShown()) << "no line yet";
    // Message 3 sets the text. An empty one takes the box down but leaves the panel on, while
    // message 4 with 0 keeps the box down whatever text follows.
    Send(3, 0, "Dusk. The courtyard gate is shut.");
    EXPECT_TRUE(Intro().IsBoxShown());
    Send(3, 0, "");
    EXPECT_FALSE(Intro().IsBoxShown()) << "the line has ended";
    Send(4, 0);
    Send(3, 0, "a line of a movie without subtitles on");
    EXPECT_FALSE(Intro().IsBoxShown());
}

TEST_F(IntroScreenTest, ALongTextScrollsALineEverySevenAndAHalfSecondsOfRealTime)
{
    Send(4, 1);
    // Set before the text is sent, because whether to scroll is decided as the text arrives.
    subtitle.lines = 6;
    Send(3, 0, "a long text");
    EXPECT_TRUE(Intro().IsScrolling());
    journal.clear();
    clock.Advance(7.4);
    Intro().OnUpdate();
    EXPECT_TRUE(journal.empty());
    clock.Advance(0.1);
    Intro().OnUpdate();
    // With 7.4 + 0.1 = 7.5 seconds gone, one line scrolls off and 6 becomes 5. The next step
    // leaves 4 and ends the scrolling, so the third wait adds nothing and the journal stays at
    // two.
    EXPECT_EQ(journal, (Journal{"16:3,0"}));
    EXPECT_TRUE(Intro().IsScrolling()) << "five lines left";
    clock.Advance(7.5);
    Intro().OnUpdate();
    EXPECT_FALSE(Intro().IsScrolling()) << "four lines left";
    clock.Advance(7.5);
    Intro().OnUpdate();
    EXPECT_EQ(journal.size(), 2u);

    subtitle.lines = 3;
    Send(3, 0, "short");
    EXPECT_FALSE(Intro().IsScrolling());
    // The limits differ: a new text of four lines starts to scroll, though a longer one stops once
    // four lines are left.
    subtitle.lines = 4;
    Send(3, 0, "four lines");
    EXPECT_TRUE(Intro().IsScrolling());
}

TEST_F(IntroScreenTest, AHiddenPanelDoesNotScroll)
{
    // No message 4 is sent here, so the panel stays hidden; eight lines and 8.0 seconds would
    // otherwise be enough for a step.
    subtitle.lines = 8;
    Send(3, 0, "text");
    journal.clear();
    clock.Advance(8.0);
    Intro().OnUpdate();
    EXPECT_TRUE(journal.empty());
}

}  // namespace
