// The real program on a copy of <build>/Data: a start that cannot go on names the file it lacks
// and ends with status 1; a new game without its level package shows a message box; the close
// box keeps a game under way and writes nothing outside one, nor beside the executable. The logo
// movie runs on a clock of 100 ms per presented frame; pictures go to artifacts/startup/.

#include "app/Application.h"
#include "audio/SoundManager.h"
#include "compat/win32/Win32Profile.h"
#include "compat/d3d8/D3D8Testing.h"
#include "compat/win32/Win32Files.h"
#include "compat/win32/Win32Report.h"
#include "game/Game.h"
#include "graphics/RenderDevice.h"
#include "gui/CursorManager.h"
#include "gui/GuiHandler.h"
#include "gui/GuiManager.h"
#include "gui/GuiRoot.h"
#include "gui/GuiScreen.h"
#include "platform/Bitmap.h"
#include "platform/Settings.h"
#include "scene/Scene.h"
#include "screens/MainMenuHandler.h"
#include "tests/app/ProgramInstallation.h"
#include "tests/app/ScriptClock.h"
#include "tests/app/SystemPackage.h"
#include "tests/compat/win32/WindowTestEvents.h"
#include "tests/support/BmpWriter.h"
#include "tests/support/FileCallHook.h"
#include "tests/support/HangGuard.h"
#include "tests/support/OpenWatch.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr LONGLONG kFrameTicks = 100'000'000;
constexpr int kFrameLimit = 3000;

ScriptClockState g_clock(kFrameTicks);

LONGLONG ScriptClock()
{
    return g_clock.Read();
}

Game* TheGame()
{
    return static_cast<Game*>(g_game);
}

bool MainMenuShown()
{
    const Game* const game = TheGame();
    return game != nullptr && g_guiRoot != nullptr && g_guiRoot->Active() == game->MenuScreens()
        && game->MenuScreens()->Current() != nullptr && std::string(game->MenuScreens()->Current()->Name()) == "main_menu";
}

// The main menu is on screen with its fade in over and no fade out begun.
bool MainMenuSettled()
{
    if (!MainMenuShown()) {
        return false;
    }
    const auto* const menu = dynamic_cast<const MainMenuHandler*>(&TheGame()->MenuScreens()->Current()->Handler());
    return menu != nullptr && !menu->Fade().IsFadingIn() && !menu->Fade().IsLeaving();
}

// The frame about to be presented, under artifacts/startup/; the share of its pixels brighter than
// near-black.
double CaptureFrame(const std::string& name)
{
    Bitmap frame;
    g_renderDevice->ReadBackBuffer(0, 0, 800, 600, &frame);
    if (!frame.HasPixels()) {
        return 0.0;
    }
    WriteBmp(ArtifactPath("startup", name + ".bmp"), frame.Width(), frame.Height(), frame.Pixels(), frame.Pitch(), 3);
    int lit = 0;
    for (i32 y = 0; y < frame.Height(); ++y) {
        const u8* const row = frame.Pixels() + static_cast<std::ptrdiff_t>(y) * frame.Pitch();
        for (i32 x = 0; x < frame.Width(); ++x) {
            lit += row[x * 3] + row[x * 3 + 1] + row[x * 3 + 2] > 30 ? 1 : 0;
        }
    }
    return static_cast<double>(lit) / (frame.Width() * frame.Height());
}

std::set<std::string> FilesBelow(const fs::path& folder)
{
    std::set<std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        files.insert(fs::relative(entry.path(), folder).string());
    }
    return files;
}

// The program's window, taken on the main thread before each presented frame.
std::atomic<SDL_Window*> g_window {nullptr};

// The close box; from any thread.
void PushClose()
{
    SDL_Event close = window_test::WindowChange(g_window, SDL_WINDOWEVENT_CLOSE);
    SDL_PushEvent(&close);
}

class StartUpAndCloseGlTest : public testing::Test {
protected:
    void SetUp() override
    {
        installation.emplace(Installation(), root.Path() / "user", &ScriptClock);
        ASSERT_TRUE(installation->Ready()) << "build the sample_data target";
    }

    void TearDown() override { installation.reset(); }

    fs::path Installation() const { return root.Path() / "install"; }
    fs::path Config() const { return root.Path() / "user" / "config"; }
    fs::path UserData() const { return root.Path() / "user" / "data"; }

    // The system package made again from the sample's staged files, without one of them, or with
    // these bytes in its place when they are given.
    void RepackSystemWithout(const std::string& relative, const char* const replacement = nullptr) const
    {
        RepackSystem(Installation(), root.Path(), {{relative, replacement}});
    }

    // One start of the program; the step runs before each presented frame until it answers true.
    // The program's exit status and what it wrote on stderr.
    struct RunResult {
        i32 status = 0;
        std::string err;
    };
    static RunResult RunProgram(std::function<bool()> step)
    {
        int frames = 0;
        bool done = false;
        D3D8Overrides() = {};
        D3D8Overrides().beforePresent = [&] {
            g_window = SDL_GL_GetCurrentWindow();
            g_clock.NextFrame();
            if (!done && step) {
                done = step();
            }
            if (++frames == kFrameLimit) {
                ADD_FAILURE() << "the program was still running after " << kFrameLimit << " frames";
                SDL_Event quit = window_test::Quit();
                SDL_PushEvent(&quit);
            }
        };
        RunResult result;
        testing::internal::CaptureStderr();
        {
            Application application;
            result.status = application.Run();
        }
        result.err = testing::internal::GetCapturedStderr();
        D3D8Overrides() = {};
        return result;
    }

    // A step that closes the window once the main menu is shown.
    static bool CloseAtTheMainMenu()
    {
        if (!MainMenuShown()) {
            return false;
        }
        PushClose();
        return true;
    }

    // A new game from the main menu, then action on its fifth frame.
    static RunResult RunAGameThen(std::function<void()> action)
    {
        return RunProgram([gameFrames = 0, action = std::move(action)]() mutable {
            if (TheGame() == nullptr) {
                return false;
            }
            if (TheGame()->CurrentScene() == nullptr) {
                if (MainMenuShown()) {
                    EXPECT_TRUE(TheGame()->NewGame());
                }
                return false;
            }
            if (++gameFrames == 5) {
                action();
                return true;
            }
            return false;
        });
    }

    TempFolder root;
    std::optional<ProgramInstallation> installation;
};

struct MissingFile {
    const char* name;
    const char* removed;  // below the staged "System" package; null: the package itself
    const char* garbage;  // written as the package, or in place of the removed file, when set
    const char* named;    // below the installation
    bool boxed;           // the file is named in a message box too (once the window is open)
    const char* said = "is missing or cannot be read";  // of a boxed file
};

class MissingSystemFileGlTest : public StartUpAndCloseGlTest, public testing::WithParamInterface<MissingFile> {};

TEST_P(MissingSystemFileGlTest, EndsWithStatusOneNamingTheFile)
{
    const MissingFile& test = GetParam();
    const fs::path package = Installation() / "Data" / "System" / "system.kfl";
    if (test.removed != nullptr) {
        ASSERT_NO_FATAL_FAILURE(RepackSystemWithout(test.removed, test.garbage));
    } else if (test.garbage != nullptr) {
        std::ofstream(package, std::ios::binary | std::ios::trunc) << test.garbage;
    } else {
        ASSERT_TRUE(fs::remove(package));
    }
    std::vector<Win32ModalBox> boxes;
    const Win32ModalBoxPresenter previous =
        Win32SetModalBoxPresenter([&boxes](const Win32ModalBox& box) { boxes.push_back(box); });
    const RunResult run = RunProgram(nullptr);
    Win32SetModalBoxPresenter(previous);
    EXPECT_EQ(run.status, 1);
    const std::string diskPath = (Installation() / test.named).string();
    EXPECT_NE(run.err.find("caldrevin: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("\"" + diskPath + "\""), std::string::npos) << run.err;
    if (test.boxed) {
        const std::string named = "\"" + diskPath + "\", a file the game's interface needs, " + test.said;
        EXPECT_NE(run.err.find("caldrevin: " + named + "\n"), std::string::npos) << run.err;
        ASSERT_EQ(boxes.size(), 1u) << run.err;
        EXPECT_EQ(boxes[0].title, "ERROR");
        EXPECT_EQ(boxes[0].text, diskPath + ", a file the game's interface needs, " + test.said + ".");
    } else {
        EXPECT_TRUE(boxes.empty()) << boxes.size();
    }
    EXPECT_EQ(g_game, nullptr);
    EXPECT_EQ(g_settings, nullptr);
}

// The main menu's own file missing, damaged or without a button would leave nothing to press on the
// screen; the bar's, no way from a game to the menus.
INSTANTIATE_TEST_SUITE_P(
    StartUp, MissingSystemFileGlTest,
    testing::Values(
        MissingFile {"SystemPackage", nullptr, nullptr, "Data/System/system.kfl", false},
        MissingFile {"UnreadableSystemPackage", nullptr, "KFL10 but nothing more", "Data/System/system.kfl", false},
        MissingFile {"FontsList", "fonts/fonts.xml", nullptr, "Data/System/fonts/fonts.xml", true},
        MissingFile {"Font", "fonts/font_3.kfn", nullptr, "Data/System/fonts/font_3.kfn", true},
        MissingFile {"MenuScreens", "screens/main.xml", nullptr, "Data/System/screens/main.xml", true},
        MissingFile {"GameScreens", "screens/game.xml", nullptr, "Data/System/screens/game.xml", true},
        MissingFile {"MainMenuScreen", "screens/main_menu.xml", nullptr, "Data/System/screens/main_menu.xml", true},
        MissingFile {"DamagedMainMenuScreen", "screens/main_menu.xml", "<screen><button id=\"new_game\"",
                     "Data/System/screens/main_menu.xml", true},
        MissingFile {"MainMenuScreenWithoutControls", "screens/main_menu.xml", "<screen/>",
                     "Data/System/screens/main_menu.xml", true, "gives the main menu no button"},
        MissingFile {"MainMenuScreenWithoutAButton", "screens/main_menu.xml",
                     "<screen background=\"images\\menu_bg.kim\"><static id=\"title\" pos=\"10,10\"/></screen>",
                     "Data/System/screens/main_menu.xml", true, "gives the main menu no button"},
        MissingFile {"MainMenuScreenWithAButtonItDoesNotKnow", "screens/main_menu.xml",
                     "<screen><button id=\"play\" pos=\"10,10\" size=\"100,20\"/></screen>",
                     "Data/System/screens/main_menu.xml", true, "gives the main menu no button"},
        MissingFile {"DamagedBarScreen", "screens/adventure.xml", "<screen><button id=\"menu\" pos=",
                     "Data/System/screens/adventure.xml", true},
        MissingFile {"GameScreensWithoutTheBar", "screens/game.xml",
                     "<screens name=\"game\"><screen name=\"map\" file=\"map.xml\"/></screens>",
                     "Data/System/screens/game.xml", true, "gives a game no interface bar"}),
    [](const testing::TestParamInfo<MissingFile>& info) { return std::string(info.param.name); });

struct CursorsFile {
    const char* name;
    const char* garbage;  // written in place of the cursors file; null: no file
};

class CursorsFileGlTest : public StartUpAndCloseGlTest, public testing::WithParamInterface<CursorsFile> {};

// Without its cursors file the game is named once on stderr and plays on, from the main menu into a
// game, drawing no cursor.
TEST_P(CursorsFileGlTest, AMissingOrUnreadableCursorsFileIsNamedAndTheGamePlaysOnWithoutACursor)
{
    ASSERT_NO_FATAL_FAILURE(RepackSystemWithout("cursors/cursors.xml", GetParam().garbage));
    std::vector<Win32ModalBox> boxes;
    const Win32ModalBoxPresenter previous =
        Win32SetModalBoxPresenter([&boxes](const Win32ModalBox& box) { boxes.push_back(box); });
    i32 shapes = -1;
    const RunResult run = RunAGameThen([&shapes] {
        shapes = g_cursorManager != nullptr ? g_cursorManager->ShapeCount() : -1;
        CaptureFrame(std::string("no_cursors_file_") + GetParam().name);
        PushClose();
    });
    Win32SetModalBoxPresenter(previous);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(shapes, 0) << "a game was played, with no cursor shapes";
    const std::string diskPath = (Installation() / "Data" / "System" / "cursors" / "cursors.xml").string();
    const std::string line =
        "caldrevin: the cursors file \"" + diskPath + "\" is missing or cannot be read: no cursor is drawn\n";
    const std::size_t at = run.err.find(line);
    EXPECT_NE(at, std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("cursors.xml", at + line.size()), std::string::npos) << "said once: " << run.err;
    EXPECT_TRUE(boxes.empty()) << boxes.size();
    EXPECT_TRUE(fs::is_regular_file(UserData() / "Save" / "ruma.sav")) << "the game was under way";
}

INSTANTIATE_TEST_SUITE_P(StartUp, CursorsFileGlTest,
                         testing::Values(CursorsFile {"Missing", nullptr},
                                         CursorsFile {"Unreadable", "<cursors><cursor image="}),
                         [](const testing::TestParamInfo<CursorsFile>& info) { return std::string(info.param.name); });

// Another screen that cannot be read is named: the game goes on (the screen is not opened).
TEST_F(StartUpAndCloseGlTest, AScreenThatCannotBeReadIsNamedAndTheGameGoesOn)
{
    ASSERT_NO_FATAL_FAILURE(RepackSystemWithout("screens/options.xml", "<screen><button"));
    const RunResult run = RunProgram(CloseAtTheMainMenu);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("caldrevin: the screen file \"" +
                           (Installation() / "Data" / "System" / "screens" / "options.xml").string() +
                           "\" is missing or cannot be read: the screen \"options\" is not opened\n"),
              std::string::npos)
        << run.err;
}

TEST_F(StartUpAndCloseGlTest, TheCloseBoxDuringAGameWritesTheCurrentGame)
{
    const std::set<std::string> installed = FilesBelow(Installation());
    const RunResult run = RunAGameThen([] {
        CaptureFrame("close_during_game");
        PushClose();
    });
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::is_regular_file(UserData() / "Save" / "ruma.sav")) << run.err;
    EXPECT_EQ(FilesBelow(Installation()), installed) << "nothing is written beside the executable";
    EXPECT_TRUE(fs::is_regular_file(Config() / "Caldrevin.ini")) << "the settings are written at the end";
}

struct CloseRequest {
    const char* name;
    std::function<void()> send;
};

class CloseRequestGlTest : public StartUpAndCloseGlTest, public testing::WithParamInterface<CloseRequest> {};

// A hang-up (the terminal closed) and SIGTERM end the game as the close box does: saved.
TEST_P(CloseRequestGlTest, EndsAGameUnderWayWithTheCurrentGameSaved)
{
    const RunResult run = RunAGameThen(GetParam().send);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::is_regular_file(UserData() / "Save" / "ruma.sav")) << run.err;
    EXPECT_TRUE(fs::is_regular_file(Config() / "Caldrevin.ini"));
    EXPECT_EQ(FilesBelow(UserData() / "Save"), std::set<std::string>{"ruma.sav"}) << "no temporary file is left";
}

INSTANTIATE_TEST_SUITE_P(
    Close, CloseRequestGlTest,
    testing::Values(CloseRequest {"CloseBox", PushClose}, CloseRequest {"HangUp", [] { std::raise(SIGHUP); }},
                    CloseRequest {"Terminate", [] { std::raise(SIGTERM); }}),
    [](const testing::TestParamInfo<CloseRequest>& info) { return std::string(info.param.name); });

// A request to close that comes while RESUME reads the current game (sent as its first read of the
// file begins) ends the load there: the game is not resumed, the program ends at once, and the save
// stays whole in its place, neither kept aside nor written over.
TEST_P(CloseRequestGlTest, DuringTheLoadOfTheCurrentGameEndsTheProgramWithTheSaveInPlace)
{
    const fs::path save = UserData() / "Save" / "ruma.sav";
    std::atomic<bool> armed {false};
    std::atomic<bool> sent {false};
    // Set while the program's threads do not run yet.
    SetFileReadHookForTesting([&armed, &sent, send = GetParam().send, savePath = save.string()](const std::string& diskPath) {
        if (diskPath == savePath && armed && !sent.exchange(true)) {
            send();
        }
    });
    std::string saved;
    bool resumed = true;
    const RunResult run = RunProgram([&, phase = 0, gameFrames = 0]() mutable {
        Game* const game = TheGame();
        if (game == nullptr) {
            return false;
        }
        if (phase == 0 && MainMenuShown()) {
            EXPECT_TRUE(game->NewGame());
            phase = 1;
        } else if (phase == 1 && game->CurrentScene() != nullptr && ++gameFrames == 5) {
            game->OpenGameMenu();
            phase = 2;
        } else if (phase == 2) {
            game->ReturnToMainMenu();
            saved = ReadFileBytes(save);
            phase = 3;
        } else if (phase == 3 && MainMenuSettled()) {
            armed = true;
            resumed = game->ResumeGame() || game->CurrentScene() != nullptr;
            armed = false;
            return true;
        }
        return false;
    });
    SetFileReadHookForTesting({});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(sent) << "the request came during the load";
    EXPECT_FALSE(resumed);
    EXPECT_FALSE(saved.empty());
    EXPECT_EQ(ReadFileBytes(save), saved);
    EXPECT_EQ(FilesBelow(UserData() / "Save"), std::set<std::string>{"ruma.sav"}) << "nothing kept aside or left";
    EXPECT_NE(run.err.find("caldrevin: the load of \"" + save.string() + "\" is stopped: the program is asked to close\n"),
              std::string::npos)
        << run.err;
}

// A message box up over the game (a new game that cannot start) gives way to SIGTERM, a hang-up and
// the close box: the box goes and the program ends.
TEST_P(CloseRequestGlTest, AMessageBoxDoesNotHoldTheProgramOpen)
{
    ASSERT_TRUE(fs::remove(Installation() / "Data" / "level_00" / "level_00.kfl"));
    std::atomic<bool> gaveWay {false};
    const Win32ModalBoxPresenter previous = Win32SetModalBoxPresenter([&gaveWay, send = GetParam().send](const Win32ModalBox& box) {
        send();
        // The program's thread sees the request in real time, late on a loaded machine.
        for (const HangGuard guard; !guard.Expired() && box.closing != nullptr && !*box.closing;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        gaveWay = box.closing != nullptr && *box.closing;
    });
    bool asked = false;
    const RunResult run = RunProgram([&asked] {
        if (asked || !MainMenuShown()) {
            return false;
        }
        GuiScreen* const menu = TheGame()->MenuScreens()->Current();
        menu->Handler().OnEvent(menu->Handler().IdOf("new_game"), 0);
        asked = true;
        return true;
    });
    Win32SetModalBoxPresenter(previous);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(asked);
    EXPECT_TRUE(gaveWay) << "the box was told to go";
    EXPECT_TRUE(fs::is_regular_file(Config() / "Caldrevin.ini")) << "the program ended normally";
}

// A save or a settings write killed before its rename leaves its temporary file beside the file;
// the next start removes those of processes that no longer run and leaves the files alone. The
// settings are then written once.
TEST_F(StartUpAndCloseGlTest, LeftoversOfKilledSavesAndSettingsWritesAreRemovedAtTheNextStart)
{
    const fs::path save = UserData() / "Save";
    fs::create_directories(save / "level_00");
    fs::create_directories(Config());
    for (const char* name : {"ruma.sav.tmp", "ruma.sav.2147483646.tmp", "ruma.sav", "level_00/ruma_03.sav.tmp",
                             "level_00/ruma_03.sav"}) {
        std::ofstream(save / name, std::ios::binary) << "SAV1";
    }
    for (const char* name : {"Caldrevin.ini", "Caldrevin.ini.tmp", "Caldrevin.ini.2147483646.tmp"}) {
        std::ofstream(Config() / name, std::ios::binary) << "[GAME]\r\nSubtitle=false\r\n";
    }
    FileCallHookScope hook;
    const RunResult run = RunProgram(CloseAtTheMainMenu);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(fs::exists(save / "ruma.sav.tmp"));
    EXPECT_FALSE(fs::exists(save / "ruma.sav.2147483646.tmp"));
    EXPECT_FALSE(fs::exists(save / "level_00" / "ruma_03.sav.tmp"));
    EXPECT_TRUE(fs::exists(save / "ruma.sav"));
    EXPECT_TRUE(fs::exists(save / "level_00" / "ruma_03.sav"));
    EXPECT_NE(run.err.find((save / "level_00" / "ruma_03.sav.tmp").string() + "\", left by a save that did not finish"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(FilesBelow(Config()), std::set<std::string>{"Caldrevin.ini"});
    EXPECT_NE(run.err.find((Config() / "Caldrevin.ini.tmp").string() +
                           "\", left by a settings write that did not finish, is removed"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(hook.Count(FileCall::kRename), 1) << "the settings file is written once";
}

// A settings file far larger than any real one is not read: the program says so, keeps it aside,
// starts with the defaults and writes them at the end. The settings file is opened once at the
// start and once at the end, whoever reads it.
TEST_F(StartUpAndCloseGlTest, ASettingsFileTooLargeIsKeptAsideAndTheDefaultsAreWritten)
{
    fs::create_directories(Config());
    const fs::path ini = Config() / "Caldrevin.ini";
    const std::string head = "[Display]\r\nFullScr=false\r\n[SOUND]\r\nMusic=5\r\n;";
    std::ofstream(ini, std::ios::binary) << head << std::string(2u << 20, 'x') << "\r\n";
    const std::uintmax_t size = fs::file_size(ini);
    OpenWatch watch;
    bool defaults = false;
    const RunResult run = RunProgram([&defaults] {
        if (MainMenuShown()) {
            defaults = g_settings->fullScreen == 1 && g_soundManager->GetCategoryVolume(kSoundMusic) == 32;
            PushClose();
            return true;
        }
        return false;
    });
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(std::count(watch.Opened().begin(), watch.Opened().end(), ini.string()), 2)
        << "once at the start, once to write at the end";
    EXPECT_TRUE(defaults) << "full screen and the music's default volume";
    EXPECT_NE(run.err.find("caldrevin: the settings file \"" + ini.string() + "\" holds more than the 1048576 bytes a "
                           "settings file may hold; it is kept as \"" + ini.string() + ".bad\""),
              std::string::npos)
        << run.err;
    EXPECT_EQ(fs::file_size(Config() / "Caldrevin.ini.bad"), size) << "kept as it was";
    EXPECT_LT(fs::file_size(ini), 1000u) << "a new settings file of the defaults";
    char fullScreen[16] = {};
    GetPrivateProfileStringA("Display", "FullScr", "", fullScreen, sizeof fullScreen, ini.c_str());
    EXPECT_STREQ(fullScreen, "True");
}

// A full disk on closing: the game cannot be saved, the settings cannot be written, and standard
// error says both; nothing is left half-written.
TEST_F(StartUpAndCloseGlTest, SavesAndSettingsThatCannotBeWrittenOnClosingAreSaid)
{
    FileCallHookScope fullDisk;
    fullDisk.Fail(FileCall::kWrite, ENOSPC);
    const RunResult run = RunAGameThen(PushClose);
    EXPECT_EQ(run.status, 0) << run.err;
    const fs::path currentGame = UserData() / "Save" / "ruma.sav";
    EXPECT_NE(run.err.find("caldrevin: the save \"" + currentGame.string() + "\" could not be written: the disk is full\n"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("caldrevin: the game could not be saved before closing: what was played since the last "
                           "save is lost\n"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("caldrevin: the settings could not be written to \"" + (Config() / "Caldrevin.ini").string() +
                           "\": the disk is full\n"),
              std::string::npos)
        << run.err;
    EXPECT_TRUE(fs::is_empty(UserData() / "Save"));
    EXPECT_TRUE(FilesBelow(Config()).empty());
}

TEST_F(StartUpAndCloseGlTest, TheCloseBoxOutsideAGameWritesNoGame)
{
    int menuFrames = 0;
    const RunResult run = RunProgram([&menuFrames] {
        if (MainMenuShown() && ++menuFrames == 5) {
            CaptureFrame("close_in_main_menu");
            PushClose();
            return true;
        }
        return false;
    });
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::is_directory(UserData() / "Save"));
    EXPECT_TRUE(fs::is_empty(UserData() / "Save"));
}

TEST_F(StartUpAndCloseGlTest, ANewGameWithoutItsLevelPackageShowsAMessageBoxAndTheMainMenuAgain)
{
    ASSERT_TRUE(fs::remove(Installation() / "Data" / "level_00" / "level_00.kfl"));
    std::vector<Win32ModalBox> boxes;
    const Win32ModalBoxPresenter previous =
        Win32SetModalBoxPresenter([&boxes](const Win32ModalBox& box) { boxes.push_back(box); });
    // The menu fades in over a second of real time: its fade tells when it is lit, however slow
    // the frames come.
    int settledFrames = 0;
    bool asked = false;
    double litAgain = 0.0;
    const RunResult run = RunProgram([&] {
        if (!MainMenuSettled() || (asked && boxes.empty())) {
            settledFrames = 0;
            return false;
        }
        if (++settledFrames < 2) {
            return false;
        }
        if (!asked) {
            CaptureFrame("missing_level_main_menu");
            GuiScreen* const menu = TheGame()->MenuScreens()->Current();
            menu->Handler().OnEvent(menu->Handler().IdOf("new_game"), 0);
            asked = true;
            settledFrames = 0;
            return false;
        }
        litAgain = CaptureFrame("missing_level_main_menu_again");
        PushClose();
        return true;
    });
    Win32SetModalBoxPresenter(previous);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string package = (Installation() / "Data" / "level_00" / "level_00.kfl").string();
    ASSERT_EQ(boxes.size(), 1u) << run.err;
    EXPECT_EQ(boxes[0].title, "ERROR");
    EXPECT_NE(boxes[0].text.find(package), std::string::npos) << boxes[0].text;
    EXPECT_NE(run.err.find("caldrevin: a new game cannot start: \"" + package + "\""), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("caldrevin: the package \"" + package + "\" of level_00 is missing"), std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("the scene"), std::string::npos) << "the package is named, not the data folder";
    EXPECT_FALSE(fs::exists(UserData() / "Save" / "ruma.sav"));
    EXPECT_GT(litAgain, 0.9) << "the main menu is drawn again";
}

}  // namespace
