#include "game/Game.h"

#include "audio/SoundManager.h"
#include "compat/win32/Win32Files.h"
#include "game/AdventureMessage.h"
#include "game/GlobalsTable.h"
#include "game/ItemTable.h"
#include "game/Level.h"
#include "game/NarrationTable.h"
#include "game/Notebook.h"
#include "game/Phone.h"
#include "game/SaveFile.h"
#include "gui/GuiManager.h"
#include "gui/GuiRoot.h"
#include "platform/DiskFile.h"
#include "platform/Text.h"
#include "scene/Scene.h"

#include <cstring>
#include <string_view>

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

bool Game::ReadProgressSections(Level& target, Stream& stream)
{
    return target.Items() != nullptr && target.Items()->Load(stream) && target.Narrations() != nullptr &&
           target.Narrations()->Load(stream) && target.Variables().Load(stream) && g_globals != nullptr &&
           g_globals->Load(stream) && g_notebook != nullptr && g_notebook->Load(stream) && g_phone != nullptr &&
           g_phone->Load(stream);
}

void Game::WriteProgressSections(Level& target, Stream& stream)
{
    if (target.Items() != nullptr) {
        target.Items()->Save(stream);
    }
    if (target.Narrations() != nullptr) {
        target.Narrations()->Save(stream);
    }
    target.Variables().Save(stream);
    if (g_globals != nullptr) {
        g_globals->Save(stream);
    }
    if (g_notebook != nullptr) {
        g_notebook->Save(stream);
    }
    if (g_phone != nullptr) {
        g_phone->Save(stream);
    }
}

bool Game::LoadGame(const char* const path)
{
    DiskFile file;
    char savedLevel[kNameFieldSize] = {};
    char savedScene[kNameFieldSize] = {};
    char dateText[kNameFieldSize] = {};
    char timeText[kNameFieldSize] = {};
    if (path == nullptr || !file.Open(path, kModeRead) ||
        !SaveHeader::Read(file, savedLevel, savedScene, dateText, timeText, thumbnail)) {
        return false;
    }
    CloseParkedScene();
    for (i32 index = 0; index < levelCount; ++index) {
        ResetLevelProgress(levels[static_cast<std::size_t>(index)]);
    }
    ClearGlobalProgress();
    if (!StartAdventure(savedLevel, false)) {
        return false;
    }
    levelIndex = IndexOfLevel(level);
    ReadProgressSections(*level, file);
    PrepareScene(*scene, savedScene);
    if (!LoadSceneOfLevel(*scene, false)) {
        DeleteScene(scene);
        PlayMenuMusic();
        return false;
    }
    if (menuScreens != nullptr) {
        menuScreens->Close();
    }
    ShowAdventure();
    scene->LoadState(file);
    if (g_soundManager != nullptr) {
        g_soundManager->ResumeAll();
    }
    ResumeClock();
    return true;
}

bool Game::SaveGame(const char* const path)
{
    if (path == nullptr || parkedScene == nullptr || level == nullptr) {
        return false;
    }
    const char* const lastSlash = std::strrchr(path, '\\');
    if (lastSlash != nullptr) {
        char folder[kPathFieldSize];
        CopyBounded(folder, std::string_view(path, static_cast<std::size_t>(lastSlash - path)));
        CreateDirectoryA(folder, nullptr);
    }
    DiskFile file;
    if (!file.Open(path, kModeWriteCreate)) {
        return false;
    }
    SaveHeader::Write(file, level->Dir(), parkedScene->SceneKey(), thumbnail);
    WriteProgressSections(*level, file);
    parkedScene->SaveState(file);
    return true;
}

bool Game::ResumeGame()
{
    char path[kPathFieldSize];
    const bool havePath = SaveFilePath("ruma", path);
    i32 index = 0;
    bool resume = false;
    if (havePath && ReadSessionInfo(index, resume) && resume && index < levelCount) {
        DiskFile file;
        char savedLevel[kNameFieldSize] = {};
        char savedScene[kNameFieldSize] = {};
        char dateText[kNameFieldSize] = {};
        char timeText[kNameFieldSize] = {};
        if (file.Open(path, kModeRead) &&
            SaveHeader::Read(file, savedLevel, savedScene, dateText, timeText, thumbnail)) {
            ClearGlobalProgress();
            ReadProgressSections(levels[static_cast<std::size_t>(index)], file);
            levelIndex = index;
            if (RestartAdventure(levelIndex)) {
                return true;
            }
        }
    }
    if (havePath && LoadGame(path)) {
        return true;
    }
    return NewGame();
}

void Game::Autosave()
{
    char path[kPathFieldSize];
    if (SaveFilePath("ruma", path)) {
        SaveGame(path);
    }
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
    if (menuScreens != nullptr) {
        menuScreens->Open("game_menu");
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
    scene->StartSceneFade(true);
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
    if (!rulesView) {
        Autosave();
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
