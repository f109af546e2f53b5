#pragma once

#include "scene/ScriptAction.h"

// Statements that play sounds and movies and drive the screens, the phone and the interface.

struct PlaySoundAction : ScriptRecord<ScriptActionType::PlaySound> {
    char sound[kPathFieldSize] = {};
};

struct ShowDocumentAction : ScriptRecord<ScriptActionType::ShowDocument> {
    ScriptName doc = {};
    OwnedText cback;  // deferred until the document viewer closes
};

struct ShowObjectAction : ScriptRecord<ScriptActionType::ShowObject, CallbackAction> {
    ScriptName obj = {};
    f32 x = 0.0f;
    f32 y = 0.0f;
};

struct PlayMovieAction : ScriptRecord<ScriptActionType::PlayMovie, CallbackAction> {
    ScriptName movie = {};
    bool fade = false;
};

struct OpenInventoryAction : ScriptRecord<ScriptActionType::OpenInventory> {};
struct CloseInventoryAction : ScriptRecord<ScriptActionType::CloseInventory> {};

// Runs the function error when the dialogue does not open.
struct OpenDialogueAction : ScriptRecord<ScriptActionType::OpenDialogue> {
    ScriptName id = {};
    ScriptName error = {};
    bool step = true;
    OwnedText intro;
};

struct PauseMusicAction : ScriptRecord<ScriptActionType::PauseMusic> {
    bool pause = false;
};

struct OpenMapAction : ScriptRecord<ScriptActionType::OpenMap> {};

// A speech stream from the node's folder.
struct PlayStreamAction : ScriptRecord<ScriptActionType::PlayStream> {
    ScriptName stream = {};
};

struct EnableMapAction : ScriptRecord<ScriptActionType::EnableMap> {
    bool enable = false;
};

struct FlashMenuAction : ScriptRecord<ScriptActionType::FlashMenu> {
    ScriptName menu = {};
};

// A text message (sms) or, without one, a call; cback is the phone's function name.
struct PhoneAction : ScriptRecord<ScriptActionType::Phone> {
    OwnedText sms;
    OwnedText call;
    OwnedText cback;
    OwnedText setvar;
    OwnedText narration;
};

struct PhoneStatusAction : ScriptRecord<ScriptActionType::PhoneStatus> {
    bool flag = false;
};

struct InterfaceAction : ScriptRecord<ScriptActionType::Interface> {
    bool flag = false;
};
