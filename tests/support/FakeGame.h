/*
 * Lets tests run code that needs an IGame and then check what it asked of the game. A test sets
 * the answer fields and declares variables, passes the fake to the code under test, and compares
 * the logged lines through Calls or WasCalled. Movies end only when the test calls FinishMovie, so
 * it decides when the waiting callback goes on. The public fields can be changed at any moment and
 * count from the next query.
 */
#pragma once

#include "game/IGame.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

// A recording IGame: every call is logged as "Name(arg,...)" (texts as they came, null as
// "null", flags as true/false), queries return the answers set below. Variables exist only
// when declared, as in the game: an undeclared name reads 0 and ignores writes.
class FakeGame : public IGame {
public:
    FakeGame() = default;
    // A copy would hold the same pending movie callback, and both destructors would cancel it.
    FakeGame(const FakeGame&) = delete;
    FakeGame& operator=(const FakeGame&) = delete;
    // A movie callback that was never finished is cancelled.
    ~FakeGame() override;

    // Refers to the live list: later calls add to it and ClearCalls empties it, so copy it to keep
    // a snapshot.
    const std::vector<std::string>& Calls() const { return calls; }
    // Only the log is emptied; variables, answers and a pending movie stay as they are.
    void ClearCalls() { calls.clear(); }
    bool WasCalled(std::string_view call) const;

    // Has to come before the code under test writes the variable, as a write to an undeclared name
    // is dropped.
    void DeclareVariable(const std::string& name, i32 value);
    // Leaves no line in the log, unlike GetVariable, so checks made with it do not disturb the
    // calls being compared.
    i32 Variable(const std::string& name) const;

    // Tells the callback of the last PlayMovie that the movie has ended.
    void FinishMovie();

    // Answers.
    bool openDialogueAnswer = true;
    bool openSubViewAnswer = true;
    bool playMovieAnswer = true;
    // Unlike the answers above, this one starts as false, so a test that needs a function to
    // succeed must set it.
    bool callFunctionAnswer = false;
    // Changed by the test alone: PlayMovie and FinishMovie do not touch it.
    bool moviePlaying = false;
    // PauseMusic and ResumeMusic are only logged and leave this flag as it is.
    bool musicPaused = false;
    bool saveGameResult = true;
    // Independent of saveGameResult: a test of a failing save sets each of them as it needs.
    i32 saveFailureNotice = 1;
    // While this is empty KeptAsideSave returns an empty text, not null.
    std::string keptAsideSave;
    // Not owned: OpenFxSound hands the pointer out, null unless a test sets it, and the fake does
    // not delete it.
    SoundSlot* fxSound = nullptr;
    // Answers both GetLevelDir and GetAdventureDir.
    std::string levelDir = "level_00";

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
    // The definition calls the first parameter level, which keeps it apart from the levelDir
    // field.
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
    // This query and the next one are answered in place and not logged, so a test cannot see from
    // Calls that they were made.
    i32 SaveFailureNotice() const override { return saveFailureNotice; }
    const char* KeptAsideSave() const override { return keptAsideSave.c_str(); }
    void ShowMessageBoxNaming(i32 messageId, i32 kind, i32 replyCode, const char* name) override;

private:
    // Orders the variable map without regard to case; two names are the same key when neither
    // sorts before the other.
    struct NoCaseLess {
        bool operator()(const std::string& a, const std::string& b) const;
    };

    // Const because const queries log as well.
    template <class... Arguments>
    void Log(const char* name, const Arguments&... arguments) const;

    // Mutable so that const overrides such as GetVariable can append their line.
    mutable std::vector<std::string> calls;
    // Only DeclareVariable adds entries; SetVariable changes those that exist.
    std::map<std::string, i32, NoCaseLess> variables;
    // Null while no movie waits. The argument below belongs to this callback, goes back to it
    // unchanged in Notify or Cancel, and means nothing once this is null.
    ICallback* movieCallback = nullptr;
    void* movieArg = nullptr;
};
