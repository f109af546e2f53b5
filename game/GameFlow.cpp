#include "game/Game.h"

#include "audio/SoundManager.h"
#include "compat/win32/Win32Errors.h"
#include "compat/win32/Win32Files.h"
#include "compat/win32/Win32Stderr.h"
#include "compat/win32/Win32TempFiles.h"
#include "game/AdventureMessage.h"
#include "game/GlobalsTable.h"
#include "game/ItemTable.h"
#include "game/Level.h"
#include "game/NarrationTable.h"
#include "game/Notebook.h"
#include "game/Phone.h"
#include "game/SaveFile.h"
#include "game/SaveGameRecord.h"
#include "gui/GuiManager.h"
#include "gui/GuiRoot.h"
#include "platform/DiskFile.h"
#include "platform/DiskPaths.h"
#include "platform/MemoryFile.h"
#include "platform/ReadStop.h"
#include "platform/Text.h"
#include "platform/WholeFile.h"
#include "platform/Window.h"
#include "platform/WriteBuffer.h"
#include "scene/Scene.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <string_view>
#include <utility>

namespace {

// The notice "The saved game cannot be read." of the messages file, in a box with OK only; its
// answer carries the main menu's reply for a confirmed new game.
constexpr i32 kUnreadableSaveMessage = 2;
constexpr i32 kMessageBoxOk = 1;
constexpr i32 kNewGameReply = 1;
// The notices of a failed save: "The game cannot be saved here.", and the ones that say why.
constexpr i32 kCannotSaveMessage = 1;
constexpr i32 kDiskFullMessage = 5;
constexpr i32 kReadOnlyMessage = 6;
constexpr i32 kNoPermissionMessage = 7;
// A notice's answer that no screen acts on.
constexpr i32 kNoticeReply = 2;

i32 NoticeForSaveError(const DWORD error)
{
    switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_DISK_QUOTA_EXCEEDED:
        return kDiskFullMessage;
    case ERROR_WRITE_PROTECT:
        return kReadOnlyMessage;
    case ERROR_ACCESS_DENIED:
        return kNoPermissionMessage;
    default:
        return kCannotSaveMessage;
    }
}

// What reading a save came to.
enum class SaveRead {
    kRead,
    // There is no file, it does not open, it is past the bound of a whole read or it does not read
    // as a save: named on stderr where there is a file.
    kUnreadable,
    // The memory for its bytes cannot be had now: nothing is known to be wrong with it.
    kNoMemory,
    // A request to close the program came during the read.
    kStopped,
};

// The tables of the level (null: none) and the notebook.
SaveTargets TargetsOf(Level* const target)
{
    SaveTargets targets;
    if (target != nullptr) {
        targets.items = target->Items();
        targets.narrations = target->Narrations();
        targets.variables = &target->Variables();
    }
    targets.notebook = g_notebook;
    return targets;
}

// The whole file taken into memory, in a few reads, and checked there; its lists matched against
// the tables of the level levelOf gives for its header. A file that does not fit is reported with
// where and why; one past the bound of a whole read is refused and named. stop is asked between
// the reads and during the lists, so that the read ends soon after the program is asked to close.
SaveRead ReadCheckedSave(const char* path, MemoryFile& file, SaveGameRecord& record, ReadStop& stop,
                         const std::function<Level*(const SaveHeaderRecord&)>& levelOf)
{
    DiskFile disk;
    if (path == nullptr || !disk.Open(path, kModeRead) || !FitsWholeRead(disk, DiskPathOf(path).c_str())) {
        return SaveRead::kUnreadable;
    }
    const u32 size = disk.GetSize();
    if (!file.OpenFrom(disk, size, &stop)) {
        if (stop.Stopped()) {
            return SaveRead::kStopped;
        }
        SayOnStderr("caldrevin: the save \"%s\" cannot be read now: the memory for its %u bytes cannot be had; "
                    "it is left as it is\n",
                    DiskPathOf(path).c_str(), size);
        return SaveRead::kNoMemory;
    }
    SaveFault fault;
    if (ReadSaveGameHeader(file, record, fault) &&
        ReadSaveGameSections(file, record, fault, TargetsOf(levelOf(record.header)), stop)) {
        return SaveRead::kRead;
    }
    if (fault.stopped) {
        return SaveRead::kStopped;
    }
    SayOnStderr("caldrevin: the save \"%s\" does not load: %s section, byte %u: %s\n",
                DiskPathOf(path).c_str(), fault.section, fault.offset, fault.reason);
    return SaveRead::kUnreadable;
}

// The lists read again from the record's offsets, for another level than they were read for.
bool ReadSectionsAgain(MemoryFile& file, SaveGameRecord& record, Level* const target, ReadStop& stop)
{
    SaveFault fault;
    return file.Seek(static_cast<i32>(record.offsets.items), kSeekFromStart) == record.offsets.items &&
           ReadSaveGameSections(file, record, fault, TargetsOf(target), stop);
}

void SayStoppedLoad(const char* const path)
{
    SayOnStderr("caldrevin: the load of \"%s\" is stopped: the program is asked to close\n", DiskPathOf(path).c_str());
}

// The sections read into the level's tables and the global objects. The documents go through
// their table's own reader, from the offset where the check found them.
void ApplySaveSections(Level& target, const SaveGameRecord& record, Stream& file)
{
    if (target.Items() != nullptr) {
        target.Items()->ApplySection(record.items);
    }
    if (target.Narrations() != nullptr) {
        target.Narrations()->ApplySection(record.narrations);
    }
    target.Variables().ApplySection(record.variables);
    if (g_globals != nullptr && file.Seek(static_cast<i32>(record.offsets.documents), kSeekFromStart) ==
                                    record.offsets.documents) {
        g_globals->Load(file);
    }
    if (g_notebook != nullptr) {
        g_notebook->ApplySection(record.notebook);
    }
    if (g_phone != nullptr) {
        g_phone->ApplySection(record.phone);
    }
}

// Items (a held item goes back into a slot first), narrations, variables, documents, notebook
// and phone; false at the first write that fails.
bool WriteSaveSections(Level& target, Stream& stream)
{
    ItemTable emptyItems;
    NarrationTable emptyNarrations;
    const GlobalsTable noDocuments;
    const Notebook noNotes;
    const Phone idlePhone;
    ItemTable& items = target.Items() != nullptr ? *target.Items() : emptyItems;
    const NarrationTable& narrations = target.Narrations() != nullptr ? *target.Narrations() : emptyNarrations;
    return items.Save(stream) && narrations.Save(stream) && target.Variables().Save(stream) &&
           (g_globals != nullptr ? *g_globals : noDocuments).Save(stream) &&
           (g_notebook != nullptr ? *g_notebook : noNotes).Save(stream) &&
           (g_phone != nullptr ? *g_phone : idlePhone).Save(stream);
}

// The folder part of the path (up to its last backslash); an existing folder is fine.
void CreateFolderOf(const char* path)
{
    const char* const lastSlash = std::strrchr(path, '\\');
    if (lastSlash == nullptr) {
        return;
    }
    char folder[kPathFieldSize];
    CopyBounded(folder, std::string_view(path, static_cast<std::size_t>(lastSlash - path)));
    CreateDirectoryA(folder, nullptr);
}

// The bytes in this process's temporary file beside the path, written in one pass and flushed,
// then renamed over the path and the rename flushed: a crash or a power cut leaves the old file or
// the new one, never a cut one. False with the reason, the temporary file removed.
bool ReplaceFile(const char* const path, const WriteBuffer& bytes, DWORD& reason)
{
    SetLastError(ERROR_SUCCESS);
    if (ReplaceWholeFile(path, {reinterpret_cast<const char*>(bytes.Data()), bytes.GetSize()})) {
        return true;
    }
    reason = GetLastError();
    return false;
}

// A file at the path that does not read as a save (a slot shown empty), or a folder in its place,
// is moved aside before a save replaces it, to kept, and what it was goes to found; kept stays
// empty when there is nothing or a save. False with the reason when it cannot be moved: nothing is
// saved over it then.
bool KeepAsideUnlessASave(const char* const path, char (&kept)[kPathFieldSize], const char*& found, DWORD& reason)
{
    kept[0] = '\0';
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return true;
    }
    found = "is a folder, not a save";
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        found = "did not read as a save";
        DiskFile file;
        SaveHeaderRecord header;
        if (file.Open(path, kModeRead) && ReadSaveHeaderRecord(file, header)) {
            return true;
        }
    }
    if (KeepFileAside(path, kept, sizeof kept)) {
        return true;
    }
    reason = GetLastError();
    SayOnStderr("caldrevin: \"%s\" %s and could not be kept aside (%s); nothing is saved over it\n",
                DiskPathOf(path).c_str(), found, DescribeFileError(reason));
    return false;
}

// What a save that failed after all had moved aside goes back to its name.
void PutBack(const char* const kept, const char* const path)
{
    if (!MoveFileExA(kept, path, 0)) {
        SayOnStderr("caldrevin: \"%s\", kept aside for a save that failed, could not go back to \"%s\": %s\n",
                    DiskPathOf(kept).c_str(), DiskPathOf(path).c_str(), DescribeFileError(GetLastError()));
    }
}

const char* FileNameOf(const char* const path)
{
    const char* const lastSlash = std::strrchr(path, '\\');
    return lastSlash != nullptr ? lastSlash + 1 : path;
}

}  // namespace

bool Game::NewGame()
{
    CloseParkedScene();
    DeleteCurrentGameFiles();
    for (i32 index = 0; index < levelCount; ++index) {
        Level& entry = levels[static_cast<std::size_t>(index)];
        ResetLevelProgress(entry);
        if (EqualsNoCase(entry.Dir(), adventureDir)) {
            levelIndex = index;
        }
    }
    ClearGlobalProgress();
    if (!StartAdventure(adventureDir, true)) {
        ReportUnstartableAdventure();
        return false;
    }
    ShowAdventure();
    return true;
}

bool Game::RestartAdventure(const i32 adventureIndex)
{
    if (adventureIndex < 0 || adventureIndex >= levelCount) {
        return false;
    }
    CloseParkedScene();
    Level& target = levels[static_cast<std::size_t>(adventureIndex)];
    ResetLevelProgress(target);
    if (!StartAdventure(target.Dir(), true)) {
        return false;
    }
    if (menuScreens != nullptr) {
        menuScreens->Close();
    }
    ShowAdventure();
    return true;
}

void Game::StartUnsavedAdventure(const i32 adventureIndex)
{
    ClearGlobalProgress();
    RestartAdventure(adventureIndex);
    rulesView = true;
}

void Game::Quit()
{
    running = false;
}

void Game::SetLoadStopCheckForTesting(std::function<bool()> check)
{
    loadStopCheck = std::move(check);
}

std::function<bool()> Game::LoadStopCheck() const
{
    return loadStopCheck ? loadStopCheck : std::function<bool()>(&CloseRequestWaiting);
}

bool Game::LoadGame(const char* const path)
{
    MemoryFile file;
    SaveGameRecord record;
    ReadStop stop(LoadStopCheck());
    const SaveRead read =
        ReadCheckedSave(path, file, record, stop, [this](const SaveHeaderRecord& header) { return FindLevel(header.levelDir); });
    if (read == SaveRead::kStopped) {
        SayStoppedLoad(path);
    }
    return read == SaveRead::kRead && LoadSavedGame(record, file);
}

bool Game::LoadSavedGame(const SaveGameRecord& record, Stream& file)
{
    if (FindLevel(record.header.levelDir) == nullptr) {
        return false;
    }
    Bitmap savedThumbnail;
    DecodeThumbnail(record.header.thumbnailJpeg, savedThumbnail);
    CloseParkedScene();
    for (i32 index = 0; index < levelCount; ++index) {
        ResetLevelProgress(levels[static_cast<std::size_t>(index)]);
    }
    ClearGlobalProgress();
    if (!StartAdventure(record.header.levelDir, false)) {
        return false;
    }
    thumbnail = std::move(savedThumbnail);
    levelIndex = IndexOfLevel(level);
    ApplySaveSections(*level, record, file);
    PrepareScene(*scene, record.header.scenePath);
    if (!LoadSceneOfLevel(*scene, false)) {
        DeleteScene(scene);
        PlayMenuMusic();
        return false;
    }
    if (menuScreens != nullptr) {
        menuScreens->Close();
    }
    ShowAdventure();
    scene->RestoreState(record.scene);
    if (g_soundManager != nullptr) {
        g_soundManager->ResumeAll();
    }
    ResumeClock();
    return true;
}

bool Game::SaveGame(const char* const path)
{
    keptAsideSave[0] = '\0';
    if (path == nullptr || parkedScene == nullptr || level == nullptr) {
        // No game is parked under the game menu (a load from it failed): there is nothing to save.
        lastSaveError = ERROR_GEN_FAILURE;
        return false;
    }
    CreateFolderOf(path);
    WriteBuffer bytes;
    const bool serialised = SaveHeader::Write(bytes, level->Dir(), parkedScene->SceneKey(), thumbnail) &&
                            WriteSaveSections(*level, bytes) &&
                            WriteSceneSaveState(bytes, parkedScene->CaptureState());
    DWORD reason = ERROR_NOT_ENOUGH_MEMORY;
    char kept[kPathFieldSize] = {};
    const char* found = "";
    if (!serialised || !KeepAsideUnlessASave(path, kept, found, reason) || !ReplaceFile(path, bytes, reason)) {
        if (kept[0] != '\0') {
            PutBack(kept, path);
        }
        lastSaveError = reason;
        SayOnStderr("caldrevin: the save \"%s\" could not be written: %s\n", DiskPathOf(path).c_str(),
                    DescribeFileError(reason));
        return false;
    }
    if (kept[0] != '\0') {
        SayOnStderr("caldrevin: \"%s\" %s: it is kept as \"%s\", and the game is saved in its place\n",
                    DiskPathOf(path).c_str(), found, DiskPathOf(kept).c_str());
        CopyBounded(keptAsideSave, FileNameOf(kept));
    }
    return true;
}

bool Game::ResumeGame()
{
    char path[kPathFieldSize];
    if (!SaveFilePath("ruma", path)) {
        return NewGame();
    }
    // The info file may name the adventure to restart with the save's progress.
    i32 index = 0;
    bool resume = false;
    Level* const infoLevel = ReadSessionInfo(index, resume) && resume && index >= 0 && index < levelCount
                                 ? &levels[static_cast<std::size_t>(index)]
                                 : nullptr;
    const auto levelOf = [this, infoLevel](const SaveHeaderRecord& header) {
        return infoLevel != nullptr ? infoLevel : FindLevel(header.levelDir);
    };
    MemoryFile file;
    SaveGameRecord record;
    ReadStop stop(LoadStopCheck());
    switch (ReadCheckedSave(path, file, record, stop, levelOf)) {
    case SaveRead::kRead:
        break;
    case SaveRead::kStopped:
        SayStoppedLoad(path);
        return false;
    case SaveRead::kNoMemory:
        // Not damaged: it stays for another try, and no new game replaces it.
        ShowMainMenu();
        ShowMessageBox(kUnreadableSaveMessage, kMessageBoxOk, kNoticeReply);
        return true;
    case SaveRead::kUnreadable:
        return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES ? OfferNewGameForDamagedSave(path) : NewGame();
    }
    if (infoLevel != nullptr) {
        DecodeThumbnail(record.header.thumbnailJpeg, thumbnail);
        ClearGlobalProgress();
        ApplySaveSections(*infoLevel, record, file);
        levelIndex = index;
        if (RestartAdventure(levelIndex)) {
            return true;
        }
        // The save's own adventure instead, its lists matched against that one's tables.
        Level* const ownLevel = FindLevel(record.header.levelDir);
        if (ownLevel != infoLevel && !ReadSectionsAgain(file, record, ownLevel, stop)) {
            if (stop.Stopped()) {
                SayStoppedLoad(path);
            }
            return false;
        }
    }
    if (LoadSavedGame(record, file)) {
        return true;
    }
    // It reads, but does not load (its scene or adventure is gone): kept as a damaged one.
    SayOnStderr("caldrevin: the save \"%s\" reads, but its game cannot be loaded\n", DiskPathOf(path).c_str());
    return OfferNewGameForDamagedSave(path);
}

bool Game::OfferNewGameForDamagedSave(const char* const path)
{
    char kept[kPathFieldSize];
    if (!KeepFileAside(path, kept, sizeof kept)) {
        SayOnStderr("caldrevin: the damaged save \"%s\" could not be kept aside; a new game starts\n",
                    DiskPathOf(path).c_str());
        return NewGame();
    }
    SayOnStderr("caldrevin: the damaged save is kept as \"%s\"; a new game starts after the notice\n",
                DiskPathOf(kept).c_str());
    // The main menu again, with the notice over it; its OK starts the new game.
    ShowMainMenu();
    ShowMessageBox(kUnreadableSaveMessage, kMessageBoxOk, kNewGameReply);
    return true;
}

void Game::Autosave()
{
    SaveCurrentGame();
}

bool Game::SaveCurrentGame()
{
    char path[kPathFieldSize];
    if (!SaveFilePath("ruma", path)) {
        lastSaveError = ERROR_FILENAME_EXCED_RANGE;
        return false;
    }
    return SaveGame(path);
}

i32 Game::SaveFailureNotice() const
{
    const i32 notice = NoticeForSaveError(lastSaveError);
    return messages.Find(notice) != nullptr ? notice : kCannotSaveMessage;
}

Game::CloseSave Game::SaveBeforeClosing()
{
    if (rulesView || level == nullptr) {
        return CloseSave::kNothingToSave;
    }
    if (parkedScene != nullptr) {
        if (captureThumbnail) {
            parkedScene->RenderThumbnail(&thumbnail);
            captureThumbnail = false;
        }
        return SaveCurrentGame() ? CloseSave::kSaved : CloseSave::kFailed;
    }
    if (scene == nullptr) {
        return CloseSave::kNothingToSave;
    }
    scene->RenderThumbnail(&thumbnail);
    parkedScene = std::exchange(scene, nullptr);
    const bool saved = SaveCurrentGame();
    scene = std::exchange(parkedScene, nullptr);
    return saved ? CloseSave::kSaved : CloseSave::kFailed;
}

void Game::OpenGameMenu()
{
    if (scene == nullptr) {
        return;
    }
    captureThumbnail = true;
    parkedScene = scene;
    scene = nullptr;
    SetCursor(0);
    if (g_guiRoot != nullptr) {
        g_guiRoot->SetActive(menuScreens);
    }
    if (menuScreens != nullptr && !menuScreens->Open("game_menu")) {
        // A menu that cannot be opened leaves the game going.
        scene = std::exchange(parkedScene, nullptr);
        captureThumbnail = false;
        if (g_guiRoot != nullptr) {
            g_guiRoot->SetActive(gameScreens);
        }
        return;
    }
    if (g_soundManager != nullptr) {
        g_soundManager->PauseAll();
    }
    PauseClock();
    PlayMenuMusic();
}

void Game::ResumeFromGameMenu()
{
    if (parkedScene == nullptr) {
        return;
    }
    scene = parkedScene;
    parkedScene = nullptr;
    if (menuScreens != nullptr) {
        menuScreens->Close();
    }
    StopMenuMusic();
    scene->StartResumeFade();
    if (g_soundManager != nullptr) {
        g_soundManager->ResumeAll();
    }
    ResumeClock();
    if (g_guiRoot != nullptr) {
        g_guiRoot->SetActive(gameScreens);
    }
}

void Game::ReturnToMainMenu()
{
    bool saveFailed = false;
    if (!rulesView) {
        // A load that failed from the game menu leaves nothing parked, and nothing to save.
        saveFailed = parkedScene != nullptr && !SaveCurrentGame();
        if (menuScreens != nullptr) {
            menuScreens->Close();
        }
        DeleteScene(parkedScene);
    } else {
        SetCursorInput(true);
        SetCursor(0);
        DeleteScene(scene);
    }
    if (gameScreens != nullptr) {
        gameScreens->Close();
    }
    ShowMainMenu();
    ReleaseLevelMedia();
    if (saveFailed) {
        // Resume now continues from the last save that was written: the player is told why.
        ShowMessageBox(SaveFailureNotice(), kMessageBoxOk, kNoticeReply);
    }
}

void Game::StartRulesView()
{
    rulesView = true;
    StopMenuMusic();
    if (g_soundManager != nullptr) {
        g_soundManager->RestoreVolumes();
    }
    if (g_guiRoot != nullptr) {
        g_guiRoot->SetActive(gameScreens);
    }
    if (gameScreens != nullptr) {
        gameScreens->Open("adventure");
    }
    if (!StartAdventure(adventureDir, false)) {
        AbandonRulesView();
        return;
    }
    SetVariable("viewRules", 1);
    PrepareScene(*scene, level->BoardScene());
    if (!LoadSceneOfLevel(*scene, true)) {
        AbandonRulesView();
        return;
    }
    scene->Enter(level->BoardNode());
    rulesView = true;
    SendToAdventure(kMessageInventorySet, 0);
    SendToAdventure(kMessageSubtitlePanel, 0);
    if (g_soundManager != nullptr) {
        g_soundManager->ResumeAll();
    }
    ResumeClock();
}

void Game::AbandonRulesView()
{
    DeleteScene(scene);
    ReleaseLevelMedia();
    rulesView = false;
    if (gameScreens != nullptr) {
        gameScreens->Close();
    }
    if (g_guiRoot != nullptr) {
        g_guiRoot->SetActive(menuScreens);
    }
    PlayMenuMusic();
}

void Game::EndRulesView()
{
    ReturnToMainMenu();
    rulesView = false;
}

void Game::ShowCredits()
{
    StopMenuMusic();
    if (menuScreens != nullptr) {
        menuScreens->Open("credits");
    }
}

bool Game::RequestSceneChange(const char* const scenePath, const char* const node)
{
    CopyBounded(pendingScenePath, scenePath != nullptr ? scenePath : "");
    CopyBounded(pendingNode, node != nullptr ? node : "");
    if (scene != nullptr) {
        scene->StartSceneFade(false);
    }
    return true;
}

void Game::FinishLevel(const bool fade)
{
    endRequested = true;
    if (fade && scene != nullptr) {
        scene->StartSceneFade(false);
    }
}
