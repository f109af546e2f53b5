/*
 * Runs the statements that play sounds and movies and drive documents, dialogue, map, phone and
 * interface. RunMediaAction picks the record type from the action's type and passes the fields to
 * IGame, or to the sound manager for streams. A script function that follows a statement is
 * deferred, wrapped in a callback record with its sink, handed to the phone by name, or called at
 * once when a dialogue does not open.
 */
#include "audio/Sound.h"
#include "audio/SoundManager.h"
#include "compat/win32/Win32Time.h"
#include "game/IGame.h"
#include "scene/CallbackSink.h"
#include "scene/SceneNode.h"
#include "scene/ScriptActionMedia.h"
#include "scene/ScriptActionRun.h"

#include <cstdio>

namespace {

// play_stream waits for its stream to start, but never longer than this.
constexpr DWORD kStreamStartWaitMs = 2000;

// The pointer refers into the record's own text, so it is good only while the record lives
// unchanged.
const char* TextOrNull(const OwnedText& text)
{
    return text ? text->c_str() : nullptr;
}

void PlayStream(const SceneNode& node, const PlayStreamAction& record)
{
    char path[kPathFieldSize];
    const int length = std::snprintf(path, sizeof path, "%s%s", node.Dir(), record.stream);
    // snprintf returns the length the full path needs, without the terminator, so a length equal
    // to the buffer size already means a cut path. Such a path is not opened.
    if (g_soundManager == nullptr || length < 0 || length >= static_cast<int>(sizeof path)) {
        return;
    }
    SoundSlot* slot = g_soundManager->OpenFile(path, kSoundSpeech, true);
    if (slot == nullptr) {
        return;
    }
    // Fetched before the slot is handed over, as the wait below watches the sound and not the
    // slot.
    Sound* sound = slot->sound;
    g_soundManager->PlayAndRelease(slot);
    const DWORD start = timeGetTime();
    // Holds up the calling thread in 1 ms sleeps until playback begins or the limit passes. The
    // unsigned subtraction survives the wrap of timeGetTime: from 0xFFFFFFF0 to 0x00000010 it
    // yields 32.
    while (sound != nullptr && !sound->IsPlaying() && timeGetTime() - start < kStreamStartWaitMs) {
        Sleep(1);
    }
}

void Phone(IGame& game, const PhoneAction& record)
{
    const char* variable = TextOrNull(record.setvar);
    const char* narration = TextOrNull(record.narration);
    const char* function = TextOrNull(record.cback);
    // Tests presence, not content: an sms with empty text still wins over a call. With neither,
    // the phone receives nothing.
    if (record.sms) {
        game.PhoneReceiveSms(record.sms->c_str(), variable, narration, function);
    } else if (record.call) {
        game.PhoneReceiveCall(record.call->c_str(), variable, narration, function);
    }
}

}  // namespace

void PlaySoundByName(const char* name)
{
    if (g_game == nullptr) {
        return;
    }
    SoundSlot* slot = g_game->OpenFxSound(name);
    if (slot != nullptr && g_soundManager != nullptr) {
        g_soundManager->PlayAndRelease(slot);
    }
}

bool RunMediaAction(SceneNode& node, const ScriptAction& action)
{
    // Bound before the type is looked at, so g_game must be set even for a record that this family
    // refuses.
    IGame& game = *g_game;
    switch (action.Type()) {
    case ScriptActionType::PlaySound:
        PlaySoundByName(RecordAs<PlaySoundAction>(action).sound);
        return true;
    case ScriptActionType::ShowDocument: {
        const ShowDocumentAction& record = RecordAs<ShowDocumentAction>(action);
        game.ShowDocument(record.doc);
        if (record.cback) {
            // The name is resolved on this node now, while the call itself waits.
            DeferCall(&node, node.FindFunction(record.cback->c_str()));
        }
        return true;
    }
    case ScriptActionType::ShowObject: {
        const ShowObjectAction& record = RecordAs<ShowObjectAction>(action);
        game.ShowObject(record.obj, record.x, record.y);
        if (record.cback) {
            DeferCall(&node, node.FindFunction(record.cback->c_str()));
        }
        return true;
    }
    case ScriptActionType::PlayMovie: {
        const PlayMovieAction& record = RecordAs<PlayMovieAction>(action);
        CallbackRecord* callback = node.MakeCallback(record.cback);
        // Sink and record go together: both set, or both null when there is no callback to run.
        game.PlayMovie(record.movie, record.fade, callback != nullptr ? &g_scriptCallbackSink : nullptr, callback);
        return true;
    }
    case ScriptActionType::OpenInventory:
        game.OpenInventory();
        return true;
    case ScriptActionType::CloseInventory:
        game.CloseInventory();
        return true;
    case ScriptActionType::OpenDialogue: {
        const OpenDialogueAction& record = RecordAs<OpenDialogueAction>(action);
        if (!game.OpenDialogue(record.id, TextOrNull(record.intro), record.step)) {
            node.CallFunction(record.error);
        }
        return true;
    }
    case ScriptActionType::PauseMusic:
        if (RecordAs<PauseMusicAction>(action).pause) {
            game.PauseMusic();
        } else {
            game.ResumeMusic();
        }
        return true;
    case ScriptActionType::OpenMap:
        game.OpenMap();
        return true;
    case ScriptActionType::PlayStream:
        PlayStream(node, RecordAs<PlayStreamAction>(action));
        return true;
    case ScriptActionType::EnableMap:
        game.EnableMap(RecordAs<EnableMapAction>(action).enable);
        return true;
    case ScriptActionType::FlashMenu:
        game.FlashMenuButton(RecordAs<FlashMenuAction>(action).menu);
        return true;
    case ScriptActionType::Phone:
        Phone(game, RecordAs<PhoneAction>(action));
        return true;
    case ScriptActionType::PhoneStatus:
        game.SetPhoneStatus(RecordAs<PhoneStatusAction>(action).flag);
        return true;
    case ScriptActionType::Interface:
        game.SetInterfaceEnabled(RecordAs<InterfaceAction>(action).flag);
        return true;
    default:
        return false;
    }
}
