#include "game/Notebook.h"
#include "game/Phone.h"
#include "game/SaveFile.h"
#include "scene/Callback.h"
#include "scene/Scene.h"
#include "scene/SceneNode.h"
#include "tests/game/GameTestWorld.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class CountingCallback final : public ICallback {
public:
    void Notify(void*) override { ++notified; }
    i32 notified = 0;
};

// The standard adventure with a notebook and a phone of one message.
class GameStoryTest : public GameTest {
protected:
    void SetUp() override
    {
        data.WriteStandardAdventure();
        data.Write("level_00/notebook.xml", R"(<note id="clue"/><note id="hello"/>)");
        data.Write("level_00/Phone/phone.xml", R"(<sms name="hello"><page image="p0.kim"/></sms>)");
        // The player knows the phone's number.
        data.Write("level_00/vars.xml", std::string("<vars><var name=\"") + Phone::kNumberVariable +
                                            "\" def=\"1\"/><var name=\"day\" def=\"3\"/></vars>");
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
    ASSERT_NE(game->CurrentScene(), nullptr);
    ASSERT_NE(game->CurrentScene()->CurrentNode(), nullptr);
    EXPECT_STREQ(game->CurrentScene()->CurrentNode()->Name(), "hall");
    EXPECT_FALSE(g_engineClock->IsPaused());
}

}  // namespace
