/*
 * Takes the program from start-up to exit status. Run reads the settings, checks the data through
 * InitData, opens the window, builds the engine through InitEngine and hands control to the
 * message pump, which calls back OnFrame. OnFrame plays the intro first; once that is over,
 * StartGame makes the Game that later frames run. The engine objects live in globals that Shutdown
 * and ReleaseData clear, and both also run after a start-up that stopped part way. cannotRun
 * becomes exit status 1, while quit is how a frame asks for the end.
 */
#include "app/Application.h"

#include "app/AppInfo.h"
#include "app/IntroMovie.h"
#include "audio/SoundManager.h"
#include "game/Game.h"
#include "graphics/RenderDevice.h"
#include "graphics/ResourceManager.h"
#include "compat/win32/Win32Errors.h"
#include "compat/win32/Win32Files.h"
#include "compat/win32/Win32Module.h"
#include "compat/win32/Win32Path.h"
#include "compat/win32/Win32Stderr.h"
#include "compat/win32/Win32TempFiles.h"
#include "compat/win32/Win32UserFolders.h"
#include "platform/DiskPaths.h"
#include "platform/Exception.h"
#include "platform/FileSystem.h"
#include "platform/InputDevice.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "puzzles/LevelLogicTable.h"
#include "puzzles/PuzzleFactory.h"
#include "scene/NodeFactory.h"
#include "screens/GuiHandlerFactory.h"

#include <cstdio>
#include <string>
#include <string_view>

i32 g_frameCounter = 0;

namespace {

constexpr const char* kDataFolder = "Data";
constexpr const char* kSystemPackage = "System\\system.kfl";
constexpr i32 kScreenWidth = 800;
constexpr i32 kScreenHeight = 600;
constexpr i32 kIconResource = 101;
constexpr i32 kCursorResource = 201;
constexpr i32 kFirstRunRefreshRate = 83;

char g_dataBinPath[kPathFieldSize] = {};

bool IsFile(const char* path)
{
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool IsFolder(const char* path)
{
    const DWORD attributes = GetFileAttributesA(path);
    // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit included, so without the first
    // test a missing path would pass for a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A settings write cut short leaves its temporary file; the settings file itself is whole.
void RemoveLeftoverSettingsWrites()
{
    for (const std::string& removed : RemoveLeftoverTemporaries(SettingsFilePath())) {
        SayOnStderr("caldrevin: \"%s\", left by a settings write that did not finish, is removed\n",
                    removed.c_str());
    }
}

// What is wrong with a file the game's interface needs, as the player is told.
const char* InterfaceFaultText(const Game::InterfaceFault fault)
{
    // There is no default label, so a compiler that warns about switches can point out a new
    // fault. The texts are sentence endings: both callers put the file's path in front.
    switch (fault) {
    case Game::InterfaceFault::kNoMainMenuButton:
        return "gives the main menu no button";
    case Game::InterfaceFault::kNoInterfaceBar:
        return "gives a game no interface bar";
    case Game::InterfaceFault::kMissingOrUnreadable:
        break;
    }
    return "is missing or cannot be read";
}

// Without the file the game shows no menu at all: the box names it before the program ends.
void ShowMissingInterfaceFileBox(const std::string& diskPath, const Game::InterfaceFault fault)
{
    std::string text;
    // MessageBoxA takes single-byte text, so the UTF-8 path is converted first; what is appended
    // after it is plain ASCII.
    Utf8ToCp1250(diskPath, text);
    text.append(", a file the game's interface needs, ").append(InterfaceFaultText(fault)).append(".");
    MessageBoxA(nullptr, text.c_str(), "ERROR", MB_ICONERROR);
}

}  // namespace

const char* DataBinPath()
{
    char modulePath[kPathFieldSize] = {};
    GetModuleFileNameA(nullptr, modulePath, sizeof modulePath);
    const std::string_view module(modulePath);
    const std::size_t separator = module.rfind('\\');
    const std::string_view folder = separator == std::string_view::npos ? std::string_view() : module.substr(0, separator);
    // The view is not terminated at the cut, so its length is passed as the precision; a bare %s
    // would print the file name too.
    std::snprintf(g_dataBinPath, sizeof g_dataBinPath, "%.*s\\Data\\Bin", static_cast<int>(folder.size()), folder.data());
    return g_dataBinPath;
}

Application::Application()
{
    fpsCounter.Start();
}

// Teardown mirrors set-up by nesting: each block undoes only what its own condition achieved. The
// settings outlive everything else because the engine reads them while running and they are
// written last.
i32 Application::Run()
{
    PrepareUserFolders();
    g_settings = new Settings();
    RemoveLeftoverSettingsWrites();
    // The file is read once here and held: the sound manager reads it from memory, and what it and
    // the settings write at the end reaches the file in one write.
    g_settings->Read();

    AppWindow mainWindow;
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    mainWindow.className = "_KoRVID_WINDOW_";
    mainWindow.title = "CALDREVIN";
    mainWindow.icon = LoadIconA(instance, MAKEINTRESOURCEA(kIconResource));
    mainWindow.cursor = LoadCursorA(instance, MAKEINTRESOURCEA(kCursorResource));
    mainWindow.background = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    // Points at a local of this function, so it is valid only until Run returns and is nulled
    // before that.
    window = &mainWindow;

    if (InitData()) {
        const bool fullScreen = g_settings->fullScreen != 0;
        mainWindow.windowStyle = fullScreen ? (WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN)
                                            : (WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX
                                               | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
        if (mainWindow.Register() != 0) {
            i32 x = 0;
            i32 y = 0;
            i32 width = kScreenWidth;
            i32 height = kScreenHeight;
            if (!fullScreen) {
                // The frame and caption are added around the 800 by 600 picture before centring:
                // with a 3-pixel frame on a screen 1024 wide, width is 806 and x is 109.
                width += 2 * GetSystemMetrics(SM_CXDLGFRAME);
                height += 2 * GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYCAPTION);
                x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
                y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
            }
            if (mainWindow.Create(x, y, width, height)) {
                ShowWindow(mainWindow.GetHandle(), SW_SHOWNORMAL);
                UpdateWindow(mainWindow.GetHandle());
                // The exceptions are thrown as pointers, so the handler must call Release after
                // showing one. Catching here, inside the window's lifetime, lets the engine and
                // the window still be taken down below.
                try {
                    if (InitEngine()) {
                        mainWindow.PumpMessages(this);
                    } else {
                        cannotRun = true;
                    }
                } catch (IException* exception) {
                    exception->Show();
                    exception->Release();
                    cannotRun = true;
                }
                // Runs after a normal end, a failed InitEngine and a caught exception alike, and
                // before Destroy, since the input, render and sound devices were made on this
                // window.
                Shutdown();
                mainWindow.Destroy();
            } else {
                SayOnStderr("caldrevin: no window can be opened: %s\n", Win32WindowFailure());
                cannotRun = true;
            }
            mainWindow.Unregister();
        } else {
            cannotRun = true;
        }
    }
    // Stands outside the InitData test because InitData can fail after it has already made the
    // file system.
    ReleaseData();
    window = nullptr;

    if (!g_settings->Write()) {
        SayOnStderr("caldrevin: the settings could not be written to \"%s\": %s\n",
                    DiskPathOf(SettingsFilePath()).c_str(), DescribeFileError(GetLastError()));
    }
    delete g_settings;
    g_settings = nullptr;
    return cannotRun ? 1 : 0;
}

// The order matters: the file system must exist before the system package is mounted on it. A
// failure returns at once and leaves what was made to ReleaseData.
bool Application::InitData()
{
    char dataPath[kPathFieldSize] = {};
    ResolvePath(kDataFolder, dataPath);
    if (!IsFolder(dataPath)) {
        std::string diskPath;
        ToDiskPath(dataPath, diskPath);
        SayOnStderr("caldrevin: the data folder \"%s\" is missing\n", diskPath.c_str());
        cannotRun = true;
        return false;
    }
    g_fileSystem = CreateFileSystem(kDataFolder);
    if (g_fileSystem == nullptr) {
        cannotRun = true;
        return false;
    }
    if (!g_fileSystem->Mount(kSystemPackage)) {
        SayOnStderr("caldrevin: the system package \"%s\" is missing or cannot be read\n",
                    DataFileDiskPath(kSystemPackage).c_str());
        cannotRun = true;
        return false;
    }
    LoadLanguage(*g_settings);
    g_appInfo = new AppInfo();
    if (!g_appInfo->Init()) {
        cannotRun = true;
        return false;
    }
    return true;
}

// Builds the devices in order of need: the input, render and sound devices take the window's
// handle or the window, and the intro comes last because its Start uses the file system, the sound
// manager and the render device. A false return cleans up nothing here; Run calls Shutdown for
// that.
bool Application::InitEngine()
{
    g_inputDevice = CreateInputDevice(window->GetHandle());
    if (g_inputDevice == nullptr) {
        SayOnStderr("caldrevin: the input device cannot be made\n");
        return false;
    }
    if (!CreateResourceManager(true)) {
        SayOnStderr("caldrevin: the resource manager cannot be made\n");
        return false;
    }
    if (!CreateRenderDevice(&g_renderDevice, "dx8") || !g_renderDevice->Init(window)) {
        SayOnStderr("caldrevin: the render device cannot be made\n");
        return false;
    }
    if (!SetUpDisplay()) {
        return false;
    }
    SetDefaultRenderStates(g_renderDevice);
    const f32 viewport[4] = {0.0f, 0.0f, static_cast<f32>(kScreenWidth), static_cast<f32>(kScreenHeight)};
    g_renderDevice->SetViewport(viewport);
    g_renderDevice->SetTextureMode(TextureModeKind::Filter, static_cast<u32>(TextureFilter::Trilinear));
    g_renderDevice->SetState(RenderState::Ambient, 0);
    g_renderDevice->SetState(RenderState::ZFunc, static_cast<u32>(CompareFunc::LessEqual));

    g_soundManager = new SoundManager(window->GetHandle());
    if (!g_soundManager->IsReady()) {
        SayOnStderr("caldrevin: no audio device can be opened\n");
        return false;
    }
    intro = new IntroMovie();
    if (!intro->Start()) {
        cannotRun = true;
        return false;
    }
    return true;
}

bool Application::SetUpDisplay()
{
    // A reference into the settings, not a copy, so a mode changed here is also what Run hands to
    // the final write.
    DisplayMode& mode = g_settings->display;
    // Without a settings file there is no chosen mode, so a search starts from the first-run
    // refresh rate. Its result is not tested, as SetDisplay below decides whether the mode works.
    if (!IsFile(SettingsFilePath())) {
        mode.refreshRate = kFirstRunRefreshRate;
        g_renderDevice->FindDisplayMode(&mode, true);
    }
    if (g_renderDevice->SetDisplay(&mode)) {
        return true;
    }
    // Second chance for a stored mode that the device refuses: search for another one and try once
    // more before telling the player.
    if (g_renderDevice->FindDisplayMode(&mode, true) && g_renderDevice->SetDisplay(&mode)) {
        return true;
    }
    MessageBoxA(window->GetHandle(), g_renderDevice->GetLastErrorText(), "ERROR", MB_ICONERROR);
    return false;
}

// Each pass draws either the intro or the game between BeginScene and EndScene. The close request
// is handled after that, so it is honoured even when the device check failed and nothing was
// drawn.
void Application::OnFrame()
{
    if (!g_renderDevice->CheckDevice()) {
        quit = 1;
    } else {
        g_renderDevice->Clear(0.0f, 0.0f, 0.0f);
        g_renderDevice->ClearDepth(1.0f);
        g_renderDevice->BeginScene();
        if (intro != nullptr) {
            intro->Update();
            if (intro->IsOver()) {
                // The intro is deleted before the game is made, which gives back its sound slot.
                // The new game draws nothing in this pass; its first Frame comes with the next
                // one.
                delete intro;
                intro = nullptr;
                StartGame();
            }
        } else if (game != nullptr && !game->Frame()) {
            quit = 1;
        }
        g_renderDevice->EndScene();
        g_renderDevice->Present();
    }
    if (window->closeRequested != 0) {
        // Cleared so that one click on the close box leads to one save.
        window->closeRequested = 0;
        SaveGameBeforeClosing();
        quit = 1;
    }
    ++g_frameCounter;
    UpdateFpsTitle();
}

void Application::SaveGameBeforeClosing()
{
    if (game == nullptr || g_renderDevice == nullptr) {
        return;
    }
    // The save gets a scene of its own because OnFrame has already ended the frame's scene. During
    // the intro there is no game, and the function has returned above.
    g_renderDevice->BeginScene();
    if (game->SaveBeforeClosing() == Game::CloseSave::kFailed) {
        SayOnStderr("caldrevin: the game could not be saved before closing: what was played since the last "
                    "save is lost\n");
    }
    g_renderDevice->EndScene();
}

// Averages over a little more than a second: 90 frames in 1.5 seconds show as 60.0 FPS, then count
// and clock restart together. The early return keeps the divisor above 1. In full screen the count
// is never reset.
void Application::UpdateFpsTitle()
{
    if (g_settings->fullScreen != 0) {
        return;
    }
    const f64 elapsed = fpsCounter.Elapsed();
    if (elapsed <= 1.0) {
        return;
    }
    char title[64] = {};
    std::snprintf(title, sizeof title, "%.1f FPS", static_cast<f64>(g_frameCounter) / elapsed);
    SetWindowTextA(window->GetHandle(), title);
    g_frameCounter = 0;
    fpsCounter.Restart();
}

// Two failures end the program here: Init returning false, and an Init that succeeds but reports
// an interface file as missing or faulty. Only the second shows a box, as only it has a file to
// name. The Game stays allocated in both cases until Shutdown deletes it.
void Application::StartGame()
{
    GamePlugins plugins;
    plugins.screenHandlers = &g_guiHandlerFactory;
    plugins.findSceneScriptFactory = &FindSceneScriptFactory;
    plugins.createLevelItemRules = &CreateLevelItemRules;
    SetPuzzleFactory(&CreatePuzzle);
    game = new Game(*g_appInfo, plugins);
    const bool ready = game->Init();
    if (!ready) {
        SayOnStderr("caldrevin: the game's interface cannot be made\n");
    } else if (const char* const missing = game->MissingInterfaceFile()) {
        const std::string diskPath = DataFileDiskPath(missing);
        const Game::InterfaceFault fault = game->MissingInterfaceFault();
        SayOnStderr("caldrevin: \"%s\", a file the game's interface needs, %s\n", diskPath.c_str(),
                    InterfaceFaultText(fault));
        ShowMissingInterfaceFileBox(diskPath, fault);
    }
    if (!ready || game->MissingInterfaceFile() != nullptr) {
        cannotRun = true;
        quit = 1;
    }
}

// The intro and the game go first because they use the devices; the intro's destructor gives its
// slot back to the sound manager, which must still exist then. The render device goes last.
void Application::Shutdown()
{
    delete intro;
    intro = nullptr;
    delete game;
    game = nullptr;
    delete g_soundManager;
    g_soundManager = nullptr;
    DestroyInputDevice(g_inputDevice);
    g_inputDevice = nullptr;
    DestroyResourceManager();
    if (g_renderDevice != nullptr) {
        DestroyRenderDevice(g_renderDevice);
        g_renderDevice = nullptr;
    }
}

void Application::ReleaseData()
{
    delete g_appInfo;
    g_appInfo = nullptr;
    delete g_fileSystem;
    g_fileSystem = nullptr;
}
