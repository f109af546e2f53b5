/*
 * Builds the running game, takes it down again and switches between its menus and its in-game
 * screens. Init loads the catalogue's levels first, then the cursor, the shared tables and the
 * GUI, because later steps work on what earlier ones made. Much of this state lives in globals,
 * which the destructor deletes or clears in a fixed order. The remaining helpers pass messages,
 * cursor, clock and music requests on, and do nothing when the part they address does not exist.
 */
#include "game/Game.h"

#include "audio/Sound.h"
#include "audio/SoundManager.h"
#include "compat/win32/Win32Files.h"
#include "compat/win32/Win32Stderr.h"
#include "compat/win32/Win32TempFiles.h"
#include "game/AdventureCatalogue.h"
#include "game/AdventureMessage.h"
#include "game/DialogueIndex.h"
#include "game/GlobalsTable.h"
#include "game/ItemRules.h"
#include "game/ItemTable.h"
#include "game/Level.h"
#include "game/NarrationTable.h"
#include "game/Notebook.h"
#include "game/Phone.h"
#include "game/SaveFile.h"
#include "graphics/RenderDevice.h"
#include "gui/CursorManager.h"
#include "gui/FontTable.h"
#include "gui/GuiButton.h"
#include "gui/GuiHandler.h"
#include "gui/GuiManager.h"
#include "gui/GuiRoot.h"
#include "gui/GuiScreen.h"
#include "platform/DiskPaths.h"
#include "platform/EngineClock.h"
#include "platform/FileSystem.h"
#include "platform/InputDevice.h"
#include "platform/Text.h"
#include "scene/Scene.h"
#include "scene/SceneLoader.h"
#include "scene/SceneNode.h"
#include "scene/TimedCallbackList.h"

#include <algorithm>
#include <cstdio>
#include <new>

namespace {

// Update packages are numbered with two digits.
constexpr i32 kLastUpdatePackage = 99;
constexpr const char* kCursorsFile = "system\\cursors\\cursors.xml";
constexpr const char* kFontsFile = "System\\fonts\\fonts.xml";
constexpr const char* kMenuScreensFile = "System\\screens\\main.xml";
constexpr const char* kGameScreensFile = "System\\screens\\game.xml";
constexpr const char* kMainMenuScreen = "main_menu";
constexpr const char* kAdventureScreen = "adventure";

// The factory used when the game is given none (the game run without its screens library): it
// makes no handler, so the screens files give no screens.
class NoScreenHandlers final : public IGuiHandlerFactory {
public:
    // Clears out as well as returning false, so that a caller never reads an unset pointer.
    bool Create(const char* /*screenName*/, IGuiHandler*& out) override
    {
        out = nullptr;
        return false;
    }
};

NoScreenHandlers g_noScreenHandlers;

// A button its screen knows by name: something to press.
bool HasButton(const GuiScreen& screen)
{
    for (i32 index = 0; index < screen.ControlCount(); ++index) {
        const GuiControl* const control = screen.Control(index);
        // Both tests must hold for the same control: a button with id -1 does not count, nor does
        // another kind of control that has an id.
        if (control->Id() != -1 && dynamic_cast<const GuiButton*>(control) != nullptr) {
            return true;
        }
    }
    return false;
}

// False when the text and its terminator do not fit; out then holds a cut path that must not be
// used.
template <class... Arguments>
bool FormatPath(char (&out)[kPathFieldSize], const char* format, Arguments... arguments)
{
    const int length = std::snprintf(out, sizeof out, format, arguments...);
    return length >= 0 && length < static_cast<int>(sizeof out);
}

// The slots of the load and save screens.
constexpr i32 kSaveSlotCount = 8;

// A save killed before its rename leaves its temporary file; the file itself is whole.
void RemoveLeftoverTemporary(const char* const savePath)
{
    for (const std::string& removed : RemoveLeftoverTemporaries(savePath)) {
        SayOnStderr("caldrevin: \"%s\", left by a save that did not finish, is removed\n", removed.c_str());
    }
}

}  // namespace

// Nulls the four tables that Init creates, so that the destructor finds nothing to delete when
// Init never ran. The catalogue is kept by reference and must outlive the game; the plugins are
// copied.
Game::Game(const IAdventureCatalogue& adventures, const GamePlugins& plugs)
    : catalogue(adventures), plugins(plugs)
{
    g_globals = nullptr;
    g_notebook = nullptr;
    g_phone = nullptr;
    g_timedCallbacks = nullptr;
}

Game::~Game()
{
    // Pending timers are dropped before any scene goes, but the list itself is deleted only near
    // the end, so g_timedCallbacks is still valid while the scenes are destroyed.
    if (g_timedCallbacks != nullptr) {
        g_timedCallbacks->CancelAll();
    }
    DeleteScene(scene);
    DeleteScene(parkedScene);
    DeleteRetiredScenes();
    SceneNode::DeletePending();
    delete g_guiRoot;
    g_guiRoot = nullptr;
    if (menuScreens != nullptr) {
        menuScreens->Release();
        menuScreens = nullptr;
    }
    if (gameScreens != nullptr) {
        gameScreens->Release();
        gameScreens = nullptr;
    }
    if (g_soundManager != nullptr) {
        g_soundManager->ReleaseSlot(menuMusic);
    }
    menuMusic = nullptr;
    delete g_cursorManager;
    g_cursorManager = nullptr;
    delete g_globals;
    g_globals = nullptr;
    delete g_notebook;
    g_notebook = nullptr;
    delete g_phone;
    g_phone = nullptr;
    delete g_timedCallbacks;
    g_timedCallbacks = nullptr;
    itemRules.reset();
    // Cleared but not deleted, unlike the tables above, which Init made with new.
    g_itemTable = nullptr;
    g_narrationTable = nullptr;
    g_dialogueIndex = nullptr;
    // The current level points into the levels array, so it is cleared before the array is freed.
    level = nullptr;
    levels.reset();
    // When another Game has registered itself meanwhile, its pointer stays.
    if (g_game == this) {
        g_game = nullptr;
    }
}

bool Game::Init()
{
    completed = catalogue.GetEndFlag();
    // A negative count becomes 0; cast to an unsigned size for the array below, -1 would ask for
    // an enormous one.
    levelCount = std::max(catalogue.GetLevelCount(), 0);
    levels = std::make_unique<Level[]>(static_cast<std::size_t>(levelCount));
    for (i32 index = 0; index < levelCount; ++index) {
        Level& entry = levels[static_cast<std::size_t>(index)];
        entry.SetCatalogueEntry(catalogue.GetLevelName(index), catalogue.GetLevelDir(index));
        if (!IsContainedDataPath(entry.Dir())) {
            SayOnStderr("caldrevin: adventure folder \"%s\" refused\n", entry.Dir());
            // A refused folder keeps its place in the array, unloaded, so that level indices still
            // match the catalogue's.
            continue;
        }
        // Mounted before Load, because the level's own files may lie in these packages.
        MountLevelPackages(entry.Dir());
        entry.Load();
    }
    // Checks the stored index against levelCount and reads the first level's folder, so it has to
    // follow the loop.
    LoadSessionInfo();
    messages.Load();

    char saveFolder[kPathFieldSize];
    if (SaveFolderPath(saveFolder)) {
        const DWORD attributes = GetFileAttributesA(saveFolder);
        // INVALID_FILE_ATTRIBUTES has every bit set, the directory bit included, so a missing
        // folder must be tested for separately.
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            CreateDirectoryA(saveFolder, nullptr);
        }
    }
    RemoveLeftoverSaveTemporaries();

    g_cursorManager = new CursorManager();
    if (!g_cursorManager->Load(kCursorsFile)) {
        // The game goes on without shapes: no cursor is drawn.
        SayOnStderr("caldrevin: the cursors file \"%s\" is missing or cannot be read: no cursor is drawn\n",
                    DataFileDiskPath(kCursorsFile).c_str());
    }
    // Set before the screens exist: code that reaches the game through g_game during the next
    // steps can still find MenuScreens() and GameScreens() null.
    g_game = this;
    g_timedCallbacks = new TimedCallbackList();
    g_globals = new GlobalsTable();
    g_notebook = new Notebook();
    g_phone = new Phone();
    g_notebook->LoadFile();
    g_phone->LoadFile();

    // The nothrow form gives null when memory runs out, which is the one case where Init returns
    // false. What was made so far is left to the destructor.
    g_guiRoot = new (std::nothrow) GuiRoot();
    if (g_guiRoot == nullptr) {
        return false;
    }
    g_guiRoot->SetViewport(0, 0, kGuiScreenWidth, kGuiScreenHeight, g_inputDevice);
    // A missing font or screens file does not stop Init. It is only noted, and the caller learns
    // of it through MissingInterfaceFile().
    if (!g_guiRoot->LoadFonts(kFontsFile)) {
        NoteMissingInterfaceFile(kFontsFile);
    } else if (g_fontTable != nullptr && g_fontTable->MissingFont() != nullptr) {
        NoteMissingInterfaceFile(g_fontTable->MissingFont());
    }
    CreateScreens();
    // Without a sound manager menuMusic stays null, and PlayMenuMusic and StopMenuMusic do
    // nothing.
    if (g_soundManager != nullptr) {
        menuMusic = g_soundManager->OpenFile("System\\screens\\menu.mp3", kSoundMusic, true);
    }
    g_guiRoot->SetActive(menuScreens);
    // A main menu that could not be read is named once, as a file the interface needs.
    const GuiScreen* const mainMenu = menuScreens != nullptr ? menuScreens->Find(kMainMenuScreen) : nullptr;
    if (mainMenu != nullptr && !mainMenu->IsUnreadable()) {
        menuScreens->Open(kMainMenuScreen);
    }
    PlayMenuMusic();

    if (g_renderDevice != nullptr) {
        // White diffuse and ambient with black specular and emissive add no tint or glow, so
        // surfaces take their colour from light and texture.
        MaterialColors material;
        material.diffuse = ColorValue{1.0f, 1.0f, 1.0f, 1.0f};
        material.ambient = ColorValue{1.0f, 1.0f, 1.0f, 1.0f};
        material.specular = ColorValue{0.0f, 0.0f, 0.0f, 0.0f};
        material.emissive = ColorValue{0.0f, 0.0f, 0.0f, 0.0f};
        material.power = 0.0f;
        g_renderDevice->SetMaterial(&material);
    }
    return true;
}

// Slots count from 1, so two adventures give 2 x 8 = 16 slot paths, and the current game's file
// makes 17. It needs the levels' folders, so Init calls it after loading them.
void Game::RemoveLeftoverSaveTemporaries() const
{
    char path[kPathFieldSize];
    if (SaveFilePath("ruma", path)) {
        RemoveLeftoverTemporary(path);
    }
    for (i32 index = 0; index < levelCount; ++index) {
        for (i32 slot = 1; slot <= kSaveSlotCount; ++slot) {
            if (SaveSlotPath(levels[static_cast<std::size_t>(index)].Dir(), slot, path)) {
                RemoveLeftoverTemporary(path);
            }
        }
    }
}

void Game::MountLevelPackages(const char* const folder) const
{
    if (g_fileSystem == nullptr) {
        return;
    }
    char package[kPathFieldSize];
    // For the folder "abc" this is "abc\abc.kfl". The result of the mount is not looked at, so
    // updates are tried even when there is no main package.
    if (FormatPath(package, "%s\\%s.kfl", folder, folder)) {
        g_fileSystem->Mount(package);
    }
    for (i32 update = 1; update <= kLastUpdatePackage; ++update) {
        // Stops at the first number that does not mount: with update_01 and update_03 present,
        // update_03 is not reached. Updates must therefore be numbered without gaps.
        if (!FormatPath(package, "%s\\update_%02d.kfl", folder, update) || !g_fileSystem->Mount(package)) {
            return;
        }
    }
}

void Game::CreateScreens()
{
    // One factory serves both screen sets. The fallback is a static object, so the reference stays
    // valid after this method.
    IGuiHandlerFactory& factory = plugins.screenHandlers != nullptr ? *plugins.screenHandlers : g_noScreenHandlers;
    g_guiRoot->CreateGuiManager(menuScreens);
    if (menuScreens != nullptr && !menuScreens->Load(kMenuScreensFile, factory)) {
        NoteMissingInterfaceFile(kMenuScreensFile);
    } else if (menuScreens != nullptr) {
        // A main menu without a button would show nothing to press, with no way on.
        const GuiScreen* const mainMenu = menuScreens->Find(kMainMenuScreen);
        // An unreadable screen is blamed on its own file. Only a screen that was read, or is
        // absent altogether, is reported as a menu without a button.
        if (mainMenu != nullptr && mainMenu->IsUnreadable()) {
            NoteMissingInterfaceFile(mainMenu->File());
        } else if (mainMenu == nullptr || !HasButton(*mainMenu)) {
            // A screen without a file of its own has an empty File(), and then the screens list is
            // named instead.
            const bool fromItsFile = mainMenu != nullptr && mainMenu->File()[0] != '\0';
            NoteMissingInterfaceFile(fromItsFile ? mainMenu->File() : kMenuScreensFile,
                                     InterfaceFault::kNoMainMenuButton);
        }
    }
    g_guiRoot->CreateGuiManager(gameScreens);
    if (gameScreens != nullptr && !gameScreens->Load(kGameScreensFile, factory)) {
        NoteMissingInterfaceFile(kGameScreensFile);
    } else if (gameScreens != nullptr) {
        // Without its bar a game has no way to the menus.
        const GuiScreen* const bar = gameScreens->Find(kAdventureScreen);
        if (bar == nullptr) {
            NoteMissingInterfaceFile(kGameScreensFile, InterfaceFault::kNoInterfaceBar);
        } else if (bar->IsUnreadable()) {
            NoteMissingInterfaceFile(bar->File());
        }
    }
}

// Only the first call counts, with an empty path meaning that nothing is noted yet. As Init goes
// through fonts, menu screens and game screens in that order, a missing font hides a missing
// interface bar.
void Game::NoteMissingInterfaceFile(const char* const path, const InterfaceFault fault)
{
    if (missingInterfaceFile[0] == '\0') {
        CopyBounded(missingInterfaceFile, path);
        missingInterfaceFault = fault;
    }
}

void Game::LoadSessionInfo()
{
    i32 index = 0;
    bool resume = false;
    // The read must come first in the condition, since it fills index. With three levels 0 to 2
    // are accepted, while 3, -1 or a failed read give 0.
    levelIndex = ReadSessionInfo(index, resume) && index >= 0 && index < levelCount ? index : 0;
    // With no levels there is no element 0 to read, hence the test.
    CopyBounded(adventureDir, levelCount > 0 ? levels[0].Dir() : "");
}

// The pointer leads into the levels array and stays valid until the game is destroyed. Null for a
// null or unknown folder.
Level* Game::FindLevel(const char* const folder) const
{
    if (folder == nullptr) {
        return nullptr;
    }
    for (i32 index = 0; index < levelCount; ++index) {
        if (EqualsNoCase(levels[static_cast<std::size_t>(index)].Dir(), folder)) {
            return &levels[static_cast<std::size_t>(index)];
        }
    }
    return nullptr;
}

// Compares addresses, not folders. A null or foreign pointer also gives 0, so 0 does not prove
// that the level was found.
i32 Game::IndexOfLevel(const Level* const target) const
{
    for (i32 index = 0; index < levelCount; ++index) {
        if (&levels[static_cast<std::size_t>(index)] == target) {
            return index;
        }
    }
    return 0;
}

// Null while no level is current, so callers must test the result.
ItemTable* Game::Items() const
{
    return level != nullptr ? level->Items() : nullptr;
}

// A null target is allowed, as deleting null does nothing; the destructor relies on this.
// DeletePending follows at once, so that nodes queued for deletion while the scene goes do not
// wait for a later call.
void Game::DeleteScene(Scene*& target)
{
    Scene* const doomed = target;
    target = nullptr;
    delete doomed;
    SceneNode::DeletePending();
}

void Game::DeleteRetiredScenes()
{
    while (!retiredScenes.empty()) {
        // Each scene leaves the list before it is deleted, so the list never holds a dying scene.
        // Testing for empty again each time also catches a scene added during a deletion.
        Scene* doomed = retiredScenes.back();
        retiredScenes.pop_back();
        DeleteScene(doomed);
    }
}

void Game::PlayMenuMusic() const
{
    if (menuMusic != nullptr) {
        menuMusic->sound->Play(true);
    }
}

void Game::StopMenuMusic() const
{
    if (menuMusic != nullptr) {
        menuMusic->sound->Stop();
    }
}

void Game::SetCursorInput(const bool on) const
{
    if (g_cursorManager != nullptr) {
        g_cursorManager->SetInputEnabled(on);
    }
}

void Game::SetCursor(const i32 shape) const
{
    if (g_cursorManager != nullptr) {
        g_cursorManager->SetCursor(shape);
    }
}

void Game::PauseClock() const
{
    if (g_engineClock != nullptr) {
        g_engineClock->Pause();
    }
}

void Game::ResumeClock() const
{
    if (g_engineClock != nullptr) {
        g_engineClock->Resume();
    }
}

// Addresses the "adventure" screen by name, whereas SendToGameTop leaves the choice to whichever
// screen is current. Both give 0 when there are no game screens.
i32 Game::SendToAdventure(const i32 message, const std::intptr_t a, const std::intptr_t b) const
{
    return gameScreens != nullptr ? gameScreens->SendTo(kAdventureScreen, message, a, b) : 0;
}

i32 Game::SendToGameTop(const i32 message, const std::intptr_t a, const std::intptr_t b) const
{
    return gameScreens != nullptr ? gameScreens->SendToCurrent(message, a, b) : 0;
}

// Changes only screens and sound. The current level and scene stay as they are, so a caller that
// leaves a game must deal with them itself.
void Game::ShowMainMenu()
{
    if (g_guiRoot != nullptr) {
        g_guiRoot->SetActive(menuScreens);
    }
    if (menuScreens != nullptr) {
        menuScreens->Open(kMainMenuScreen);
    }
    PlayMenuMusic();
    if (g_soundManager != nullptr) {
        g_soundManager->RestoreVolumes();
    }
}

void Game::ShowAdventure()
{
    if (g_guiRoot != nullptr) {
        g_guiRoot->SetActive(gameScreens);
    }
    if (gameScreens == nullptr) {
        return;
    }
    // Opened before the messages below and before the intro, which thus comes to lie over it. Once
    // the intro closes, the interface is already in its starting state.
    gameScreens->Open(kAdventureScreen);
    // Hides the panel at once and empties its text, so that no subtitle of an earlier game
    // remains.
    SendToAdventure(kMessageSubtitlePanel, 0);
    // The bar that a script of an earlier game hid (the epilogue's) is shown again.
    SendToAdventure(kMessageInterface, 1);
    if (introSequence.IsPending()) {
        gameScreens->Open("intro");
        // The intro screen has a subtitle panel of its own, shown only when the sequence has
        // subtitles.
        gameScreens->SendTo("intro", kMessageSubtitlePanel, introSequence.HasSubtitles() ? 1 : 0, 0);
    }
}

// Frees the narrations' and item images' resources but keeps both tables and the current level
// pointer. Either table may be absent, so each is tested on its own.
void Game::ReleaseLevelMedia() const
{
    if (level == nullptr) {
        return;
    }
    if (level->Narrations() != nullptr) {
        level->Narrations()->Release();
    }
    if (level->Items() != nullptr) {
        level->Items()->ReleaseImages();
    }
}
