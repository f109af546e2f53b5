/*
 * Turns requests from scripts and scenes into messages to the screens and calls on the items, the
 * phone and the movie player. Messages take two routes, to the adventure's screen or to the top
 * game screen, and texts and arrays travel in them as bare addresses. Where the manager or level a
 * request needs is absent, the request is dropped without a report. PlayMovie is the exception:
 * its callback is told even when the movie is refused, so that whoever waits for the end can go
 * on.
 */
#include "game/Game.h"

#include "audio/SoundManager.h"
#include "game/AdventureMessage.h"
#include "game/ItemRules.h"
#include "game/ItemTable.h"
#include "game/Level.h"
#include "game/NarrationTable.h"
#include "game/Phone.h"
#include "gui/GuiManager.h"
#include "gui/GuiRoot.h"
#include "platform/Text.h"
#include "scene/Callback.h"
#include "scene/Scene.h"
#include "scene/SceneLoader.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace {

constexpr i32 kMessageBoxOk = 1;
// Where a named message box puts the name.
constexpr std::string_view kNamePlace = "%s";
// The notice that a save kept the slot's old file aside under a name, told in the game's own words
// where the messages lack it: the name alone would say nothing.
constexpr i32 kKeptAsideMessage = 8;
constexpr const char* kKeptAsideCaption = "Notice";
constexpr const char* kKeptAsideText =
    "The slot's old file could not be read. It is kept as %s, and the game is saved there.";

// Ties the name a script uses for a menu button to the index sent in the flash message.
struct MenuButton {
    const char* name;
    i32 index;
};

constexpr MenuButton kMenuButtons[] = {{"map", 0}, {"note", 1}, {"pedia", 2}};

// Converts the address alone and copies nothing, so the text has to stay alive while the message
// is handled.
std::intptr_t TextArgument(const char* text)
{
    return reinterpret_cast<std::intptr_t>(text);
}

const char* TextOrEmpty(const char* text)
{
    return text != nullptr ? text : "";
}

}  // namespace

SoundSlot* Game::OpenFxSound(const char* const sound)
{
    char path[kPathFieldSize];
    // Null is returned without a sound manager or a current level, or when the name does not join
    // into a path in the level's Fx folder.
    if (g_soundManager == nullptr || level == nullptr || !JoinDataPath(path, level->Dir(), "Fx\\", sound)) {
        return nullptr;
    }
    return g_soundManager->OpenFile(path, kSoundNoise, false);
}

void Game::ShowSubtitle(const char* const text)
{
    // The narration gives up the subtitle before the new line is sent. In the other order its end
    // could still count as the end of this line.
    LeaveNarrationSubtitle();
    if (introSequence.IsPending()) {
        SendToGameTop(kMessageSubtitleText, 0, TextArgument(text));
    } else {
        SendToAdventure(kMessageSubtitleText, 0, TextArgument(text));
    }
}

// A narration sounding on under another line does not take that line away when it ends.
void Game::LeaveNarrationSubtitle()
{
    if (g_narrationTable != nullptr) {
        g_narrationTable->LeaveSubtitle();
    }
}

void Game::HideSubtitle()
{
    SendToAdventure(kMessageSubtitleHide);
}

void Game::CloseInventory()
{
    SendToAdventure(kMessageInventoryClose);
}

void Game::OpenInventory()
{
    SendToAdventure(kMessageInventoryOpen);
}

void Game::ToggleInventory()
{
    SendToAdventure(kMessageInventoryToggle);
}

void Game::OnSpecialNodeEntered()
{
    SendToAdventure(kMessageSpecialNodeEntered);
}

void Game::OnSpecialNodeLeft()
{
    SendToAdventure(kMessageSpecialNodeLeft);
}

void Game::ShowRules()
{
    ShowDocument("rules");
}

// With a fade the movie is opened now and started later by RunHeldFrame; without one it plays at
// once. True means that the movie was accepted, not that it has already started.
bool Game::PlayMovie(const char* const name, const bool fade, ICallback* const callback, void* const arg)
{
    // The game's own screens must be the active ones. While other screens such as the menu are
    // active the movie is refused, and the callback is notified here because the movie never gets
    // to see it.
    const bool adventureShown = g_guiRoot != nullptr && gameScreens != nullptr && g_guiRoot->Active() == gameScreens;
    if (!adventureShown) {
        if (callback != nullptr) {
            callback->Notify(arg);
        }
        return false;
    }
    // The 16 extra characters take the 14 of "play_movie of " and the terminator, so a scene
    // folder that fills a path field still fits.
    char source[kPathFieldSize + 16];
    std::snprintf(source, sizeof source, "play_movie of %s", scene != nullptr ? scene->SceneDir() : "a script");
    movie.SetNamedBy(source);
    // A movie that cannot be opened has told its callback already.
    if (!(fade ? movie.Open(name, callback, arg) : movie.Play(name, callback, arg, false))) {
        return false;
    }
    // Stays off until UpdateMovieAndIntro sees the movie close.
    SetCursorInput(false);
    if (fade) {
        SendToAdventure(kMessageMovieFade);
        LeaveNarrationSubtitle();
        SendToAdventure(movie.HasSubtitles() ? kMessageSubtitleOpen : kMessageSubtitleHide);
        // Starts the fade to black that RunHeldFrame waits for. Narrations, sounds and clock run
        // on meanwhile; they are stopped there, when the fade is done.
        if (scene != nullptr) {
            scene->StartSceneFade(false);
        }
        return true;
    }
    SendToAdventure(kMessageInventorySet, 0);
    LeaveNarrationSubtitle();
    SendToAdventure(kMessageSubtitlePanel, movie.HasSubtitles() ? 1 : 0);
    // Without a fade, everything that RunHeldFrame would do later is done here. PauseAll and
    // PauseClock are matched by ResumeAll and ResumeClock when the movie closes.
    if (level != nullptr && level->Narrations() != nullptr) {
        level->Narrations()->Stop();
    }
    if (g_soundManager != nullptr) {
        g_soundManager->PauseAll();
    }
    PauseClock();
    return true;
}

void Game::ShowMessageBox(const i32 messageId, const i32 kind, const i32 replyCode)
{
    OpenMessageBox(kind, replyCode, TextOrEmpty(messages.Caption(messageId)), TextOrEmpty(messages.Text(messageId)));
}

void Game::ShowMessageBoxNaming(const i32 messageId, const i32 kind, const i32 replyCode, const char* const name)
{
    // The built-in words are used just for message 8, and only if the messages have no entry for
    // it. An entry that exists with an empty text is taken as it is.
    const bool ownWords = messageId == kKeptAsideMessage && messages.Find(messageId) == nullptr;
    // The name goes in as it stands: the text is no format, only its first "%s" is replaced.
    std::string text = ownWords ? kKeptAsideText : TextOrEmpty(messages.Text(messageId));
    const std::string_view named = TextOrEmpty(name);
    const std::size_t place = text.find(kNamePlace);
    // "Kept as %s." with "ruma_03.sav.bad" becomes "Kept as ruma_03.sav.bad.", and "Kept aside"
    // becomes "Kept aside ruma_03.sav.bad". The joining space is left out when either part is
    // empty.
    if (place != std::string::npos) {
        text.replace(place, kNamePlace.size(), named);
    } else {
        if (!text.empty() && !named.empty()) {
            text += ' ';
        }
        text += named;
    }
    // The text belongs to the local string, so the pointer handed on is good only until this
    // method returns.
    OpenMessageBox(kind, replyCode, ownWords ? kKeptAsideCaption : TextOrEmpty(messages.Caption(messageId)),
                   text.c_str());
}

void Game::OpenMessageBox(const i32 kind, const i32 replyCode, const char* const caption, const char* const text)
{
    if (menuScreens == nullptr) {
        return;
    }
    // An id the messages file lacks still shows the box, with empty texts, so that its reply
    // (a question's answer) can always come. A box that is not opened gets no texts: the screen
    // below would take them.
    if (!menuScreens->Open(kind == kMessageBoxOk ? "msg_ok" : "msg_okcancel")) {
        return;
    }
    menuScreens->SendToCurrent(kMessageBoxCaption, 0, TextArgument(caption));
    menuScreens->SendToCurrent(kMessageBoxText, 0, TextArgument(text));
    menuScreens->SendToCurrent(kMessageBoxReply, 0, replyCode);
}

void Game::HoverInventoryItem(Item* const item)
{
    Item* const held = Items() != nullptr ? Items()->HeldItem() : nullptr;
    if (held == nullptr || item == nullptr) {
        return;
    }
    // The hovered item is named first and the held one second, the same order that Combine is
    // given. The carried image changes to the highlight when a rule joins the two, and back to the
    // plain one when none does.
    const bool combines = itemRules != nullptr && itemRules->CanCombine(item->name, held->name);
    ShowCarriedImage(combines ? &held->cursorHighlight : &held->cursorImage);
}

void Game::CombineHeldItemWith(Item* const item)
{
    ItemTable* const items = Items();
    Item* const held = items != nullptr ? items->HeldItem() : nullptr;
    if (held == nullptr || item == nullptr || itemRules == nullptr || !itemRules->CanCombine(item->name, held->name)) {
        return;
    }
    itemRules->Combine(item->name, held->name);
    // Combining may use up or replace the held item, so it is asked for again and the earlier
    // pointer is not used any more. Null takes the carried image away when the hand is empty.
    Item* const stillHeld = items->HeldItem();
    ShowCarriedImage(stillHeld != nullptr ? &stillHeld->cursorImage : nullptr);
}

void Game::UseItem(Item* const item)
{
    if (itemRules != nullptr && item != nullptr) {
        itemRules->UseItem(item->name);
    }
}

void Game::ShowDocument(const char* const document)
{
    // The name may come from a script, so it is checked to stay below its folder before it becomes
    // part of a path.
    if (gameScreens == nullptr || level == nullptr || document == nullptr || !IsContainedDataPath(document)) {
        return;
    }
    char file[kPathFieldSize];
    char path[kPathFieldSize];
    const int length = std::snprintf(file, sizeof file, "%s.xml", document);
    // snprintf returns the length it needed, so a value at or above the buffer size means that the
    // name was cut. It is refused, since a cut name could point to another file. "rules" becomes
    // "rules.xml" in the level's Globals folder.
    if (length < 0 || length >= static_cast<int>(sizeof file) || !JoinDataPath(path, level->Dir(), "Globals\\", file)) {
        return;
    }
    gameScreens->OpenWithFile("local_doc", path);
}

void Game::ShowObject(const char* const model, const f32 rotationX, const f32 rotationY)
{
    // The path and the rotation are kept in members, not locals, because the screen is sent their
    // addresses and may read them after this call. A later ShowObject overwrites both.
    if (gameScreens == nullptr || level == nullptr || !JoinDataPath(objectPath, level->Dir(), "Models\\", model)) {
        return;
    }
    objectRotation[0] = rotationX;
    objectRotation[1] = rotationY;
    objectRotation[2] = 0.0f;
    // Opened before the two messages, so that the screen is there to receive them.
    gameScreens->Open("obj_view");
    gameScreens->SendTo("obj_view", kMessageObjectPath, 0, TextArgument(objectPath));
    gameScreens->SendTo("obj_view", kMessageObjectRotation, 0, reinterpret_cast<std::intptr_t>(objectRotation));
}

void Game::SendMessage20(const std::intptr_t argument)
{
    SendToGameTop(kMessage20, 0, argument);
}

void Game::OnNodeEntered(const char* const node)
{
    SendToGameTop(kMessageNodeEntered, 0, TextArgument(node));
}

void Game::OpenMap()
{
    if (gameScreens != nullptr) {
        gameScreens->Open("map");
    }
}

void Game::OpenPhone()
{
    if (g_phone != nullptr) {
        g_phone->Open();
    }
    // Sent even when there is no phone object. ClosePhone likewise tells just the screen and does
    // not touch the phone.
    SendToGameTop(kMessagePhoneOn);
}

void Game::ClosePhone()
{
    SendToGameTop(kMessagePhoneOff);
}

void Game::EnableMap(const bool enable)
{
    // Enabling also needs the variable "map_enabled" to be non-zero. GetVariable gives 0 without a
    // level or for an unknown name, so the map is then shown as disabled.
    SendToAdventure(enable && GetVariable("map_enabled") != 0 ? kMessageMapEnabled : kMessageMapDisabled);
}

void Game::FlashMenuButton(const char* const button)
{
    for (const MenuButton& entry : kMenuButtons) {
        // Case is ignored, so "Note" sends index 1. A null or unknown name sends nothing.
        if (button != nullptr && EqualsNoCase(button, entry.name)) {
            SendToAdventure(kMessageFlashButton, entry.index);
            return;
        }
    }
}

void Game::PhoneReceiveSms(const char* const sms, const char* const variable, const char* const narration,
                           const char* const function)
{
    if (g_phone != nullptr) {
        g_phone->ReceiveSms(sms, variable, narration, function);
    }
}

void Game::PhoneReceiveCall(const char* const call, const char* const variable, const char* const narration,
                            const char* const function)
{
    if (g_phone != nullptr) {
        g_phone->ReceiveCall(call, variable, narration, function);
    }
}

void Game::SetPhoneStatus(const bool status)
{
    if (g_phone != nullptr) {
        g_phone->SetStatus(status);
    }
}

void Game::SetInterfaceEnabled(const bool enabled)
{
    // The inventory is closed in both directions, when the interface is switched on as well as
    // off.
    CloseInventory();
    SendToAdventure(kMessageInterface, enabled ? 1 : 0);
}
