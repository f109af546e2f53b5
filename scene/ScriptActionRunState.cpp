/*
 * Carries out the statements that change variables, items, narrations, notes and timers.
 * RunStateAction passes the types it does not handle to RunItemAction, whose false is then the
 * answer for the whole family. Variables, documents and narration flags go through IGame, while
 * items, narrations and the notebook have global objects that may be null; their statements still
 * count as handled then. Timers and narration callbacks both end in AddScriptTimer, which takes
 * over the record.
 */
#include "game/IGame.h"
#include "game/ItemTable.h"
#include "game/NarrationTable.h"
#include "game/Notebook.h"
#include "platform/Text.h"
#include "scene/SceneNode.h"
#include "scene/ScriptActionRun.h"
#include "scene/ScriptActionState.h"

namespace {

// value + step, wrapping at the ends of the 32-bit range as the data's counters always have.
i32 StepValue(const i32 value, const i32 step)
{
    // Unsigned arithmetic makes the wrap defined where signed overflow is not: 2147483647 + 1
    // gives -2147483648, and a step of -1 becomes 4294967295, which takes 0 to -1.
    return static_cast<i32>(static_cast<u32>(value) + static_cast<u32>(step));
}

void RemoveItem(ItemTable& items, const OwnedText& name)
{
    const Item* held = items.HeldItem();
    // The hand is tried first, ignoring case; a named item is taken from the inventory only when
    // it is not the held one.
    if (!name || (held != nullptr && EqualsNoCase(held->name, name->c_str()))) {
        items.RemoveHeldItem();
        return;
    }
    items.RemoveFromInventory(items.FindItem(name->c_str()));
}

void TakeItem(ItemTable& items, const TakeItemAction& record)
{
    Item* item = items.FindItem(record.item);
    // An unknown item name leaves hand and inventory unchanged.
    if (item == nullptr) {
        return;
    }
    if (record.tohand) {
        items.TakeToHand(item);
    } else {
        items.AddToInventory(item);
    }
}

void PlayNarration(SceneNode& node, const PlayNarrationAction& record)
{
    // This statement never interrupts a narration: while one plays, it is dropped together with
    // its callback, for which no record has been made yet.
    if (g_narrationTable == nullptr || g_narrationTable->IsPlaying()) {
        return;
    }
    const f32 seconds = g_narrationTable->Play(record.id);
    // The callback is due once the time that Play reported has passed.
    AddScriptTimer(seconds, node.MakeCallback(record.cback));
}

void CheckNarrationFlag(SceneNode& node, const CheckNarrationFlagAction& record)
{
    // A missing table and an unknown id both count as not played.
    const Narration* narration = g_narrationTable != nullptr ? g_narrationTable->Find(record.id) : nullptr;
    // Both arms are texts of the record, so the reference binds to one of them without a copy. The
    // chosen text may be absent, and then nothing is called.
    const OwnedText& function = narration != nullptr && narration->played ? record.ifPlayed : record.ifNotPlayed;
    if (function) {
        node.CallFunction(function->c_str());
    }
}

bool RunItemAction(const ScriptAction& action)
{
    switch (action.Type()) {
    case ScriptActionType::RemoveItem:
        if (g_itemTable != nullptr) {
            RemoveItem(*g_itemTable, RecordAs<RemoveItemAction>(action).item);
        }
        return true;
    case ScriptActionType::TakeItem:
        if (g_itemTable != nullptr) {
            TakeItem(*g_itemTable, RecordAs<TakeItemAction>(action));
        }
        return true;
    case ScriptActionType::EmptyHand:
        if (g_itemTable != nullptr) {
            g_itemTable->ReturnHeldItem();
        }
        return true;
    default:
        return false;
    }
}

}  // namespace

bool RunStateAction(SceneNode& node, const ScriptAction& action)
{
    IGame& game = *g_game;
    switch (action.Type()) {
    case ScriptActionType::NarrationFlag: {
        const NarrationFlagAction& record = RecordAs<NarrationFlagAction>(action);
        game.SetNarrationPlayed(record.id, record.flag);
        return true;
    }
    case ScriptActionType::TakeDocument:
        game.TakeDocument(RecordAs<TakeDocumentAction>(action).doc);
        return true;
    case ScriptActionType::SetVariable: {
        const SetVariableAction& record = RecordAs<SetVariableAction>(action);
        game.SetVariable(record.var, record.val);
        return true;
    }
    case ScriptActionType::IncrementVariable: {
        const char* variable = RecordAs<IncrementVariableAction>(action).var;
        game.SetVariable(variable, StepValue(game.GetVariable(variable), 1));
        return true;
    }
    case ScriptActionType::DecrementVariable: {
        const char* variable = RecordAs<DecrementVariableAction>(action).var;
        game.SetVariable(variable, StepValue(game.GetVariable(variable), -1));
        return true;
    }
    case ScriptActionType::PlayNarration:
        PlayNarration(node, RecordAs<PlayNarrationAction>(action));
        return true;
    case ScriptActionType::Timer: {
        const TimerAction& record = RecordAs<TimerAction>(action);
        AddScriptTimer(record.time, node.MakeCallback(record.cback));
        return true;
    }
    case ScriptActionType::RegisterNote:
        if (g_notebook != nullptr) {
            // The note goes in with the value that the variable day has at this moment.
            g_notebook->AddNote(RecordAs<RegisterNoteAction>(action).note, game.GetVariable("day"), true);
        }
        return true;
    case ScriptActionType::CheckNarrationFlag:
        CheckNarrationFlag(node, RecordAs<CheckNarrationFlagAction>(action));
        return true;
    case ScriptActionType::SetVariableRandom: {
        const SetVariableRandomAction& record = RecordAs<SetVariableRandomAction>(action);
        game.SetVariable(record.var, RandomForVariable(record.min, record.max));
        return true;
    }
    default:
        return RunItemAction(action);
    }
}
