/*
 * Feeds names that leave the "Data" folder to the intro, the phone, the subtitled movie and the
 * script's movie call, and expects a refusal from each. A movie file is first put at the named
 * place outside, so a refusal comes from the name and not from a missing file. While the tested
 * call runs, an OpenWatch notes which files are opened and stderr is captured for the message. The
 * tests then compare the opens outside "Data" with an empty list and check that the movie did not
 * start.
 */
#include "game/IntroSequence.h"
#include "game/Notebook.h"
#include "game/Phone.h"
#include "game/SubtitledMovie.h"
#include "scene/Callback.h"
#include "tests/game/GameMediaFixture.h"
#include "tests/game/GameTestWorld.h"
#include "tests/movie/MovieFixtures.h"
#include "tests/support/OpenWatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Paths = std::vector<std::string>;

// A movie that plays lies beside the "Data" folder; data names it from inside, and nothing
// outside "Data" may open.
class MovieNameContainmentTest : public GameMediaFixture {
protected:
    MovieNameContainmentTest()
    {
        const std::vector<u8> bytes = movie_test::FakeMovieBytes(32, 16, 25, 5, 5);
        std::ofstream(Outside(), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                         static_cast<std::streamsize>(bytes.size()));
        g_notebook = &notebook;
    }
    // The global points at a member of this fixture, so it is cleared here, before that member is
    // destroyed.
    ~MovieNameContainmentTest() override { g_notebook = nullptr; }

    std::filesystem::path Outside() const { return ProgramFolder() / "outside.kmv"; }
    Paths OpenedOutsideData(const OpenWatch& watch) const { return watch.OutsideOf(ProgramFolder() / "Data"); }

    Notebook notebook;
};

TEST_F(MovieNameContainmentTest, AnIntroMovieOutsideTheDataFolderIsRefusedAndTheIntroEnds)
{
    for (const std::string& name : EscapingNames(Outside(), 3)) {
        SCOPED_TRACE(name);
        data.Write("level_00/Movie/intro.xml", "<movie file=\"" + name + "\"/>");
        IntroSequence intro;
        const OpenWatch watch;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(intro.Load("level_00"));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(OpenedOutsideData(watch), Paths{});
        EXPECT_NE(said.find("level_00\\Movie\\intro.xml: the name \"" + name + "\" leaves the data folder"),
                  std::string::npos)
            << said;
        EXPECT_FALSE(intro.Movie().IsOpen());
    }
}

TEST_F(MovieNameContainmentTest, ACallVideoOutsideTheDataFolderIsRefusedAndTheCallEnds)
{
    // Opening the phone while this variable is 0 resets it to idle, so it is set before a call is
    // received.
    game.DeclareVariable(Phone::kNumberVariable, 1);
    const std::string tone = Fixture("tone.mp3");
    for (const char* sound : {"telefon_csorog.mp3", "telefon_tarcsaz.mp3", "vonal_kicsorog.mp3"}) {
        data.Write(std::string("level_00/Fx/") + sound, tone);
    }
    // The depth is 4 here and 3 for the intro, because a call's video name is put behind
    // "Telefon\", one folder further down.
    for (const std::string& name : EscapingNames(Outside(), 4)) {
        SCOPED_TRACE(name);
        data.Write("Level_00/Phone/phone.xml", "<call_in name=\"mom\" video=\"" + name + "\"/>");
        Phone phone;
        phone.LoadFile();
        const OpenWatch watch;
        testing::internal::CaptureStderr();
        phone.ReceiveCall("mom", nullptr, nullptr, "after_call");
        phone.PressGreen();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(OpenedOutsideData(watch), Paths{});
        // The message is compared for names that start with a dot; for other names the checks are
        // that nothing outside was opened and no video began.
        if (name.front() == '.') {
            EXPECT_NE(said.find("phone.xml: the name \"Telefon\\" + name + "\" leaves the data folder"),
                      std::string::npos)
                << said;
        }
        EXPECT_FALSE(phone.Video().IsOpen());
        EXPECT_NE(phone.State(), PhoneState::CallVideo);
    }
}

TEST_F(MovieNameContainmentTest, SubtitlesAreLookedUpBesideTheMovieOnly)
{
    // The file has the outside movie's base name plus "_en", so a lookup that followed the refused
    // name would find it.
    std::ofstream(ProgramFolder() / "outside_en.srt") << "1\r\n00:00:00,000 --> 00:00:09,000\r\nOut\r\n\r\n";
    SubtitledMovie movie;
    movie.SetBaseDir("level_00");
    const OpenWatch watch;
    testing::internal::CaptureStderr();
    // Three steps up lead from a folder below level_00 through level_00 and "Data" to the program
    // folder, where outside.kmv lies.
    EXPECT_FALSE(movie.Open("..\\..\\..\\outside.kmv", nullptr, nullptr));
    // The text is dropped, but the call is needed: GoogleTest allows one stderr capture at a time,
    // and this one ends here.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(OpenedOutsideData(watch), Paths{});
    EXPECT_FALSE(movie.HasSubtitles());
}

class CountingCallback final : public ICallback {
public:
    void Notify(void*) override { ++notified; }
    i32 notified = 0;
};

// play_movie of a script: the game's own movie below the level folder.
class PlayMovieContainmentTest : public GameTest {};

// A refusal shows twice: PlayMovie returns false, and the callback is notified during that same
// call, since no update runs before the count is read.
TEST_F(PlayMovieContainmentTest, AScriptMovieOutsideTheDataFolderIsRefusedAndItsCallbackToldOnce)
{
    data.WriteStandardAdventure();
    const std::vector<u8> bytes = movie_test::FakeMovieBytes(32, 16, 25, 5, 5);
    const std::filesystem::path outside = ProgramFolder() / "outside.kmv";
    std::ofstream(outside, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                   static_cast<std::streamsize>(bytes.size()));
    StartGame();
    ASSERT_TRUE(game->NewGame());
    for (const std::string& name : EscapingNames(outside, 3)) {
        SCOPED_TRACE(name);
        // A new counter for each name keeps the expected count at 1 in every round.
        CountingCallback callback;
        const OpenWatch watch;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(game->PlayMovie(name.c_str(), false, &callback, nullptr));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(watch.OutsideOf(ProgramFolder() / "Data"), Paths{});
        EXPECT_NE(said.find("play_movie of "), std::string::npos) << said;
        EXPECT_EQ(callback.notified, 1);
        EXPECT_FALSE(game->IsMoviePlaying());
    }
}

}  // namespace
