// The sample's options screen and town map drawn from the built <build>/Data by their real
// handlers, written under artifacts/screens/.

#include "audio/SoundManager.h"
#include "compat/dsound/DSoundTest.h"
#include "compat/win32/Win32Module.h"
#include "game/LevelContent.h"
#include "gui/GuiScreen.h"
#include "platform/FileSystem.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "screens/GuiHandlerFactory.h"
#include "screens/MapHandler.h"
#include "screens/OptionsHandler.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeGame.h"
#include "tests/support/GuiGlTest.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

using render_test::Near;

// Runs real handlers on a real device with sound output switched off. The globals the handlers
// reach are pointed at this fixture's members in SetUp and must be taken back in TearDown before
// those members go away.
class OwnScreensGlTest : public gl_test::GuiGlTest {
protected:
    void SetUp() override
    {
        gl_test::GuiGlTest::SetUp();
        // A fatal failure in the base SetUp just returns from that function, so it has to be
        // checked here before the rest is built on it.
        if (HasFatalFailure()) {
            return;
        }
        CopyBounded(settings.language, "en");
        settings.display = render_test::WindowedMode();
        settings.transSpeed = OptionsHandler::kTurnNormal;
        g_settings = &settings;
        g_game = &game;
        DirectSoundTestOptions options;
        // The tests need no sound device this way, yet the manager still keeps the category
        // volumes the sliders show. The option must be set before the manager is created.
        options.unavailable = true;
        SetDirectSoundTestOptions(options);
        // The sound settings file lies in a temporary folder, so a run neither reads nor changes a
        // user's own file.
        const std::string ini = (user.Path() / "sound.ini").string();
        soundManager = std::make_unique<SoundManager>(nullptr, ini.c_str());
        g_soundManager = soundManager.get();
    }

    void TearDown() override
    {
        // TearDown also runs after a failed SetUp, when no screens were opened and this is still
        // null. The screens go first, while the globals used by their handlers are still set.
        if (manager != nullptr) {
            manager->Release();
        }
        // The global is cleared before its object is destroyed, so it does not point at freed
        // memory in between.
        g_soundManager = nullptr;
        soundManager.reset();
        SetDirectSoundTestOptions(DirectSoundTestOptions {});
        // Level content is global, and what the map test loads would otherwise remain for later
        // tests.
        g_levelContent.Clear();
        g_game = nullptr;
        g_settings = nullptr;
        gl_test::GuiGlTest::TearDown();
        SetModuleFolderForTesting(nullptr);
    }

    void OpenData() override
    {
        ASSERT_TRUE(std::filesystem::is_directory(std::filesystem::path(CALDREVIN_BINARY_DIR) / "Data"))
            << "build the sample_data target";
        // Makes the build folder act as the program's folder until TearDown resets it.
        SetModuleFolderForTesting(CALDREVIN_BINARY_DIR);
        fileSystem.reset(CreateFileSystem("Data"));
        g_fileSystem = fileSystem.get();
        ASSERT_TRUE(g_fileSystem->Mount("System\\system.kfl"));
        ASSERT_TRUE(g_fileSystem->Mount("level_00\\level_00.kfl"));
    }

    void Open(const char* screensFile)
    {
        // A fatal failure leaves just the function it occurs in. This wrapper passes it on to
        // Open, and the tests wrap Open in the same way to stop as well.
        ASSERT_NO_FATAL_FAILURE(OpenScreens("system\\cursors\\cursors.xml", "System\\fonts\\fonts.xml", screensFile,
                                            g_guiHandlerFactory, manager));
    }

    void Draw(const char* name)
    {
        ASSERT_NO_FATAL_FAILURE(DrawFrame([&] { root->Update(); }, "screens", name));
    }

    // Some pixel of the rectangle is near the colour.
    bool RegionHas(const i32 left, const i32 top, const i32 right, const i32 bottom, const render_test::Rgb& colour) const
    {
        const render_test::Picture screen = render_test::PictureOf(frame);
        // Right and bottom are exclusive. The scan ends at the first match, which suits text: its
        // colour must occur somewhere in the area, without fixing which pixels the glyphs cover.
        for (i32 y = top; y < bottom; ++y) {
            for (i32 x = left; x < right; ++x) {
                if (Near(screen.At(x, y), colour, 40)) {
                    return true;
                }
            }
        }
        return false;
    }

    Settings settings;
    FakeClock clock;
    FakeGame game;
    TempFolder user;
    std::unique_ptr<SoundManager> soundManager;
    GuiManager* manager = nullptr;
};

TEST_F(OwnScreensGlTest, TheOptionsScreenShowsTheVolumesAndChoicesAndSurvivesADisplayChange)
{
    // The full volume is 64, so 48 fills three quarters of the music slider and 16 a quarter of
    // the noise slider.
    g_soundManager->SetCategoryVolume(kSoundMusic, 48);
    g_soundManager->SetCategoryVolume(kSoundNoise, 16);
    ASSERT_NO_FATAL_FAILURE(Open("System\\screens\\main.xml"));
    manager->Open("options");
    ASSERT_NO_FATAL_FAILURE(Draw("options.bmp"));
    render_test::Picture screen = render_test::PictureOf(frame);
    EXPECT_TRUE(Near(screen.At(5, 300), {120, 110, 80}, 16)) << "the menu background";
    // The music stripe (row 178) is filled three quarters along, the noise stripe (row 118) a quarter.
    EXPECT_TRUE(Near(screen.At(500, 188), {200, 155, 50}, 40)) << "music filled at 48 of 64";
    EXPECT_TRUE(Near(screen.At(600, 188), {22, 22, 35}, 20)) << "music empty past its value";
    EXPECT_TRUE(Near(screen.At(340, 128), {200, 155, 50}, 40));
    EXPECT_TRUE(Near(screen.At(500, 128), {22, 22, 35}, 20)) << "noise empty past a quarter";
    EXPECT_TRUE(RegionHas(390, 358, 570, 384, {255, 240, 160})) << "the aliasing label is written";

    // The smallest multisample count the framebuffer offers, if any.
    const u32 mask = device->GetMultiSampleMask();
    i32 smallest = 0;
    // Counting down leaves the smallest offered count as the last one stored. With 2 and 4
    // offered, the value becomes 4, stays at 3, and ends as 2; with none offered it remains 0.
    for (i32 count = OptionsHandler::kMaxSamples; count >= 2; --count) {
        smallest = (mask & (1u << (count - 1))) != 0 ? count : smallest;
    }
    GuiScreen* const options = manager->Find("options");
    // Events go straight to the handler, without mouse positions. The three choices come first,
    // because Apply is what writes them and changes the display.
    options->Handler().OnEvent(OptionsHandler::kAliasingUp, 0);
    options->Handler().OnEvent(OptionsHandler::kColorDown, 0);
    options->Handler().OnEvent(OptionsHandler::kTurnSpeedUp, 0);
    options->Handler().OnEvent(OptionsHandler::kApply, 0);
    EXPECT_EQ(settings.transSpeed, OptionsHandler::kTurnFast);
    EXPECT_EQ(settings.display.bitsPerPixel, 0) << "a window keeps the desktop's format";
    EXPECT_EQ(settings.display.multiSampleType, smallest) << "mask " << mask;
    // Apply has closed the screen, so it is opened again. Drawing it after the display change and
    // testing the same pixels shows that its pictures and slider values are still there.
    manager->Open("options");
    ASSERT_NO_FATAL_FAILURE(Draw("options_after_display_change.bmp"));
    screen = render_test::PictureOf(frame);
    EXPECT_TRUE(Near(screen.At(5, 300), {120, 110, 80}, 16)) << "textures live on after SetDisplay";
    EXPECT_TRUE(Near(screen.At(500, 188), {200, 155, 50}, 40));
}

TEST_F(OwnScreensGlTest, TheMapShowsThePinsOfKnownPlacesAndTheHoveredLabel)
{
    // Loaded before the map is opened, because the places behind the pins come from the level's
    // content.
    ASSERT_TRUE(g_levelContent.Load("level_00"));
    game.DeclareVariable("map_court", 1);
    game.DeclareVariable("map_gate", 1);
    game.DeclareVariable("map_far_end", 0);
    ASSERT_NO_FATAL_FAILURE(Open("System\\screens\\game.xml"));
    manager->Open("map");
    // Sent after the opening, since each show hides the labels. The second pin is the gatehouse's.
    manager->Find("map")->Handler().OnEvent(MapHandler::kFirstPin + 1, kGuiEventMouseEnter);
    ASSERT_NO_FATAL_FAILURE(Draw("map.bmp"));
    const render_test::Picture screen = render_test::PictureOf(frame);
    EXPECT_TRUE(Near(screen.At(196, 236), {200, 30, 30}, 30)) << "the courtyard's pin";
    EXPECT_TRUE(Near(screen.At(576, 196), {200, 30, 30}, 30)) << "the gatehouse's pin";
    // The tolerance is wider than for the visible pins, which makes this check stricter: even a
    // roughly red pixel would fail it.
    EXPECT_FALSE(Near(screen.At(376, 416), {200, 30, 30}, 60)) << "the far end is not known yet";
    EXPECT_TRUE(RegionHas(505, 218, 645, 242, {255, 240, 160})) << "the hovered gatehouse's label";
    // This area lies at the same offset from its pin as the gatehouse's label area does, from 71
    // pixels left to 69 right and 22 to 46 below, so the two checks are comparable.
    EXPECT_FALSE(RegionHas(125, 258, 265, 282, {255, 240, 160})) << "the courtyard's label stays hidden";
    EXPECT_TRUE(game.WasCalled("LockScreen(true)"));
}

}  // namespace
