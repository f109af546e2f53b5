/*
 * Plays narrations by name from a small level and checks the sound, the subtitle calls recorded by
 * the fake game and the played marks. Set-up writes the files, Load reads them, and Play returns
 * the length in seconds, or 0 when nothing starts. The end of a sound reaches the table when the
 * sound manager is polled; that hides the subtitle and lets another narration play. The subtitle
 * settings take effect while subtitles are loaded, so a test changes them before Load or loads the
 * subtitles again.
 */
#include "audio/Sound.h"
#include "game/NarrationTable.h"
#include "tests/game/GameMediaFixture.h"

#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// Narrations "hello" (with a subtitle in "en"), "single" (played once per game, no subtitle),
// "mute" (its sound file is missing) in level_00.
class NarrationTableTest : public GameMediaFixture {
protected:
    // The subtitle list holds "HELLO" and later "hello"; names match without regard to case, so
    // the second text replaces the first. "ghost" belongs to no narration. A failed assertion here
    // keeps the test body from running.
    void SetUp() override
    {
        const std::string tone = Fixture("tone.mp3");
        ASSERT_FALSE(tone.empty()) << "the tone is built with the tests";
        data.Write("level_00/Narration/hello.mp3", tone);
        data.Write("level_00/Narration/single.mp3", tone);
        data.Write("level_00/narrations.xml",
                   R"(<narrations><narration name="hello" file="hello.mp3"/>)"
                   R"(<narration name="single" file="single.mp3" single="TRUE"/>)"
                   R"(<narration name="mute" file="absent.mp3"/></narrations>)");
        data.Write("level_00/Narration/narration_en.xml",
                   R"(<subtitles><subtitle name="HELLO" text="first"/><subtitle name="ghost" text="x"/>)"
                   R"(<subtitle name="hello" text="Hello there"/></subtitles>)");
    }

    void Load() { ASSERT_TRUE(narrations.LoadFile("level_00", "narrations.xml")); }

    // The narration sound is stopped and its end is polled.
    void EndSound()
    {
        // The sound has to be stopped first, so that the poll finds an ended sound to report.
        narrations.Stop();
        g_soundManager->PollCompletions();
    }

    NarrationTable narrations;
};

TEST_F(NarrationTableTest, ANarrationWithASubtitleShowsItAtOnceAndHidesItWhenItsSoundEnds)
{
    Load();
    // "Hello" finds "hello", and the result is the tone's length, about one second.
    const f32 seconds = narrations.Play("Hello");
    EXPECT_NEAR(seconds, 1.0f, 0.1f);
    EXPECT_TRUE(narrations.IsPlaying());
    EXPECT_EQ(game.Calls(), Calls{"ShowSubtitle(Hello there)"}) << "a later entry replaces an earlier";
    EndSound();
    EXPECT_EQ(game.Calls(), (Calls{"ShowSubtitle(Hello there)", "HideSubtitle()"}));
    EXPECT_TRUE(narrations.Find("hello")->played);
}

TEST_F(NarrationTableTest, ANarrationIsDroppedWhileAnotherSoundsAndPlaysAfterItsEnd)
{
    Load();
    ASSERT_GT(narrations.Play("single"), 0.0f);
    // The second narration is not queued: it returns 0 and stays unplayed, so it has to be asked
    // for again after the first one ends.
    EXPECT_EQ(narrations.Play("hello"), 0.0f);
    EXPECT_FALSE(narrations.Find("hello")->played);
    EXPECT_TRUE(game.Calls().empty()) << "a narration without subtitle changes nothing on screen";
    EndSound();
    EXPECT_GT(narrations.Play("hello"), 0.0f);
}

TEST_F(NarrationTableTest, ASingleNarrationPlaysOncePerGame)
{
    Load();
    ASSERT_GT(narrations.Play("single"), 0.0f);
    EndSound();
    EXPECT_EQ(narrations.Play("single"), 0.0f);
    // Clearing the played marks is what lets a single narration sound again; the end of its sound
    // is not enough.
    narrations.ResetPlayed();
    EXPECT_GT(narrations.Play("single"), 0.0f);
}

TEST_F(NarrationTableTest, UnknownAndMissingSoundsPlayNothingAndStayUnplayed)
{
    Load();
    EXPECT_EQ(narrations.Play("nobody"), 0.0f);
    // "mute" is in the table, but its file cannot be opened. It is treated like an unknown name,
    // and its played mark stays false.
    EXPECT_EQ(narrations.Play("mute"), 0.0f);
    EXPECT_FALSE(narrations.Find("mute")->played);
    EXPECT_EQ(narrations.Sound(), nullptr);
    EXPECT_TRUE(game.Calls().empty());
}

struct SubtitleSetting {
    const char* name;
    // The language picks the subtitle file, as "en" goes with narration_en.xml.
    const char* language;
    u8 subtitle;
    bool shown;
};

class NarrationSubtitleSetting : public NarrationTableTest, public testing::WithParamInterface<SubtitleSetting> {};

TEST_P(NarrationSubtitleSetting, DecidesWhetherTheSubtitleIsRead)
{
    // Both settings have to be in place before Load, which decides whether the entry gets a text;
    // Play then shows what was stored.
    CopyBounded(settings.language, GetParam().language);
    settings.subtitle = GetParam().subtitle;
    Load();
    EXPECT_EQ(narrations.Find("hello")->subtitle.empty(), !GetParam().shown);
    narrations.Play("hello");
    EXPECT_EQ(game.WasCalled("ShowSubtitle(Hello there)"), GetParam().shown);
}

// One case shows the subtitle; the other three each take away one condition: a language other than
// "NONE", subtitles switched on, and a file for the language. The first field becomes part of the
// test's name, so it may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Settings, NarrationSubtitleSetting,
                         testing::Values(SubtitleSetting{"English", "en", 1, true},
                                         SubtitleSetting{"LanguageNone", "NONE", 1, false},
                                         SubtitleSetting{"SubtitlesOff", "en", 0, false},
                                         SubtitleSetting{"NoSubtitleFile", "de", 1, false}),
                         [](const testing::TestParamInfo<SubtitleSetting>& info) { return info.param.name; });

TEST_F(NarrationTableTest, SwitchingSubtitlesOnTakesEffectAtTheNextReload)
{
    settings.subtitle = 0;
    Load();
    settings.subtitle = 1;
    EXPECT_TRUE(narrations.Find("hello")->subtitle.empty());
    // Loading the subtitles alone is enough; the narration list is kept and its empty texts are
    // filled in.
    narrations.LoadSubtitles("en");
    EXPECT_EQ(narrations.Find("hello")->subtitle, "Hello there");
}

TEST_F(NarrationTableTest, ReleasingTheSlotOfAShownSubtitleHidesIt)
{
    Load();
    ASSERT_GT(narrations.Play("hello"), 0.0f);
    // Release hides the subtitle at once, without a poll. The later poll must add nothing, so the
    // call count stays at 2.
    narrations.Release();
    EXPECT_EQ(game.Calls(), (Calls{"ShowSubtitle(Hello there)", "HideSubtitle()"}));
    EXPECT_EQ(narrations.Sound(), nullptr);
    g_soundManager->PollCompletions();
    EXPECT_EQ(game.Calls().size(), 2u) << "the dropped completion is not told later";
}

TEST_F(NarrationTableTest, ASoundPathLongerThanAPathPlaysNothing)
{
    // The file name still fits its field, and the list's own relative path is 200 + 1 + 14 = 215
    // characters, so LoadFile succeeds. The length matters only in Play, where folder and file
    // name are joined.
    const std::string longFile(kNameFieldSize - 1, 'a');
    const std::string longFolder(200, 'b');
    data.Write(longFolder + "/narrations.xml",
               "<narrations><narration name=\"long\" file=\"" + longFile + "\"/></narrations>");
    ASSERT_TRUE(narrations.LoadFile(longFolder.c_str(), "narrations.xml"));
    EXPECT_EQ(narrations.Play("long"), 0.0f);
    EXPECT_FALSE(narrations.Find("long")->played);
}

}  // namespace
