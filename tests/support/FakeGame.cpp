/*
 * Turns game calls into lines of text and answers queries from plain fields, without any game
 * behind it. An override hands its arguments to Log, which picks a Format overload by type and
 * appends the finished line to the call list. The variable map is shared by the test's side
 * (DeclareVariable, Variable) and the game's side (SetVariable, GetVariable, ClassHasValue), and
 * only the game's side is logged. At most one movie callback is pending: PlayMovie stores it, and
 * FinishMovie notifies it unless a later PlayMovie or the destructor cancels it first.
 */
#include "tests/support/FakeGame.h"

#include "platform/Text.h"
#include "scene/Callback.h"

#include <algorithm>
#include <cstdio>

namespace {

std::string Format(const char* text)
{
    // A std::string must not be built from a null pointer, so null is caught first. The methods
    // below that look up variables by name also rely on this: a null name becomes the key "null".
    return text != nullptr ? std::string(text) : std::string("null");
}

// An exact match for bool keeps flags from being converted to a number and logged as 1 or 0.
std::string Format(const bool flag)
{
    return flag ? "true" : "false";
}

std::string Format(const i32 number)
{
    return std::to_string(number);
}

// Can stand beside the i32 overload only where std::intptr_t is a different type, as on 64-bit
// targets.
std::string Format(const std::intptr_t number)
{
    return std::to_string(number);
}

std::string Format(const f32 number)
{
    char text[32];
    // %g drops trailing zeros and keeps six significant digits: 45.0f is logged as "45", 0.5f as
    // "0.5" and 1234567.0f as "1.23457e+06". Expected call texts must be written the same way.
    std::snprintf(text, sizeof text, "%g", static_cast<double>(number));
    return text;
}

// Addresses change from run to run, so the log tells only whether a pointer was set.
std::string Format(const void* pointer)
{
    return pointer != nullptr ? "ptr" : "null";
}

bool IsMemberOf(const std::string& name, const std::string& prefix)
{
    // The name must be longer than the prefix, so something has to follow the dot. With the prefix
    // "door.", "Door.left" is a member, while "doorbell" is not, as its first five characters are
    // "doorb".
    return name.size() > prefix.size() && EqualsNoCase(std::string_view(name).substr(0, prefix.size()), prefix);
}

}  // namespace

bool FakeGame::NoCaseLess::operator()(const std::string& a, const std::string& b) const
{
    // Names that differ only in case are one key: after DeclareVariable("Lamp", 1),
    // Variable("lamp") returns 1.
    return CompareNoCase(a, b) < 0;
}

// The template's body lies here and not in the header, so only code in this source file can use
// it; the overrides that log are all defined here.
template <class... Arguments>
void FakeGame::Log(const char* name, const Arguments&... arguments) const
{
    std::string call = std::string(name) + "(";
    // The fold runs left to right, adding a comma before every argument but the first:
    // LoadNode("hall", true) becomes "LoadNode(hall,true)". A call without arguments leaves the
    // fold empty and the flag unread, hence the attribute.
    [[maybe_unused]] bool first = true;
    ((call += first ? "" : ",", call += Format(arguments), first = false), ...);
    calls.push_back(call + ")");
}

FakeGame::~FakeGame()
{
    // Cancel runs the callback's own code, so a callback still pending must outlive the fake.
    if (movieCallback != nullptr) {
        movieCallback->Cancel(movieArg);
    }
}

bool FakeGame::WasCalled(const std::string_view call) const
{
    // Compares the whole line, with case and arguments: "GoBack()" is found, "GoBack" is not.
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

void FakeGame::DeclareVariable(const std::string& name, const i32 value)
{
    // Declaring a name again, in whatever case, replaces its value.
    variables[name] = value;
}

i32 FakeGame::Variable(const std::string& name) const
{
    const auto found = variables.find(name);
    // A result of 0 does not tell an undeclared name from a variable that holds 0.
    return found != variables.end() ? found->second : 0;
}

void FakeGame::FinishMovie()
{
    // The field is cleared before Notify, so a callback that starts the next movie from there can
    // register a new one. Cleared afterwards, the new callback would be lost, and PlayMovie would
    // cancel the one just being notified. A second FinishMovie without a new movie does nothing.
    ICallback* callback = movieCallback;
    movieCallback = nullptr;
    if (callback != nullptr) {
        callback->Notify(movieArg);
    }
}

// The calls that follow are only logged; where they return a value it is fixed or comes from an
// answer field.
bool FakeGame::NewGame() { Log("NewGame"); return true; }
void FakeGame::Quit() { Log("Quit"); }
bool FakeGame::LoadGame(const char* path) { Log("LoadGame", path); return true; }
bool FakeGame::SaveGame(const char* path)
{
    Log("SaveGame", path);
    return saveGameResult;
}
bool FakeGame::ResumeGame() { Log("ResumeGame"); return true; }
void FakeGame::Autosave() { Log("Autosave"); }
void FakeGame::StartUnsavedAdventure(const i32 adventureIndex) { Log("StartUnsavedAdventure", adventureIndex); }

void FakeGame::SetVariable(const char* name, const i32 value)
{
    Log("SetVariable", name, value);
    // A find, not operator[], which would insert the name and so declare it. The write is in the
    // log even when it is ignored.
    const auto found = variables.find(Format(name));
    if (found != variables.end()) {
        found->second = value;
    }
}

i32 FakeGame::GetVariable(const char* name) const
{
    Log("GetVariable", name);
    return Variable(Format(name));
}

bool FakeGame::ClassHasValue(const char* className, const i32 value) const
{
    Log("ClassHasValue", className, value);
    // The dot is added here, so callers pass the bare class name. With "door.left" at 0 and
    // "door.right" at 2, ClassHasValue("door", 2) is true and ClassHasValue("door", 1) false. A
    // class without declared members gives false for any value.
    const std::string prefix = Format(className) + ".";
    return std::any_of(variables.begin(), variables.end(), [&](const auto& variable) {
        return IsMemberOf(variable.first, prefix) && variable.second == value;
    });
}

bool FakeGame::GoToNode(const char* node) { Log("GoToNode", node); return true; }
bool FakeGame::LoadNode(const char* node, const bool keepRotation) { Log("LoadNode", node, keepRotation); return true; }
bool FakeGame::RequestSceneChange(const char* scenePath, const char* node) { Log("RequestSceneChange", scenePath, node); return true; }
bool FakeGame::ChangeScene(const char* scenePath, const char* node) { Log("ChangeScene", scenePath, node); return true; }
bool FakeGame::OpenSubView(const char* view) { Log("OpenSubView", view); return openSubViewAnswer; }
void FakeGame::GoBack() { Log("GoBack"); }
void FakeGame::FinishLevel(const bool fade) { Log("FinishLevel", fade); }
void FakeGame::SetObjectVisible(const char* name, const bool visible) { Log("SetObjectVisible", name, visible); }
SoundSlot* FakeGame::OpenFxSound(const char* sound) { Log("OpenFxSound", sound); return fxSound; }
void FakeGame::LockScreen(const bool lock) { Log("LockScreen", lock); }
void FakeGame::ShowSubtitle(const char* text) { Log("ShowSubtitle", text); }
void FakeGame::HideSubtitle() { Log("HideSubtitle"); }
void FakeGame::CloseInventory() { Log("CloseInventory"); }
void FakeGame::OpenInventory() { Log("OpenInventory"); }
void FakeGame::ToggleInventory() { Log("ToggleInventory"); }
void FakeGame::OpenGameMenu() { Log("OpenGameMenu"); }
void FakeGame::ReturnToMainMenu() { Log("ReturnToMainMenu"); }
void FakeGame::ShowCredits() { Log("ShowCredits"); }
void FakeGame::OnSpecialNodeEntered() { Log("OnSpecialNodeEntered"); }
void FakeGame::OnSpecialNodeLeft() { Log("OnSpecialNodeLeft"); }
void FakeGame::ShowRules() { Log("ShowRules"); }
void FakeGame::ResumeFromGameMenu() { Log("ResumeFromGameMenu"); }
bool FakeGame::IsGameMenuOpen() const { Log("IsGameMenuOpen"); return false; }
void FakeGame::ReloadLocalizedTexts() { Log("ReloadLocalizedTexts"); }
void FakeGame::FadeOutSceneSound() { Log("FadeOutSceneSound"); }
void FakeGame::FadeInSceneSound() { Log("FadeInSceneSound"); }
void FakeGame::PauseMusic() { Log("PauseMusic"); }
void FakeGame::ResumeMusic() { Log("ResumeMusic"); }
bool FakeGame::IsMusicPaused() const { Log("IsMusicPaused"); return musicPaused; }
void FakeGame::SetNarrationPlayed(const char* narration, const bool played) { Log("SetNarrationPlayed", narration, played); }
// The three item calls log "ptr" or "null", so the log does not tell which item was passed.
void FakeGame::HoverInventoryItem(Item* item) { Log("HoverInventoryItem", static_cast<const void*>(item)); }
void FakeGame::CombineHeldItemWith(Item* item) { Log("CombineHeldItemWith", static_cast<const void*>(item)); }
void FakeGame::UseItem(Item* item) { Log("UseItem", static_cast<const void*>(item)); }
void FakeGame::SceneStub(const std::intptr_t argument) { Log("SceneStub", argument); }
void FakeGame::PlayMusic() { Log("PlayMusic"); }

bool FakeGame::OpenDialogue(const char* dialogueId, const char* introFunction, const bool step)
{
    Log("OpenDialogue", dialogueId, introFunction, step);
    return openDialogueAnswer;
}

void FakeGame::SelectDialogueOption(const i32 option) { Log("SelectDialogueOption", option); }
void FakeGame::OnGoToNode() { Log("OnGoToNode"); }
void FakeGame::ShowDocument(const char* document) { Log("ShowDocument", document); }
void FakeGame::TakeDocument(const char* document) { Log("TakeDocument", document); }
void FakeGame::ShowObject(const char* model, const f32 rotationX, const f32 rotationY) { Log("ShowObject", model, rotationX, rotationY); }
// The buffers count as texts: what they hold on entry is logged and nothing is written to them.
// Each must be null or end in a zero before the call.
void FakeGame::LookupDisplayNames(char* level, char* scenePath) const { Log("LookupDisplayNames", level, scenePath); }
// The pointer leads into the levelDir field and holds only until a test changes that field.
const char* FakeGame::GetLevelDir() const { Log("GetLevelDir"); return levelDir.c_str(); }
const char* FakeGame::GetAdventureDir() const { Log("GetAdventureDir"); return levelDir.c_str(); }
i32 FakeGame::GetLevelCount() const { Log("GetLevelCount"); return 1; }
i32 FakeGame::GetLevelIndex() const { Log("GetLevelIndex"); return 0; }
bool FakeGame::IsRulesViewActive() const { Log("IsRulesViewActive"); return false; }
bool FakeGame::IsGameCompleted() const { Log("IsGameCompleted"); return false; }
bool FakeGame::Reserved58() const { Log("Reserved58"); return false; }
void FakeGame::Reserved59(const std::intptr_t argument) { Log("Reserved59", argument); }
void FakeGame::StartRulesView() { Log("StartRulesView"); }
void FakeGame::EndRulesView() { Log("EndRulesView"); }
bool FakeGame::IsMoviePlaying() const { Log("IsMoviePlaying"); return moviePlaying; }
bool FakeGame::IsGameCompletedStored() const { Log("IsGameCompletedStored"); return false; }
void FakeGame::PlayObjectAnimation(const char* object, const char* animation, const bool blend) { Log("PlayObjectAnimation", object, animation, blend); }
void FakeGame::PreloadObjectAnimation(const char* object, const char* animation) { Log("PreloadObjectAnimation", object, animation); }
void FakeGame::SetObjectCursor(const char* object, const i32 cursor) { Log("SetObjectCursor", object, cursor); }
void FakeGame::SetObjectMeshVisible(const char* object, const char* mesh, const bool visible) { Log("SetObjectMeshVisible", object, mesh, visible); }
void FakeGame::SetObjectDefaultLoop(const char* object, const char* animation, const bool blend) { Log("SetObjectDefaultLoop", object, animation, blend); }

bool FakeGame::PlayMovie(const char* movie, const bool fade, ICallback* callback, void* arg)
{
    // Logged before the old callback is cancelled, so calls made from its Cancel come later in the
    // list.
    Log("PlayMovie", movie, fade, static_cast<const void*>(callback));
    // A movie started before the last one was finished replaces it. The old callback must get its
    // Cancel before the two fields are overwritten, as it needs its own argument.
    if (movieCallback != nullptr) {
        movieCallback->Cancel(movieArg);
    }
    // Kept whatever playMovieAnswer is, so FinishMovie notifies it in either case.
    movieCallback = callback;
    movieArg = arg;
    return playMovieAnswer;
}

// Nothing replies to a message box here; the reply code only shows up in the log.
void FakeGame::ShowMessageBox(const i32 messageId, const i32 kind, const i32 replyCode) { Log("ShowMessageBox", messageId, kind, replyCode); }
void FakeGame::ShowMessageBoxNaming(const i32 messageId, const i32 kind, const i32 replyCode, const char* const name)
{
    Log("ShowMessageBoxNaming", messageId, kind, replyCode, name);
}
// Null for every object, so the calling code has to cope with an object without a model.
Model* FakeGame::GetObjectModel(const char* object) { Log("GetObjectModel", object); return nullptr; }
bool FakeGame::CallFunction(const char* function) { Log("CallFunction", function); return callFunctionAnswer; }
void FakeGame::SendMessage20(const std::intptr_t argument) { Log("SendMessage20", argument); }
void FakeGame::OnNodeEntered(const char* node) { Log("OnNodeEntered", node); }
void FakeGame::OpenMap() { Log("OpenMap"); }
void FakeGame::OpenPhone() { Log("OpenPhone"); }
void FakeGame::ClosePhone() { Log("ClosePhone"); }
void FakeGame::EnableMap(const bool enable) { Log("EnableMap", enable); }
void FakeGame::FlashMenuButton(const char* button) { Log("FlashMenuButton", button); }

void FakeGame::PhoneReceiveSms(const char* sms, const char* variable, const char* narration, const char* function)
{
    // Texts that are left out still hold their place: a call with only the first one set is logged
    // as "PhoneReceiveSms(a,null,null,null)".
    Log("PhoneReceiveSms", sms, variable, narration, function);
}

void FakeGame::PhoneReceiveCall(const char* call, const char* variable, const char* narration, const char* function)
{
    Log("PhoneReceiveCall", call, variable, narration, function);
}

// The flags of these last two calls are not stored; the log is their only trace.
void FakeGame::SetPhoneStatus(const bool status) { Log("SetPhoneStatus", status); }
void FakeGame::SetInterfaceEnabled(const bool enabled) { Log("SetInterfaceEnabled", enabled); }
