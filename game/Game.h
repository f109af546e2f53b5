#pragma once

#include "game/IGame.h"
#include "game/IntroSequence.h"
#include "game/MessageTable.h"
#include "game/SubtitledMovie.h"
#include "platform/Bitmap.h"
#include "platform/Types.h"
#include "scene/SceneScript.h"

#include <functional>
#include <memory>
#include <vector>

class GuiManager;
class IAdventureCatalogue;
class IGuiHandlerFactory;
class ItemRules;
class ItemTable;
class Level;
class Scene;
class Stream;
struct SaveGameRecord;
struct SoundSlot;

// What the game's screens and level logic plug in with; what is left null does not exist.
struct GamePlugins {
    // One handler per screen name, for both screen managers.
    IGuiHandlerFactory* screenHandlers = nullptr;
    // The level's scene-script factory by level folder; null: no scripts.
    SceneScriptFactory (*findSceneScriptFactory)(const char* levelDir) = nullptr;
    // The level's item rules by level folder into out; false with null when there are none.
    bool (*createLevelItemRules)(const char* levelDir, ItemRules** out) = nullptr;
};

// The one object that runs the adventure: the menus, the current level and scene, the frame.
class Game final : public IGame {
public:
    static constexpr i32 kScreenshotKey = 0x71;  // F2

    explicit Game(const IAdventureCatalogue& catalogue, const GamePlugins& plugins = GamePlugins{});
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;
    ~Game() override;

    // Packages, levels, tables, GUI and the main menu. False only when the GUI root cannot be made.
    bool Init();
    // The first file the interface needs (the fonts list, a font, a screens file, the main menu's
    // screen file when it gives the main menu no button, the in-game screens file when it gives
    // no bar, the bar's screen file) that Init could not read, as a data path; null when every one
    // was read. Without its cursors file the game goes on, drawing no cursor.
    const char* MissingInterfaceFile() const { return missingInterfaceFile[0] != '\0' ? missingInterfaceFile : nullptr; }
    // What is wrong with the file MissingInterfaceFile names.
    enum class InterfaceFault { kMissingOrUnreadable, kNoMainMenuButton, kNoInterfaceBar };
    InterfaceFault MissingInterfaceFault() const { return missingInterfaceFault; }
    // One frame between BeginScene and EndScene; false once the player has quit.
    bool Frame();

    // Makes the adventure of that folder current, with its start scene when loadScene is set.
    bool StartAdventure(const char* folder, bool loadScene);
    void EndGame();
    void LoadSessionInfo();
    // F2: the back buffer into the first free "shot%04d.bmp" in the user's data folder.
    void TakeScreenshot();
    enum class CloseSave { kNothingToSave, kSaved, kFailed };
    // The window is being closed: a game under way, or parked under the game menu, is saved as
    // the current game, as leaving through the game menu saves it.
    CloseSave SaveBeforeClosing();
    // Resets the progress of the adventure and starts it from its start scene.
    bool RestartAdventure(i32 adventureIndex);
    // For tests: what a load asks, now and then, to know whether to stop (nothing of the game
    // changes then); empty: whether a request to close the window waits.
    void SetLoadStopCheckForTesting(std::function<bool()> check);

    Scene* CurrentScene() const { return scene; }
    bool IsIntroPending() const { return introSequence.IsPending(); }
    Scene* ParkedScene() const { return parkedScene; }
    Level* CurrentLevel() const { return level; }
    Level* LevelAt(i32 index) const;
    GuiManager* MenuScreens() const { return menuScreens; }
    GuiManager* GameScreens() const { return gameScreens; }
    SoundSlot* MenuMusic() const { return menuMusic; }
    const Bitmap& Thumbnail() const { return thumbnail; }

    bool NewGame() override;
    void Quit() override;
    bool LoadGame(const char* path) override;
    bool SaveGame(const char* path) override;
    bool ResumeGame() override;
    void Autosave() override;
    void StartUnsavedAdventure(i32 adventureIndex) override;
    void SetVariable(const char* name, i32 value) override;
    i32 GetVariable(const char* name) const override;
    bool ClassHasValue(const char* className, i32 value) const override;
    bool GoToNode(const char* node) override;
    bool LoadNode(const char* node, bool keepRotation) override;
    bool RequestSceneChange(const char* scenePath, const char* node) override;
    bool ChangeScene(const char* scenePath, const char* node) override;
    bool OpenSubView(const char* view) override;
    void GoBack() override;
    void FinishLevel(bool fade) override;
    void SetObjectVisible(const char* name, bool visible) override;
    SoundSlot* OpenFxSound(const char* sound) override;
    void LockScreen(bool lock) override;
    void ShowSubtitle(const char* text) override;
    void HideSubtitle() override;
    void CloseInventory() override;
    void OpenInventory() override;
    void ToggleInventory() override;
    void OpenGameMenu() override;
    void ReturnToMainMenu() override;
    void ShowCredits() override;
    void OnSpecialNodeEntered() override;
    void OnSpecialNodeLeft() override;
    void ShowRules() override;
    void ResumeFromGameMenu() override;
    bool IsGameMenuOpen() const override;
    void ReloadLocalizedTexts() override;
    void FadeOutSceneSound() override;
    void FadeInSceneSound() override;
    void PauseMusic() override;
    void ResumeMusic() override;
    bool IsMusicPaused() const override;
    void SetNarrationPlayed(const char* narration, bool played) override;
    void HoverInventoryItem(Item* item) override;
    void CombineHeldItemWith(Item* item) override;
    void UseItem(Item* item) override;
    void SceneStub(std::intptr_t argument) override;
    void PlayMusic() override;
    bool OpenDialogue(const char* dialogueId, const char* introFunction, bool step) override;
    void SelectDialogueOption(i32 option) override;
    void OnGoToNode() override;
    void ShowDocument(const char* document) override;
    void TakeDocument(const char* document) override;
    void ShowObject(const char* model, f32 rotationX, f32 rotationY) override;
    void LookupDisplayNames(char* levelDir, char* scenePath) const override;
    const char* GetLevelDir() const override;
    const char* GetAdventureDir() const override;
    i32 GetLevelCount() const override;
    i32 GetLevelIndex() const override;
    bool IsRulesViewActive() const override;
    bool IsGameCompleted() const override;
    bool Reserved58() const override;
    void Reserved59(std::intptr_t argument) override;
    void StartRulesView() override;
    void EndRulesView() override;
    bool IsMoviePlaying() const override;
    bool IsGameCompletedStored() const override;
    void PlayObjectAnimation(const char* object, const char* animation, bool blend) override;
    void PreloadObjectAnimation(const char* object, const char* animation) override;
    void SetObjectCursor(const char* object, i32 cursor) override;
    void SetObjectMeshVisible(const char* object, const char* mesh, bool visible) override;
    void SetObjectDefaultLoop(const char* object, const char* animation, bool blend) override;
    bool PlayMovie(const char* movie, bool fade, ICallback* callback, void* arg) override;
    void ShowMessageBox(i32 messageId, i32 kind, i32 replyCode) override;
    Model* GetObjectModel(const char* object) override;
    bool CallFunction(const char* function) override;
    void SendMessage20(std::intptr_t argument) override;
    void OnNodeEntered(const char* node) override;
    void OpenMap() override;
    void OpenPhone() override;
    void ClosePhone() override;
    void EnableMap(bool enable) override;
    void FlashMenuButton(const char* button) override;
    void PhoneReceiveSms(const char* sms, const char* variable, const char* narration, const char* function) override;
    void PhoneReceiveCall(const char* call, const char* variable, const char* narration, const char* function) override;
    void SetPhoneStatus(bool status) override;
    void SetInterfaceEnabled(bool enabled) override;
    i32 SaveFailureNotice() const override;
    const char* KeptAsideSave() const override { return keptAsideSave; }
    void ShowMessageBoxNaming(i32 messageId, i32 kind, i32 replyCode, const char* name) override;

private:
    void MountLevelPackages(const char* folder) const;
    static void LeaveNarrationSubtitle();
    // Removes the temporary files that killed saves of the current game and the slots left.
    void RemoveLeftoverSaveTemporaries() const;
    // Keeps the current game's save that cannot be read or loaded as "<path>.bad" (or, when that
    // is taken, the first free "<path>.<n>.bad") and shows the main menu with the notice that the
    // saved game cannot be read; its OK answers the main menu as a confirmed new game. A file that
    // cannot be kept aside gives the new game at once.
    bool OfferNewGameForDamagedSave(const char* path);
    // LoadGame of a save already read and checked, from the stream it was read from.
    bool LoadSavedGame(const SaveGameRecord& record, Stream& file);
    std::function<bool()> LoadStopCheck() const;
    // The parked game saved as the current game; false when it could not be written.
    bool SaveCurrentGame();
    void CreateScreens();
    // Opens the box of that kind on the menus with the caption, the text and the reply.
    void OpenMessageBox(i32 kind, i32 replyCode, const char* caption, const char* text);
    void NoteMissingInterfaceFile(const char* path, InterfaceFault fault = InterfaceFault::kMissingOrUnreadable);
    // Names the file that keeps a new game from starting (the start scene's file when the level
    // file gave one, else the level's package when it is not on the disk, else the level file) on
    // stderr and in a message box.
    void ReportUnstartableAdventure() const;
    // Names the file that keeps a scene change from entering its scene in a message box (stderr has
    // it already); the player stays where they were.
    void ReportUnenterableScene() const;
    void RunSceneFrame();
    void RunHeldFrame();
    void UpdateMovieAndIntro();

    Level* FindLevel(const char* folder) const;
    i32 IndexOfLevel(const Level* target) const;
    // Gives the scene the level's script factory and, as its key, the level's scene-list path equal
    // to the given one (the given path when the list has none).
    void PrepareScene(Scene& target, const char* scenePath) const;
    // Loads the scene from the level folder; cancelTimers drops the pending timers once the scene
    // has been read, just before it starts. On failure the file that could not be read (the scene
    // file, or the file of its start node) is said and kept in unreadableSceneFile.
    bool LoadSceneOfLevel(Scene& target, bool cancelTimers);
    void DeleteRetiredScenes();
    // Clears the pointer before deleting, so that the scene's leave list never reaches it.
    static void DeleteScene(Scene*& target);
    void CloseParkedScene();
    void ResetLevelProgress(Level& target) const;
    // The documents and the notebook emptied, the phone as the program starts it and its panel
    // off: what a game starts from before its own progress (none, or a save's) comes in.
    void ClearGlobalProgress() const;
    void ShowAdventure();
    // A rules view whose board cannot be shown: back to the main menu still open below.
    void AbandonRulesView();
    void ReleaseLevelMedia() const;
    void ShowMainMenu();
    void PlayMenuMusic() const;
    void StopMenuMusic() const;
    void SetCursorInput(bool on) const;
    void SetCursor(i32 shape) const;
    void ResumeClock() const;
    void PauseClock() const;
    static void DeleteCurrentGameFiles();
    i32 SendToAdventure(i32 message, std::intptr_t a = 0, std::intptr_t b = 0) const;
    i32 SendToGameTop(i32 message, std::intptr_t a = 0, std::intptr_t b = 0) const;
    ItemTable* Items() const;

    const IAdventureCatalogue& catalogue;
    GamePlugins plugins;

    char adventureDir[kNameFieldSize] = {};
    char missingInterfaceFile[kPathFieldSize] = {};
    InterfaceFault missingInterfaceFault = InterfaceFault::kMissingOrUnreadable;
    char unreadableSceneFile[kPathFieldSize] = {};
    i32 levelCount = 0;
    std::unique_ptr<Level[]> levels;
    bool running = true;
    bool endRequested = false;
    SubtitledMovie movie;
    MessageTable messages;
    IntroSequence introSequence;
    Bitmap thumbnail;
    bool captureThumbnail = false;
    // Why the last save failed, as the file layer said (a Win32 error code).
    u32 lastSaveError = 0;
    // The file name of what the last save kept aside; empty when it kept nothing.
    char keptAsideSave[kPathFieldSize] = {};
    bool rulesView = false;
    Level* level = nullptr;
    Scene* scene = nullptr;
    // The scenes replaced by scene changes, freed by the next frame.
    std::vector<Scene*> retiredScenes;
    Scene* parkedScene = nullptr;
    std::unique_ptr<ItemRules> itemRules;
    char pendingScenePath[kNameFieldSize] = {};
    char pendingNode[kNameFieldSize] = {};
    i32 levelIndex = 0;
    bool completed = false;
    GuiManager* menuScreens = nullptr;
    GuiManager* gameScreens = nullptr;
    SoundSlot* menuMusic = nullptr;
    bool screenshotKeyDown = false;
    char objectPath[kPathFieldSize] = {};
    f32 objectRotation[3] = {};
    std::function<bool()> loadStopCheck;
};
