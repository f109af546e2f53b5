/*
 * Makes an adventure current, loads and swaps its scenes, reports what kept either from working,
 * and wipes progress and the current game's files. StartAdventure points the global tables at the
 * chosen level; PrepareScene then gives a scene its script factory and key, and LoadSceneOfLevel
 * needs that key to find the scene's folder. A failed load records the file at fault in
 * unreadableSceneFile, which the report methods read, so they have to run before another load
 * empties it.
 */
#include "game/Game.h"

#include "audio/SoundManager.h"
#include "compat/win32/Win32Files.h"
#include "compat/win32/Win32Stderr.h"
#include "game/AdventureMessage.h"
#include "game/DialogueIndex.h"
#include "game/GlobalsTable.h"
#include "game/ItemRules.h"
#include "game/ItemTable.h"
#include "game/Level.h"
#include "game/LevelContent.h"
#include "game/NarrationTable.h"
#include "game/Notebook.h"
#include "game/Phone.h"
#include "game/SaveFile.h"
#include "gui/GuiManager.h"
#include "platform/DataPath.h"
#include "platform/DiskFile.h"
#include "platform/DiskPaths.h"
#include "platform/FileHandle.h"
#include "platform/FileSystem.h"
#include "platform/Text.h"
#include "scene/Scene.h"
#include "scene/SceneLoader.h"
#include "scene/TimedCallbackList.h"

#include <cstdio>
#include <string>

namespace {

constexpr i32 kIntroCursor = 12;

// The level's own package, "<dir>\<dir>.kfl" below the data folder, and whether it opens; a
// level folder leaving the data folder opens nothing.
bool LevelPackageOpens(const char* const levelDir, char (&package)[kPathFieldSize])
{
    // Written before anything is checked, so package names the file even when the result is false;
    // both callers rely on that for their messages.
    std::snprintf(package, sizeof package, "%s\\%s.kfl", levelDir, levelDir);
    char diskPath[kPathFieldSize];
    if (!JoinDiskDataPath(diskPath, "", "", package)) {
        return false;
    }
    DiskFile file;
    return file.Open(diskPath, kModeRead);
}

}  // namespace

bool Game::StartAdventure(const char* const folder, const bool loadScene)
{
    // An unknown folder returns before any scene load, and a report after it would otherwise name
    // the file of an earlier failure.
    unreadableSceneFile[0] = '\0';
    Level* const target = FindLevel(folder);
    if (target == nullptr) {
        SayOnStderr("caldrevin: no adventure in folder \"%s\"\n", folder != nullptr ? folder : "");
        return false;
    }
    // StartRulesView and StartUnsavedAdventure set this again after their call, because a start
    // clears it.
    rulesView = false;
    PauseClock();
    StopMenuMusic();
    if (g_soundManager != nullptr) {
        g_soundManager->RestoreVolumes();
    }
    if (g_timedCallbacks != nullptr) {
        g_timedCallbacks->CancelAll();
    }
    ReleaseLevelMedia();
    level = target;
    DeleteScene(scene);
    scene = new Scene(this);
    g_narrationTable = level->Narrations();
    g_dialogueIndex = level->Dialogues();
    g_itemTable = level->Items();
    if (g_dialogueIndex != nullptr) {
        g_dialogueIndex->Load(level->Dir());
    }
    if (g_itemTable != nullptr) {
        g_itemTable->LoadImages();
    }
    movie.SetBaseDir(level->Dir());
    g_levelContent.Load(level->Dir());
    // Dropped even when there is no factory, so the previous adventure's rules cannot carry over
    // to this one.
    itemRules.reset();
    if (plugins.createLevelItemRules != nullptr) {
        ItemRules* rules = nullptr;
        plugins.createLevelItemRules(level->Dir(), &rules);
        itemRules.reset(rules);
    }
    // LoadSavedGame and StartRulesView stop here with an empty scene and a paused clock: they load
    // the scene themselves, once the saved sections or the viewRules variable are in place, and
    // then resume the clock.
    if (!loadScene) {
        return true;
    }
    PrepareScene(*scene, level->StartScene());
    if (!LoadSceneOfLevel(*scene, false)) {
        DeleteScene(scene);
        PlayMenuMusic();
        return false;
    }
    // With an intro the start scene is loaded and started but not yet entered, and the clock stays
    // paused.
    if (introSequence.Load(level->Dir())) {
        SetCursor(kIntroCursor);
        return true;
    }
    scene->Enter(nullptr);
    ResumeClock();
    return true;
}

void Game::ReportUnstartableAdventure() const
{
    char file[kPathFieldSize] = {};
    if (unreadableSceneFile[0] != '\0') {
        CopyBounded(file, unreadableSceneFile);
    } else if (level != nullptr && level->StartScene()[0] != '\0') {
        std::snprintf(file, sizeof file, "%s\\%s\\scene.xml", adventureDir, level->StartScene());
    } else if (LevelPackageOpens(adventureDir, file)) {
        // The package opens, so level.xml inside it is named: for adventureDir "north" that is
        // "north\level.xml". Had it not opened, file would still hold "north\north.kfl" from the
        // test above.
        std::snprintf(file, sizeof file, "%s\\level.xml", adventureDir);
    }
    const std::string diskPath = DataFileDiskPath(file);
    SayOnStderr("caldrevin: a new game cannot start: \"%s\" cannot be read\n", diskPath.c_str());
    ShowUnreadableFileBox("The adventure cannot start: ", diskPath);
}

void Game::ReportUnenterableScene() const
{
    ShowUnreadableFileBox("The place cannot be entered: ", DataFileDiskPath(unreadableSceneFile));
}

void Game::PrepareScene(Scene& target, const char* const scenePath) const
{
    if (level == nullptr) {
        return;
    }
    target.SetScriptFactory(plugins.findSceneScriptFactory != nullptr ? plugins.findSceneScriptFactory(level->Dir())
                                                                       : nullptr);
    const SceneEntry* const entry = level->FindScene(scenePath);
    // The level's own entry path wins over the caller's. A path the level does not list is kept as
    // given, and fails only when LoadSceneOfLevel cannot open its scene.xml.
    target.SetSceneKey(entry != nullptr ? entry->path : scenePath);
}

bool Game::LoadSceneOfLevel(Scene& target, const bool cancelTimers)
{
    unreadableSceneFile[0] = '\0';
    char folder[kPathFieldSize];
    // Zeroed because a missing level or a failed first join skips the join that fills it; the
    // failure branch then sees it empty and names the scene key instead.
    char file[kPathFieldSize] = {};
    FileHandle probe;
    if (level == nullptr || !JoinDataPath(folder, level->Dir(), "", target.SceneKey()) ||
        !JoinDataPath(file, folder, "", "scene.xml") || !probe.Open(file)) {
        char package[kPathFieldSize];
        // With no scene key there is no scene to blame, so a package that does not open is named
        // instead.
        if (level != nullptr && target.SceneKey()[0] == '\0' && !LevelPackageOpens(level->Dir(), package)) {
            SayOnStderr("caldrevin: the package \"%s\" of %s is missing or cannot be read\n",
                        DataFileDiskPath(package).c_str(), level->Dir());
            CopyBounded(unreadableSceneFile, package);
            return false;
        }
        CopyBounded(unreadableSceneFile, file[0] != '\0' ? file : target.SceneKey());
        SayOnStderr("caldrevin: the scene \"%s\" of %s cannot be read\n", DataFileDiskPath(file).c_str(),
                    level != nullptr ? level->Dir() : "");
        return false;
    }
    probe.Close();
    if (!target.Read(folder)) {
        // Copied now, since ChangeScene deletes target before it reports the failure.
        CopyBounded(unreadableSceneFile, target.UnreadableFile());
        SayOnStderr("caldrevin: the scene \"%s\" of %s cannot be read: \"%s\" is refused or damaged\n", folder,
                    level->Dir(), DataFileDiskPath(unreadableSceneFile).c_str());
        return false;
    }
    // The old scene's timers go only once the new scene can be entered; its own are set by its start.
    if (cancelTimers && g_timedCallbacks != nullptr) {
        g_timedCallbacks->CancelAll();
    }
    target.Start();
    return true;
}

bool Game::ChangeScene(const char* const scenePath, const char* const node)
{
    if (level == nullptr) {
        return false;
    }
    // Built beside the current scene, which stays in play with its timers if the load fails.
    Scene* next = new Scene(this);
    PrepareScene(*next, scenePath);
    if (!LoadSceneOfLevel(*next, true)) {
        DeleteScene(next);
        ReportUnenterableScene();
        return false;
    }
    if (scene != nullptr) {
        // Queued, not deleted, so the old scene object outlives this call.
        retiredScenes.push_back(scene);
    }
    scene = next;
    scene->Enter(node);
    return true;
}

void Game::EndGame()
{
    completed = true;
    // With the files gone, a later ResumeGame finds no save and starts a new game.
    DeleteCurrentGameFiles();
    SetCursorInput(true);
    SetCursor(0);
    if (gameScreens != nullptr) {
        gameScreens->Close();
    }
    ShowMainMenu();
    ReleaseLevelMedia();
    // OpenGameMenu moves the scene to parkedScene and empties scene, so a game ended under the
    // menu has its scene there.
    if (parkedScene != nullptr) {
        DeleteScene(parkedScene);
    } else {
        DeleteScene(scene);
    }
}

// Callers run this before StartAdventure, which deletes only scene and would leave a parked one
// behind.
void Game::CloseParkedScene()
{
    if (parkedScene == nullptr) {
        return;
    }
    if (gameScreens != nullptr) {
        gameScreens->Close();
    }
    DeleteScene(parkedScene);
}

void Game::ResetLevelProgress(Level& target) const
{
    if (target.Items() != nullptr) {
        target.Items()->ResetInventory();
    }
    if (target.Narrations() != nullptr) {
        target.Narrations()->ResetPlayed();
    }
    target.Variables().ResetToDefaults();
}

// Holds what is shared between levels. RestartAdventure leaves it alone, which lets ResumeGame
// apply a save's documents, notebook and phone first and restart the level afterwards.
void Game::ClearGlobalProgress() const
{
    if (g_globals != nullptr) {
        g_globals->Clear();
    }
    if (g_notebook != nullptr) {
        g_notebook->Clear();
    }
    if (g_phone != nullptr) {
        g_phone->Reset();
    }
    // The bar keeps its panels between games: the last game's phone goes with it.
    SendToAdventure(kMessagePhoneOff);
}

// The results of the deletes are ignored, so a file that does not exist is no error. "ruma" is the
// save that SaveCurrentGame writes and ResumeGame reads.
void Game::DeleteCurrentGameFiles()
{
    char path[kPathFieldSize];
    if (SaveFilePath("ruma", path)) {
        DeleteFileA(path);
    }
    if (SaveFilePath("info", path)) {
        DeleteFileA(path);
    }
}
