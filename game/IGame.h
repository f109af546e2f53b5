#pragma once

#include "platform/Types.h"

#include <cstdint>

class ICallback;
class Model;
struct Item;
struct SoundSlot;

// The operations through which scripts, scenes, nodes, puzzles and screens drive the game.
// The order of the operations is fixed.
class IGame {
public:
    virtual ~IGame() = default;

    virtual bool NewGame() = 0;
    virtual void Quit() = 0;
    virtual bool LoadGame(const char* path) = 0;
    // True only when the whole file was written; a failed save leaves the previous file whole.
    virtual bool SaveGame(const char* path) = 0;
    virtual bool ResumeGame() = 0;
    virtual void Autosave() = 0;
    virtual void StartUnsavedAdventure(i32 adventureIndex) = 0;
    virtual void SetVariable(const char* name, i32 value) = 0;
    virtual i32 GetVariable(const char* name) const = 0;
    virtual bool ClassHasValue(const char* className, i32 value) const = 0;
    virtual bool GoToNode(const char* node) = 0;
    virtual bool LoadNode(const char* node, bool keepRotation) = 0;
    virtual bool RequestSceneChange(const char* scenePath, const char* node) = 0;
    virtual bool ChangeScene(const char* scenePath, const char* node) = 0;
    virtual bool OpenSubView(const char* view) = 0;
    virtual void GoBack() = 0;
    virtual void FinishLevel(bool fade) = 0;
    virtual void SetObjectVisible(const char* name, bool visible) = 0;
    virtual SoundSlot* OpenFxSound(const char* sound) = 0;
    virtual void LockScreen(bool lock) = 0;
    virtual void ShowSubtitle(const char* text) = 0;
    virtual void HideSubtitle() = 0;
    virtual void CloseInventory() = 0;
    virtual void OpenInventory() = 0;
    virtual void ToggleInventory() = 0;
    virtual void OpenGameMenu() = 0;
    virtual void ReturnToMainMenu() = 0;
    virtual void ShowCredits() = 0;
    virtual void OnSpecialNodeEntered() = 0;
    virtual void OnSpecialNodeLeft() = 0;
    virtual void ShowRules() = 0;
    virtual void ResumeFromGameMenu() = 0;
    virtual bool IsGameMenuOpen() const = 0;
    virtual void ReloadLocalizedTexts() = 0;
    virtual void FadeOutSceneSound() = 0;
    virtual void FadeInSceneSound() = 0;
    virtual void PauseMusic() = 0;
    virtual void ResumeMusic() = 0;
    virtual bool IsMusicPaused() const = 0;
    virtual void SetNarrationPlayed(const char* narration, bool played) = 0;
    virtual void HoverInventoryItem(Item* item) = 0;
    virtual void CombineHeldItemWith(Item* item) = 0;
    virtual void UseItem(Item* item) = 0;
    virtual void SceneStub(std::intptr_t argument) = 0;
    virtual void PlayMusic() = 0;
    virtual bool OpenDialogue(const char* dialogueId, const char* introFunction, bool step) = 0;
    virtual void SelectDialogueOption(i32 option) = 0;
    virtual void OnGoToNode() = 0;
    virtual void ShowDocument(const char* document) = 0;
    virtual void TakeDocument(const char* document) = 0;
    virtual void ShowObject(const char* model, f32 rotationX, f32 rotationY) = 0;
    // Both buffers hold kNameFieldSize characters; replaced by the display names when found.
    virtual void LookupDisplayNames(char* levelDir, char* scenePath) const = 0;
    virtual const char* GetLevelDir() const = 0;
    virtual const char* GetAdventureDir() const = 0;
    virtual i32 GetLevelCount() const = 0;
    virtual i32 GetLevelIndex() const = 0;
    virtual bool IsRulesViewActive() const = 0;
    virtual bool IsGameCompleted() const = 0;
    virtual bool Reserved58() const = 0;
    virtual void Reserved59(std::intptr_t argument) = 0;
    virtual void StartRulesView() = 0;
    virtual void EndRulesView() = 0;
    virtual bool IsMoviePlaying() const = 0;
    virtual bool IsGameCompletedStored() const = 0;
    virtual void PlayObjectAnimation(const char* object, const char* animation, bool blend) = 0;
    virtual void PreloadObjectAnimation(const char* object, const char* animation) = 0;
    virtual void SetObjectCursor(const char* object, i32 cursor) = 0;
    virtual void SetObjectMeshVisible(const char* object, const char* mesh, bool visible) = 0;
    virtual void SetObjectDefaultLoop(const char* object, const char* animation, bool blend) = 0;
    // The callback is told when the movie has ended, or at once when it cannot start.
    virtual bool PlayMovie(const char* movie, bool fade, ICallback* callback, void* arg) = 0;
    virtual void ShowMessageBox(i32 messageId, i32 kind, i32 replyCode) = 0;
    virtual Model* GetObjectModel(const char* object) = 0;
    virtual bool CallFunction(const char* function) = 0;
    virtual void SendMessage20(std::intptr_t argument) = 0;
    virtual void OnNodeEntered(const char* node) = 0;
    virtual void OpenMap() = 0;
    virtual void OpenPhone() = 0;
    virtual void ClosePhone() = 0;
    virtual void EnableMap(bool enable) = 0;
    virtual void FlashMenuButton(const char* button) = 0;
    virtual void PhoneReceiveSms(const char* sms, const char* variable, const char* narration, const char* function) = 0;
    virtual void PhoneReceiveCall(const char* call, const char* variable, const char* narration, const char* function) = 0;
    virtual void SetPhoneStatus(bool status) = 0;
    virtual void SetInterfaceEnabled(bool enabled) = 0;
    // The message that tells the player why the last save failed (the disk is full, the folder is
    // read-only, no permission, or that it cannot be saved here).
    virtual i32 SaveFailureNotice() const = 0;
    // The file name under which the last save kept aside what was in its place, a file that did
    // not read as a save or a folder ("ruma_03.sav.bad"); empty when it kept none.
    virtual const char* KeptAsideSave() const = 0;
    // As ShowMessageBox, with the name in the text: at its first "%s", else after it. The notice of
    // a kept file (message 8) that the messages lack is told in the game's own words.
    virtual void ShowMessageBoxNaming(i32 messageId, i32 kind, i32 replyCode, const char* name) = 0;
};

extern IGame* g_game;
