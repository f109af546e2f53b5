/*
 * Tests the start-up movie's control flow with a fake decoder, clock, sound and input device:
 * skipping, ending, placement, quality and a missing file. The movie files are generated into a
 * temporary game folder, and the intro gets its player from a factory in the fixture, which also
 * notes what it was asked for. A test writes the movie, makes the intro and starts it, and where
 * playback matters it calls Update until the video has begun.
 */
#include "app/IntroMovie.h"
#include "audio/SoundManager.h"
#include "compat/win32/Win32Keys.h"
#include "movie/MoviePlayer.h"
#include "platform/FileSystem.h"
#include "platform/Settings.h"
#include "tests/movie/MovieFakes.h"
#include "tests/movie/MovieFixtures.h"
#include "tests/support/HangGuard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <thread>

namespace {

using namespace movie_test;

class IntroMovieTest : public ::testing::Test {
protected:
    // The file system and the sound manager are built from the folder's path, so the folder has to
    // stay declared before them.
    IntroMovieTest()
        : fileSystem((folder.WindowsPath() + "\\Data").c_str()),
          soundManager(nullptr, (folder.Path() / "Caldrevin.ini").c_str())
    {
        g_fileSystem = &fileSystem;
        g_soundManager = &soundManager;
        g_settings = &settings;
    }
    ~IntroMovieTest() override
    {
        g_settings = nullptr;
        g_soundManager = nullptr;
        g_fileSystem = nullptr;
    }

    IntroMovie MakeIntro()
    {
        // The lambda holds the fixture's this pointer, so the intro must not outlive the test. The
        // track it is offered is ignored in favour of the fake sound.
        return IntroMovie([this](Sound* /*track*/, const bool halfHeight) {
            halfHeightAsked = halfHeight;
            return std::make_unique<MoviePlayer>(&sound, halfHeight, std::make_unique<FakeVideoDecoder>(log), clock);
        });
    }

    void WriteIntro(const i32 width, const i32 height, const i32 frameCount)
    {
        // 25 frames per second in chunks of 10 frames, so the 200 frames of the skip tests make 20
        // chunks.
        const std::vector<u8> movie = FakeMovieBytes(width, height, 25, 10, frameCount);
        folder.Write("Data/System/Intro/kzl.kmv", std::string(movie.begin(), movie.end()));
    }

    // The reader fills the first chunks in real time, late on a loaded machine.
    static void UpdateUntilStarted(IntroMovie& intro)
    {
        // Leaves quietly when the time runs out or the movie ends, so the caller has to check the
        // state afterwards.
        for (const HangGuard guard; !guard.Expired() && !intro.IsOver() && !intro.GetPlayer()->HasVideoStarted();) {
            intro.Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    TempFolder folder;
    FileSystem fileSystem;
    SoundManager soundManager;
    Settings settings;
    MovieRenderDevice device;
    FakeInputDevice input;
    FakeMovieClock clock;
    FakeSound sound;
    DecoderLog log;
    bool halfHeightAsked = false;
};

// The steps are played from left to right, and the state is compared once, after the last of them.
struct SkipCase {
    const char* name;
    // E/e press and release Esc, M/m press and release the left button, '.' one frame.
    const char* steps;
    bool skipped;
};

// Names the case in test listings, instead of its raw bytes.
[[maybe_unused]] void PrintTo(const SkipCase& testCase, std::ostream* os)
{
    *os << testCase.name;
}

class IntroMovieSkip : public IntroMovieTest, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(IntroMovieSkip, OnlyAFullPressAndReleaseSkips)
{
    // Long enough that the few frames of a case do not reach the end, so IsOver can be put down to
    // the skip.
    WriteIntro(32, 16, 200);
    IntroMovie intro = MakeIntro();
    ASSERT_TRUE(intro.Start());
    // Input is sent after the video has started, so the cases do not depend on how soon the reader
    // is ready.
    UpdateUntilStarted(intro);
    ASSERT_FALSE(intro.IsOver());
    for (const char* step = GetParam().steps; *step != '\0'; ++step) {
        switch (*step) {
        case 'E': input.Press(VK_ESCAPE); break;
        case 'e': input.Release(VK_ESCAPE); break;
        case 'M': input.Press(VK_LBUTTON); break;
        case 'm': input.Release(VK_LBUTTON); break;
        default: intro.Update(); break;
        }
    }
    EXPECT_EQ(intro.IsOver(), GetParam().skipped);
}

// The two inputs differ between frames. An Esc press and release before a single update ("Ee.")
// still skips, while the same tap of the mouse button ("Mm...") is lost: a click counts when a
// frame has run with the button down.
INSTANTIATE_TEST_SUITE_P(Input, IntroMovieSkip,
    ::testing::Values(SkipCase {"HoldingEscDoesNotSkip", "E.....", false},
                      SkipCase {"ReleasingEscSkips", "E...e.", true},
                      SkipCase {"AnEscTapBetweenFramesSkips", "Ee.", true},
                      SkipCase {"HoldingTheButtonDoesNotSkip", "M.....", false},
                      SkipCase {"AClickSkips", "M..m.", true},
                      SkipCase {"AClickBetweenFramesIsNotSeen", "Mm...", false},
                      SkipCase {"NoInputPlaysOn", ".....", false}),
    [](const ::testing::TestParamInfo<SkipCase>& info) { return info.param.name; });

TEST_F(IntroMovieTest, TheMovieStopsWhenItEnds)
{
    WriteIntro(32, 16, 3);
    IntroMovie intro = MakeIntro();
    ASSERT_TRUE(intro.Start());
    for (const HangGuard guard; !guard.Expired() && !intro.IsOver();) {
        intro.Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(intro.IsOver());
    // Three frames were written and three decoded, so the end neither drops the last frame nor
    // decodes one twice.
    EXPECT_EQ(log.Decoded().size(), 3u);
}

// The movie's own size, then the place and size at which its sprite is expected.
struct PlacementCase {
    const char* name;
    i32 width;
    i32 height;
    f32 x;
    f32 y;
    i32 drawnWidth;
    i32 drawnHeight;
};

// Names the case in test listings, instead of its raw bytes.
[[maybe_unused]] void PrintTo(const PlacementCase& testCase, std::ostream* os)
{
    *os << testCase.name;
}

class IntroMoviePlacement : public IntroMovieTest, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(IntroMoviePlacement, TheLogoSizeIsStretchedAndOthersAreCentred)
{
    const PlacementCase& placement = GetParam();
    WriteIntro(placement.width, placement.height, 3);
    IntroMovie intro = MakeIntro();
    ASSERT_TRUE(intro.Start());
    // The sprite is placed by Start itself, so no update is needed before looking at it.
    const Sprite& sprite = intro.GetPlayer()->GetSprite();
    EXPECT_FLOAT_EQ(sprite.Vertices()[0].x, placement.x);
    EXPECT_FLOAT_EQ(sprite.Vertices()[0].y, placement.y);
    EXPECT_EQ(sprite.Width(), placement.drawnWidth);
    EXPECT_EQ(sprite.Height(), placement.drawnHeight);
}

// The logo size is widened from 600 to 800 and its height grows alike from 300 to 400, which
// leaves (600 - 400) / 2 = 100 above it. Another size keeps its pixels and is centred: (800 - 320)
// / 2 = 240 and (600 - 240) / 2 = 180.
INSTANTIATE_TEST_SUITE_P(Sizes, IntroMoviePlacement,
    ::testing::Values(PlacementCase {"Logo", 600, 300, 0.0f, 100.0f, 800, 400},
                      PlacementCase {"Other", 320, 240, 240.0f, 180.0f, 320, 240}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) { return info.param.name; });

TEST_F(IntroMovieTest, TheLowQualitySettingAsksForAHalfHeightPlayer)
{
    WriteIntro(32, 16, 3);
    settings.lowQuality = 1;
    IntroMovie intro = MakeIntro();
    ASSERT_TRUE(intro.Start());
    // The flag starts as false and is written by the factory, so true shows both that a player was
    // made and how.
    EXPECT_TRUE(halfHeightAsked);
}

TEST_F(IntroMovieTest, AMissingMovieFailsWithAMessage)
{
    IntroMovie intro = MakeIntro();
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(intro.Start());
    const std::string message = ::testing::internal::GetCapturedStderr();
    // An rfind from position 0 can match at the very start alone, so this asks for the prefix.
    EXPECT_EQ(message.rfind("caldrevin: ", 0), 0u) << message;
    EXPECT_NE(message.find("/System/Intro/kzl.kmv\""), std::string::npos) << "named by its disk path: " << message;
    // Release has to cope with an intro whose Start failed, and the intro then counts as over.
    intro.Release();
    EXPECT_TRUE(intro.IsOver());
}

} // namespace
