/*
 * Plays the start-up movie through the real renderer, file system and sound manager, and checks
 * the pixels that reach the back buffer. The fixture lays out a game folder with the movie in it
 * and points the engine's globals at its own objects; the test then runs frames until the first
 * picture and samples the screen. Both quality settings run the same checks, since a half-height
 * picture has to fill the same band.
 */
#include "app/IntroMovie.h"
#include "audio/SoundManager.h"
#include "movie/MoviePlayer.h"
#include "platform/FileSystem.h"
#include "platform/Settings.h"
#include "tests/RenderDX8/RenderGlFixture.h"
#include "tests/movie/MovieFixtures.h"
#include "tests/support/BmpWriter.h"
#include "tests/support/HangGuard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>

namespace {

using namespace render_test;

// The flag goes into the low quality setting, and the name into the test's name and its picture
// file.
struct LogoCase {
    const char* name;
    bool lowQuality;
};

// Names the case in test listings, instead of its raw bytes.
[[maybe_unused]] void PrintTo(const LogoCase& testCase, std::ostream* os)
{
    *os << testCase.name;
}

// The start-up movie on the real renderer and sound manager: a 600 x 300 movie, red above blue,
// stretched to 800 x 400 at (0, 100) on black.
class IntroMovieGl : public RenderGlTest, public ::testing::WithParamInterface<LogoCase> {
protected:
    void SetUp() override
    {
        RenderGlTest::SetUp();
        // The globals are plain pointers to objects the fixture holds, so they must be set before
        // the movie starts and cleared before those objects go.
        g_renderDevice = device;
        const std::filesystem::path intro = folder.Path() / "Data" / "System" / "Intro";
        std::filesystem::create_directories(intro);
        std::filesystem::copy_file(movie_test::FixturePath("halves_slow.kmv"), intro / "kzl.kmv");
        fileSystem = std::make_unique<FileSystem>((folder.WindowsPath() + "\\Data").c_str());
        soundManager = std::make_unique<SoundManager>(window.Handle(), (folder.Path() / "Caldrevin.ini").c_str());
        settings.lowQuality = GetParam().lowQuality ? 1 : 0;
        g_fileSystem = fileSystem.get();
        g_soundManager = soundManager.get();
        g_settings = &settings;
    }

    // Undoes SetUp from the end: the sound manager is destroyed while the file system and the
    // device are still there, and the device's own tear-down comes last.
    void TearDown() override
    {
        g_settings = nullptr;
        g_soundManager = nullptr;
        soundManager.reset();
        g_fileSystem = nullptr;
        g_renderDevice = nullptr;
        RenderGlTest::TearDown();
    }

    // Frames as the shell runs them, until the first one with the movie's picture: the reader and
    // the sound track start in real time, late on a loaded machine.
    bool DrawUntilTheFirstPicture(IntroMovie& intro)
    {
        // False means that the time ran out or the movie ended before a picture came.
        for (const HangGuard guard; !guard.Expired() && !intro.IsOver();) {
            device->Clear(0.0f, 0.0f, 0.0f);
            device->ClearDepth(1.0f);
            device->BeginScene();
            intro.Update();
            device->EndScene();
            // The player is asked after EndScene, so on success the back buffer already holds the
            // picture. IsOver comes first, so the player is not touched once the movie has ended.
            if (!intro.IsOver() && intro.GetPlayer()->HasVideoStarted()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // Declared first and so destroyed last, after the objects that work on its files.
    TempFolder folder;
    std::unique_ptr<FileSystem> fileSystem;
    std::unique_ptr<SoundManager> soundManager;
    Settings settings;
};

TEST_P(IntroMovieGl, TheLogoIsDrawnStretchedIntoTheMiddleBand)
{
    IntroMovie intro;
    ASSERT_TRUE(intro.Start());
    ASSERT_TRUE(DrawUntilTheFirstPicture(intro));
    device->ReadBackBuffer(0, 0, kWidth, kHeight, &frame);
    ASSERT_TRUE(frame.HasPixels());
    const Picture picture = PictureOf(frame);
    // Written before the checks, so the picture is there to look at when one of them fails.
    WriteBmp(ArtifactPath("movie", std::string("intro_") + GetParam().name + ".bmp"), picture.width, picture.height,
             picture.pixels, picture.pitch, picture.bytesPerPixel);
    // The band runs from y = 100 to 500 and its colours meet at 300, so the samples keep a few
    // rows away from each edge, where scaling may mix colours. The columns 2 and 797 show that the
    // picture reaches both sides. Black is exact because nothing is drawn there; the movie's
    // colours get a tolerance of 40.
    for (const i32 x : {2, 400, 797}) {
        SCOPED_TRACE(x);
        EXPECT_TRUE(Near(picture.At(x, 50), {0, 0, 0}, 0)) << "black above the band";
        EXPECT_TRUE(Near(picture.At(x, 104), {255, 0, 0}, 40)) << "red from the band's top";
        EXPECT_TRUE(Near(picture.At(x, 290), {255, 0, 0}, 40));
        EXPECT_TRUE(Near(picture.At(x, 310), {0, 0, 255}, 40)) << "blue below the middle";
        EXPECT_TRUE(Near(picture.At(x, 495), {0, 0, 255}, 40)) << "blue to the band's bottom";
        EXPECT_TRUE(Near(picture.At(x, 550), {0, 0, 0}, 0)) << "black below the band";
    }
    intro.Stop();
    EXPECT_TRUE(intro.IsOver());
}

INSTANTIATE_TEST_SUITE_P(Quality, IntroMovieGl,
    ::testing::Values(LogoCase {"Full", false}, LogoCase {"HalfHeight", true}),
    [](const ::testing::TestParamInfo<LogoCase>& info) { return info.param.name; });

} // namespace
