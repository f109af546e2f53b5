/*
 * Plays movies together with their subtitle files and checks what reaches the game, the notebook
 * and the owner's callback. Most tests write a fake movie, take a SubtitledMovie from MakeMovie,
 * whose player runs on a fake decoder, sound and clock, and then call Open or Play; those that
 * need time to pass drive it with Update. The last test instead opens a real movie file with the
 * default player.
 */
#include "game/Notebook.h"
#include "game/SubtitledMovie.h"
#include "movie/MoviePlayer.h"
#include "scene/Callback.h"
#include "tests/game/GameMediaFixture.h"
#include "tests/movie/MovieFakes.h"
#include "tests/movie/MovieFixtures.h"
#include "tests/support/HangGuard.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// Counts its calls instead of setting a flag, so that a test can tell an owner told once from one
// told twice.
class CountingCallback final : public ICallback {
public:
    void Notify(void* arg) override
    {
        ++notified;
        lastArg = arg;
    }
    i32 notified = 0;
    void* lastArg = nullptr;
};

// The game that also notes the movie time of every subtitle shown.
class TimedSubtitleGame final : public FakeGame {
public:
    void ShowSubtitle(const char* text) override
    {
        // Notes the time before passing the call on; -1 marks a subtitle shown while no movie is
        // set. The text is copied into a string, so it must not be null.
        shown.emplace_back(text, movie != nullptr ? movie->GetTime() : -1.0f);
        FakeGame::ShowSubtitle(text);
    }
    // Not owned. MakeMovie points it at the movie it has just built, and that movie must be alive
    // whenever ShowSubtitle runs.
    const SubtitledMovie* movie = nullptr;
    std::vector<std::pair<std::string, f32>> shown;
};

// Movies of fake frames at 25 frames a second on a fake movie clock, below level_00\Movie.
class SubtitledMovieTest : public GameMediaFixture {
protected:
    SubtitledMovieTest()
    {
        // Code that goes through g_game now reaches timedGame, which is why the tests below read
        // its list of subtitles and its calls.
        g_game = &timedGame;
        input.EnableKeyQueue(true);
        g_notebook = &notebook;
    }
    // The notebook is a member and dies right after this body, so the global pointer must not keep
    // its address.
    ~SubtitledMovieTest() override { g_notebook = nullptr; }

    void WriteMovie(const std::string& name, const i32 frames, const i32 width = 32, const i32 height = 16)
    {
        const std::vector<u8> bytes = movie_test::FakeMovieBytes(width, height, 25, 5, frames);
        data.Write("level_00/Movie/" + name, std::string(bytes.begin(), bytes.end()));
    }

    std::unique_ptr<SubtitledMovie> MakeMovie()
    {
        // The factory ignores the sound it is offered and plays on the fixture's own track. It
        // captures the fixture, so a movie must not outlive the test that made it.
        auto made = std::make_unique<SubtitledMovie>([this](Sound*, const bool halfHeight) {
            return std::make_unique<MoviePlayer>(&track, halfHeight,
                                                 std::make_unique<movie_test::FakeVideoDecoder>(log), clock);
        });
        made->SetBaseDir("level_00");
        timedGame.movie = made.get();
        return made;
    }

    // Updates until the movie has closed; false when it never does.
    static bool RunToEnd(SubtitledMovie& movie)
    {
        // The reader fills the first chunks in real time, late on a loaded machine.
        for (const HangGuard guard; !guard.Expired() && movie.IsOpen();) {
            movie.Update();
            // Until the first frame the loop waits for real work done elsewhere, so it sleeps a
            // little between updates instead of spinning.
            if (!movie.HasStarted()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        // Asks the movie rather than the guard, so a movie that closes just as the guard expires
        // still counts as ended.
        return !movie.IsOpen();
    }

    TimedSubtitleGame timedGame;
    Notebook notebook;
    movie_test::FakeMovieClock clock;
    movie_test::FakeSound track;
    movie_test::DecoderLog log;
    CountingCallback owner;
};

TEST_F(SubtitledMovieTest, ACueIsShownWhileItsTimeRunsAndEmptiedOnceItHasPassed)
{
    // 125 frames at 25 a second last 5 seconds, so the second cue, which ends at 4.5, is emptied
    // before the movie closes.
    WriteMovie("intro.kmv", 125);
    data.Write("level_00/Movie/intro_en.srt",
               "1\r\n00:00:01,500 --> 00:00:03,000\r\nWelcome\r\n\r\n2\r\n00:00:04,000 --> 00:00:04,500\r\nBye\r\n\r\n");
    auto movie = MakeMovie();
    // The third argument comes back as the argument of Notify; the owner's address merely serves
    // as a value to recognise.
    ASSERT_TRUE(movie->Play("intro.kmv", &owner, &owner, false));
    EXPECT_TRUE(movie->HasSubtitles());
    EXPECT_EQ(movie->GetTime(), 0.0f) << "no time before the first frame";
    ASSERT_TRUE(RunToEnd(*movie));
    const auto& shown = timedGame.shown;
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].first, "Welcome");
    EXPECT_GE(shown[0].second, 1.5f);
    // A frame lasts 0.04 seconds, so the first frame at or after 1.5 comes before 1.55.
    EXPECT_LT(shown[0].second, 1.5f + 0.05f);
    EXPECT_EQ(shown[1].first, "");
    EXPECT_GT(shown[1].second, 3.0f);
    EXPECT_EQ(shown[2].first, "Bye");
    EXPECT_EQ(shown[3].first, "");
    EXPECT_EQ(owner.notified, 1);
    EXPECT_EQ(owner.lastArg, &owner);
}

TEST_F(SubtitledMovieTest, TheSubtitleFileFollowsTheMovieNameAndTheLanguage)
{
    struct Case {
        const char* movie;
        const char* srt;
    };
    // The language suffix takes the place of the extension. "ab" has no extension and is shorter
    // than one, so nothing may be cut from it, and the last name keeps its folder.
    for (const Case& entry : {Case{"garden.kmv", "garden_en.srt"}, Case{"ab", "ab_en.srt"}, Case{"Telefon/x.kmv", "Telefon/x_en.srt"}}) {
        SCOPED_TRACE(entry.movie);
        WriteMovie(entry.movie, 5);
        data.Write(std::string("level_00/Movie/") + entry.srt, "1\n00:00:00,000 --> 00:00:01,000\nline\n\n");
        auto movie = MakeMovie();
        std::string name = entry.movie;
        // The files are written with forward slashes, while the movie is asked for with
        // backslashes, so Open has to cope with that form.
        std::replace(name.begin(), name.end(), '/', '\\');
        ASSERT_TRUE(movie->Open(name.c_str(), nullptr, nullptr));
        EXPECT_TRUE(movie->HasSubtitles());
    }
}

TEST_F(SubtitledMovieTest, SubtitlesSwitchedOffLoadNoFile)
{
    settings.subtitle = 0;
    WriteMovie("intro.kmv", 5);
    // The subtitle file is there, so the missing subtitles come from the setting and not from a
    // missing file.
    data.Write("level_00/Movie/intro_en.srt", "1\n00:00:00,000 --> 00:00:01,000\nline\n\n");
    auto movie = MakeMovie();
    ASSERT_TRUE(movie->Open("intro.kmv", nullptr, nullptr));
    EXPECT_FALSE(movie->HasSubtitles());
}

TEST_F(SubtitledMovieTest, TheNotebookNameIsTheFileNameCutAtItsFirstUnderscore)
{
    // The cut at the underscore takes the extension with it: "call_04.kmv" gives "call". A name
    // without an underscore stays whole, extension included.
    for (const auto& [file, name] : {std::pair{"call_04.kmv", "call"}, std::pair{"garden.kmv", "garden.kmv"}}) {
        WriteMovie(file, 5);
        auto movie = MakeMovie();
        ASSERT_TRUE(movie->Open(file, nullptr, nullptr));
        EXPECT_STREQ(movie->MovieName(), name);
    }
}

TEST_F(SubtitledMovieTest, EscEndsTheMovieInTheSameFrameAndFindsItsNoteOnce)
{
    data.Write("Level_00/notebook.xml", R"(<note id="a" subtitle="intro.kmv"/><note id="b" subtitle="intro.kmv"/><note id="c"/>)");
    notebook.LoadFile();
    game.ClearCalls();
    timedGame.DeclareVariable("day", 3);
    // 500 frames last 20 seconds, so the movie closed below was ended by the key and did not run
    // out.
    WriteMovie("intro.kmv", 500);
    auto movie = MakeMovie();
    ASSERT_TRUE(movie->Play("intro.kmv", &owner, nullptr, false));
    movie->Update();
    ASSERT_TRUE(movie->IsOpen());
    // 27 is the character code of Esc.
    input.Type(27);
    movie->Update();
    EXPECT_FALSE(movie->IsOpen());
    EXPECT_EQ(owner.notified, 1);
    // Both calls come after the end and must neither tell the owner nor find the notes a second
    // time.
    movie->Update();
    movie->Finish();
    EXPECT_EQ(owner.notified, 1);
    ASSERT_EQ(notebook.Found().size(), 2u) << "both notes of the movie, not the one without";
    // The day is the value of the game variable declared above, which must exist before the movie
    // ends.
    EXPECT_EQ(notebook.Found()[0].day, 3u);
    EXPECT_EQ(notebook.Found()[1].noteIndex, 1u);
    EXPECT_EQ(timedGame.Calls().size(), 3u) << "day, and two flashes: " << timedGame.Calls().back();
}

TEST_F(SubtitledMovieTest, AMovieThatCannotBeOpenedTellsItsOwnerOnceAndAtOnce)
{
    data.Write("level_00/Movie/broken.kmv", "not a movie");
    for (const char* name : {"absent.kmv", "broken.kmv"}) {
        SCOPED_TRACE(name);
        // Made anew for each name, so the count starts at 0, and declared before the movie so that
        // it outlives it.
        CountingCallback callback;
        auto movie = MakeMovie();
        EXPECT_FALSE(movie->Play(name, &callback, nullptr, false));
        EXPECT_EQ(callback.notified, 1);
        EXPECT_FALSE(movie->IsOpen());
        movie->Update();
        // Destroying a movie that failed to open must not tell the owner again.
        movie.reset();
        EXPECT_EQ(callback.notified, 1);
    }
}

TEST_F(SubtitledMovieTest, NoFreeSoundSlotStillTellsTheOwner)
{
    WriteMovie("intro.kmv", 5);
    std::vector<SoundSlot*> taken;
    // Takes movie slots until none is left, so that Open fails for want of a slot although the
    // movie file is good.
    while (SoundSlot* slot = g_soundManager->CreateSlot(kSoundMovie, true)) {
        taken.push_back(slot);
    }
    auto movie = MakeMovie();
    EXPECT_FALSE(movie->Open("intro.kmv", &owner, nullptr));
    EXPECT_EQ(owner.notified, 1);
    for (SoundSlot* slot : taken) {
        g_soundManager->ReleaseSlot(slot);
    }
}

TEST_F(SubtitledMovieTest, CloseEndsWithoutTellingAndForgetsTheSubtitles)
{
    WriteMovie("intro.kmv", 50);
    data.Write("level_00/Movie/intro_en.srt", "1\r\n00:00:00,000 --> 00:00:01,000\r\nline\r\n\r\n");
    auto movie = MakeMovie();
    ASSERT_TRUE(movie->Play("intro.kmv", &owner, nullptr, false));
    ASSERT_TRUE(movie->HasSubtitles());
    movie->Close();
    EXPECT_FALSE(movie->HasSubtitles());
    EXPECT_FALSE(movie->IsOpen());
    EXPECT_EQ(movie->GetTime(), 0.0f);
    EXPECT_EQ(movie->GetDuration(), 0.0f);
    // Finish tells the owner of an open movie, but after Close there is nothing left to finish, so
    // the count stays at 0.
    movie->Finish();
    EXPECT_EQ(owner.notified, 0);
}

TEST_F(SubtitledMovieTest, OpeningAnotherMovieFinishesTheOneStillOpen)
{
    WriteMovie("first.kmv", 50);
    WriteMovie("second.kmv", 50);
    CountingCallback second;
    auto movie = MakeMovie();
    ASSERT_TRUE(movie->Open("first.kmv", &owner, nullptr));
    ASSERT_TRUE(movie->Open("second.kmv", &second, nullptr));
    // One SubtitledMovie holds one movie at a time, so the second Open ends the first and tells
    // its owner, while the new owner hears nothing yet.
    EXPECT_EQ(owner.notified, 1);
    EXPECT_EQ(second.notified, 0);
}

struct Placement {
    i32 width;
    i32 height;
    f32 left;
    f32 top;
    f32 right;
    f32 bottom;
};

TEST_F(SubtitledMovieTest, AWideMovieFillsTheBandAndOthersAreCentred)
{
    // On a picture of 800 x 600, the 600 x 300 movie is scaled by 800 / 600 to 800 x 400, which
    // leaves 100 above and below. The 320 x 240 movie keeps its size: (800 - 320) / 2 = 240 and
    // (600 - 240) / 2 = 180.
    for (const Placement& place : {Placement{600, 300, 0, 100, 800, 500}, Placement{320, 240, 240, 180, 560, 420}}) {
        WriteMovie("placed.kmv", 5, place.width, place.height);
        auto movie = MakeMovie();
        ASSERT_TRUE(movie->Play("placed.kmv", nullptr, nullptr, false));
        // The limits start far outside the picture, so the first vertex replaces them all; a
        // sprite without vertices leaves them and fails the checks.
        f32 left = 1e9f;
        f32 top = 1e9f;
        f32 right = -1e9f;
        f32 bottom = -1e9f;
        const Sprite& sprite = movie->Player()->GetSprite();
        for (i32 index = 0; index < sprite.VertexCount(); ++index) {
            const SpriteVertex& vertex = sprite.Vertices()[index];
            left = std::min(left, vertex.x);
            top = std::min(top, vertex.y);
            right = std::max(right, vertex.x);
            bottom = std::max(bottom, vertex.y);
        }
        EXPECT_NEAR(left, place.left, 1.0f) << place.width;
        EXPECT_NEAR(top, place.top, 1.0f) << place.width;
        EXPECT_NEAR(right, place.right, 1.0f) << place.width;
        EXPECT_NEAR(bottom, place.bottom, 1.0f) << place.width;
    }
}

TEST_F(SubtitledMovieTest, TheKmvToolMovieOpensWithTheRealPlayerAndFinishesOnRequest)
{
    const std::string bytes = Fixture("short.kmv");
    ASSERT_FALSE(bytes.empty()) << "the movie is built with the tests";
    data.Write("level_00/Movie/short.kmv", bytes);
    SubtitledMovie movie;
    movie.SetBaseDir("level_00");
    ASSERT_TRUE(movie.Open("short.kmv", &owner, nullptr));
    EXPECT_NEAR(movie.GetDuration(), 3.0f / 25.0f, 0.01f);
    // Open alone starts nothing, and Finish must still close the movie and tell the owner from
    // this state.
    EXPECT_FALSE(movie.HasStarted());
    movie.Finish();
    EXPECT_FALSE(movie.IsOpen());
    EXPECT_EQ(owner.notified, 1);
}

}  // namespace
