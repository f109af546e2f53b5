/*
 * Runs a real game on the fixture adventure, extended with two notes and a phone message, to check
 * what carries over between games and what must not. One group saves and loads the notebook and a
 * waiting message, or gives the game a movie that cannot be opened. The parameterised group leaves
 * a message waiting, then starts the next game in one of several ways and expects an idle phone.
 * The notebook and phone are reached through globals, which exist only after StartGame, so data
 * files are written before it and game state is changed after it.
 */
#include "game/Notebook.h"
#include "game/Phone.h"
#include "game/SaveFile.h"
#include "graphics/TiledImageWriter.h"
#include "platform/Bitmap.h"
#include "scene/Callback.h"
#include "scene/Scene.h"
#include "scene/SceneNode.h"
#include "tests/game/GameTestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Counts calls instead of noting that one happened, so a second notification shows up as 2.
class CountingCallback final : public ICallback {
public:
    void Notify(void*) override { ++notified; }
    i32 notified = 0;
};

// The standard adventure with a notebook and a phone of one message.
class GameStoryTest : public GameTest {
protected:
    // Everything is written before StartGame. The variable day begins at 3, which is the day the
    // notebook test expects on its note, and heard begins at 0, so a message that sets it can be
    // noticed.
    void SetUp() override
    {
        data.WriteStandardAdventure();
        data.Write("level_00/notebook.xml", R"(<note id="clue"/><note id="hello"/>)");
        data.Write("level_00/Phone/phone.xml", R"(<sms name="hello"><page image="p0.kim"/></sms>)");
        // The player knows the phone's number.
        data.Write("level_00/vars.xml", std::string("<vars><var name=\"") + Phone::kNumberVariable +
                                            "\" def=\"1\"/><var name=\"day\" def=\"3\"/>"
                                            "<var name=\"heard\" def=\"0\"/></vars>");
    }
};

TEST_F(GameStoryTest, TheNotebookAndAWaitingMessageComeBackFromASave)
{
    StartGame();
    ASSERT_TRUE(game->NewGame());
    g_notebook->AddNote("clue", game->GetVariable("day"), true);
    g_phone->ReceiveSms("hello", nullptr, nullptr, "after");
    Frames(2);
    ASSERT_EQ(g_phone->State(), PhoneState::SmsWaiting) << "the message sound has ended";
    game->OpenGameMenu();
    game->Frame();
    char slotPath[kPathFieldSize] = {};
    ASSERT_TRUE(SaveSlotPath("level_00", 1, slotPath));
    ASSERT_TRUE(game->SaveGame(slotPath));
    game->ResumeFromGameMenu();
    // Empties the notebook and takes the phone back to idle, so the note and the message found
    // after LoadGame must have come from the slot and not from memory.
    g_notebook->Clear();
    g_phone->PressGreen();
    g_phone->PressGreen();
    ASSERT_EQ(g_phone->State(), PhoneState::Idle);
    ASSERT_TRUE(game->LoadGame(slotPath));
    ASSERT_EQ(g_notebook->Found().size(), 1u);
    EXPECT_EQ(g_notebook->Found()[0].day, 3u);
    EXPECT_EQ(g_phone->State(), PhoneState::SmsWaiting);
    EXPECT_STREQ(g_phone->CurrentSms()->name, "hello");
    Frames(2);
}

TEST_F(GameStoryTest, AMovieThatCannotBeOpenedInTheAdventureTellsItsCallbackOnce)
{
    StartGame();
    ASSERT_TRUE(game->NewGame());
    CountingCallback callback;
    // The call returns false, yet the callback has already been notified by then. Code waiting for
    // the end of the movie therefore goes on, and the two frames below show that no later
    // notification follows.
    EXPECT_FALSE(game->PlayMovie("absent.kmv", false, &callback, nullptr));
    EXPECT_EQ(callback.notified, 1);
    EXPECT_FALSE(game->IsMoviePlaying());
    EXPECT_FALSE(g_engineClock->IsPaused()) << "the clock runs on";
    Frames(2);
    EXPECT_EQ(callback.notified, 1);
}

TEST_F(GameStoryTest, AnIntroWhoseMovieCannotBeOpenedEntersTheStartNodeAtOnce)
{
    data.Write("level_00/Movie/intro.xml", R"(<layers><back/></layers><movie file="absent.kmv"/>)");
    StartGame();
    ASSERT_TRUE(game->NewGame());
    // No Frame has run since NewGame, so the start node must have been entered inside that call.
    ASSERT_NE(game->CurrentScene(), nullptr);
    ASSERT_NE(game->CurrentScene()->CurrentNode(), nullptr);
    EXPECT_STREQ(game->CurrentScene()->CurrentNode()->Name(), "hall");
    EXPECT_FALSE(g_engineClock->IsPaused());
}

// How a game is started again once the last one was left with a message waiting on its phone.
struct StartAgain {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything. An ASSERT
    // that fails in one returns from that lambda only, and the test body carries on.
    void (*leaveAndStart)(Game& game, const char* idleSave);
};

void LeaveForTheMainMenu(Game& game)
{
    game.OpenGameMenu();
    game.Frame();
    game.ReturnToMainMenu();
}

const StartAgain kStartsAgain[] = {
    {"NewGameFromTheMainMenu",
     [](Game& game, const char*) {
         LeaveForTheMainMenu(game);
         ASSERT_TRUE(game.NewGame());
     }},
    {"NewGameAfterTheEnd",
     [](Game& game, const char*) {
         // The scene is checked only after a Frame has followed FinishLevel, and NewGame is called
         // once it is gone.
         game.FinishLevel(false);
         game.Frame();
         ASSERT_EQ(game.CurrentScene(), nullptr) << "the game has ended";
         ASSERT_TRUE(game.NewGame());
     }},
    {"UnsavedAdventure",
     [](Game& game, const char*) {
         LeaveForTheMainMenu(game);
         game.StartUnsavedAdventure(0);
         ASSERT_NE(game.CurrentScene(), nullptr);
     }},
    {"SaveOfAnIdlePhoneLoaded",
     [](Game& game, const char* idleSave) {
         game.OpenGameMenu();
         game.Frame();
         ASSERT_TRUE(game.LoadGame(idleSave));
     }},
};

class GameStartAgainTest : public GameStoryTest, public testing::WithParamInterface<StartAgain> {
protected:
    // The phone shows the waiting message's screen.
    void SetUp() override
    {
        // The base writes the adventure and the phone's files first; the picture is then added to
        // that folder.
        GameStoryTest::SetUp();
        Bitmap picture;
        picture.Create(8, 8, 24);
        picture.Clear();
        KimImage image;
        ASSERT_TRUE(BuildKimImage(picture, nullptr, 90, image));
        const std::vector<u8> bytes = image.Serialize();
        data.Write("level_00/Phone/none/76_181_olvas.kim", std::string(bytes.begin(), bytes.end()));
    }
    // Where in the bar's log the phone panel was last put on and off.
    i64 LastLogged(const std::string& entry) const
    {
        // Searches from the newest entry back and turns the result into a forward index. If the
        // last match is at index 3 of 5 entries, rend minus found is 4, and the result is 3. A
        // missing entry gives -1, which sorts before any real position.
        const auto found = std::find(screens.log.rbegin(), screens.log.rend(), entry);
        return found != screens.log.rend() ? static_cast<i64>(screens.log.rend() - found) - 1 : -1;
    }
};

// The next game starts with the phone the program starts with, whatever the last one left on it
// (a waiting message with its actions, the status cleared, an image on its screen, the panel up);
// a save brings only its own phone.
TEST_P(GameStartAgainTest, TheNextGameDoesNotGetTheLastGamesPhone)
{
    StartGame();
    ASSERT_TRUE(game->NewGame());
    game->OpenGameMenu();
    game->Frame();
    char idleSave[kPathFieldSize] = {};
    ASSERT_TRUE(SaveSlotPath("level_00", 1, idleSave));
    // Saved before the message arrives, so this slot holds an idle phone and heard at 0. Only the
    // case that loads a save uses it.
    ASSERT_TRUE(game->SaveGame(idleSave));
    game->ResumeFromGameMenu();
    game->SetPhoneStatus(false);
    g_phone->ReceiveSms("hello", "heard", nullptr, "after");
    Frames(2);
    // These checks prove that there is something to carry over. Without them the test would pass
    // even if the message had never reached the phone.
    ASSERT_EQ(g_phone->State(), PhoneState::SmsWaiting);
    ASSERT_FALSE(g_phone->ShownImage().empty());
    ASSERT_GT(LastLogged("adventure:22"), LastLogged("adventure:23")) << "the panel is up";

    GetParam().leaveAndStart(*game, idleSave);
    Frames(2);
    EXPECT_EQ(g_phone->State(), PhoneState::Idle);
    EXPECT_EQ(g_phone->CurrentSms(), nullptr);
    EXPECT_TRUE(g_phone->Status()) << "the status is the program's first";
    EXPECT_EQ(g_phone->ShownImage(), "") << "nothing of the last game is on the screen";
    // The log is never emptied, so the order of the last two entries tells the panel's state: here
    // the off entry must be the later one.
    EXPECT_GT(LastLogged("adventure:23"), LastLogged("adventure:22")) << "the panel is off";
    // Green on the idle phone closes it; nothing of the last message runs.
    g_phone->PressGreen();
    Frames(2);
    EXPECT_EQ(g_phone->State(), PhoneState::Idle);
    EXPECT_EQ(game->GetVariable("heard"), 0) << "the message's variable is not set";
    EXPECT_TRUE(g_notebook->Found().empty()) << "the message's note is not found";
}

// Each case's name becomes the end of its test name, so names in the table must be unique and use
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(AfterAWaitingMessage, GameStartAgainTest, testing::ValuesIn(kStartsAgain),
                         [](const testing::TestParamInfo<StartAgain>& info) { return std::string(info.param.name); });

}  // namespace
