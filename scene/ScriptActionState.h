/*
 * Holds the data of the statements that RunStateAction carries out. Plain names are ScriptName
 * fields, while OwnedText fields can be absent, and the runtime acts on that difference: it picks
 * the held item or calls no function.
 */
#pragma once

#include "scene/ScriptAction.h"

// Statements that change the game's state: variables, items, narrations, notes and timers.

struct NarrationFlagAction : ScriptRecord<ScriptActionType::NarrationFlag> {
    ScriptName id = {};
    bool flag = false;
};

struct TakeDocumentAction : ScriptRecord<ScriptActionType::TakeDocument> {
    ScriptName doc = {};
};

struct SetVariableAction : ScriptRecord<ScriptActionType::SetVariable> {
    ScriptName var = {};
    i32 val = 0;
};

struct IncrementVariableAction : ScriptRecord<ScriptActionType::IncrementVariable> {
    // The step of 1 is fixed in the runtime and wraps at the 32-bit limits.
    ScriptName var = {};
};

struct DecrementVariableAction : ScriptRecord<ScriptActionType::DecrementVariable> {
    ScriptName var = {};
};

// remove_item and remove_item_from_hand; without an item the held item goes.
struct RemoveItemAction : ScriptRecord<ScriptActionType::RemoveItem> {
    OwnedText item;
};

struct TakeItemAction : ScriptRecord<ScriptActionType::TakeItem> {
    ScriptName item = {};
    // True puts the item in the hand, false in the inventory.
    bool tohand = false;
};

struct PlayNarrationAction : ScriptRecord<ScriptActionType::PlayNarration> {
    ScriptName id = {};
    OwnedText cback;
};

struct TimerAction : ScriptRecord<ScriptActionType::Timer> {
    // Delay in seconds, as AddScriptTimer takes it.
    f32 time = 0.0f;
    OwnedText cback;
};

struct EmptyHandAction : ScriptRecord<ScriptActionType::EmptyHand> {};

struct RegisterNoteAction : ScriptRecord<ScriptActionType::RegisterNote> {
    ScriptName note = {};
};

// Runs ifPlayed when the narration has played, else ifNotPlayed.
struct CheckNarrationFlagAction : ScriptRecord<ScriptActionType::CheckNarrationFlag> {
    ScriptName id = {};
    // Either name may be absent; the outcome it stands for then calls nothing.
    OwnedText ifPlayed;
    OwnedText ifNotPlayed;
};

struct SetVariableRandomAction : ScriptRecord<ScriptActionType::SetVariableRandom> {
    ScriptName var = {};
    // Both ends of the range can be drawn.
    i32 min = 0;
    i32 max = 0;
};
