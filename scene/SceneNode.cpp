/*
 * Runs a node's script commands and links its events to script functions or to the node's
 * SceneScript. Events such as a click build a function name, look it up in the node and then the
 * scene, and mostly turn to the SceneScript when nothing ran. Branches and calls nest through
 * RunCommands, so deletions and one follow-up call are put off in state shared by all nodes.
 * DeletePending and RunDeferredCall carry these out later. The destructor takes a node out of that
 * state.
 */
#include "scene/SceneNode.h"

#include "compat/win32/Win32Stderr.h"
#include "game/IGame.h"
#include "platform/Text.h"
#include "scene/CallbackRecord.h"
#include "scene/CallbackSink.h"
#include "scene/Condition.h"
#include "scene/IScene.h"
#include "scene/SceneScript.h"
#include "scene/ScriptActionBlocks.h"
#include "scene/ScriptActionNode.h"
#include "scene/ScriptActionRun.h"
#include "scene/TimedCallbackList.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// Both pointers are borrowed, so the list must live until the call has run.
struct DeferredCall {
    SceneNode* node = nullptr;
    const CommandList* list = nullptr;
};

DeferredCall g_deferredCall;
std::vector<SceneNode*> g_pendingDeletes;
// Counts across all nodes, so functions that call each other from different nodes share one limit.
i32 g_callDepth = 0;

// Formats an event function name; false when it does not fit a name field.
template <class... Arguments>
bool FormatEventName(char (&out)[kNameFieldSize], const char* format, Arguments... arguments)
{
    const int length = std::snprintf(out, sizeof out, format, arguments...);
    // snprintf returns the length it needed; a value as large as the buffer means the name was cut
    // and could match the wrong function.
    return length >= 0 && length < static_cast<int>(sizeof out);
}

}  // namespace

SceneNode::SceneNode()
{
    CopyBounded(dir, ".\\");
}

SceneNode::~SceneNode()
{
    DropCallbacks();
    // A node that dies first must leave both shared places, or the later call or delete would use
    // a freed pointer.
    if (g_deferredCall.node == this) {
        g_deferredCall = DeferredCall{};
    }
    std::erase(g_pendingDeletes, this);
}

void SceneNode::SetName(const char* nodeName)
{
    CopyBounded(name, nodeName != nullptr ? nodeName : "");
}

void SceneNode::SetDirFromPath(const char* path)
{
    const char* slash = path != nullptr ? std::strrchr(path, '\\') : nullptr;
    if (slash == nullptr) {
        CopyBounded(dir, ".\\");
        return;
    }
    // The slash itself is kept: for "data\room\a.xml" it is at index 9, so ten characters are
    // copied and dir is "data\room\".
    CopyBounded(dir, std::string_view(path, static_cast<std::size_t>(slash - path) + 1));
}

void SceneNode::AdoptScript(SceneScript* nodeScript)
{
    script.reset(nodeScript);
    if (script) {
        script->SetOwner(this);
    }
}

bool SceneNode::IsCurrentInScene() const
{
    return scene != nullptr && scene->IsCurrentNode(this);
}

void SceneNode::RunCommands(const CommandList* list)
{
    if (list == nullptr || g_game == nullptr) {
        return;
    }
    // A count and not a flag, because branch bodies and called functions come back here before the
    // outer list has ended.
    ++runDepth;
    // Read once, so the list must keep its records until the run is over.
    const i32 count = list->Count();
    for (i32 index = 0; index < count; ++index) {
        RunRecord(list->At(index));
    }
    --runDepth;
}

// Branching records pick a body and run it through RunCommands; others go to RunScriptAction and,
// if it returns false, to ExecuteAction. Relies on the test for g_game made in RunCommands.
void SceneNode::RunRecord(const ScriptAction& action)
{
    switch (action.Type()) {
    case ScriptActionType::If: {
        const IfAction& block = RecordAs<IfAction>(action);
        if (block.exp && EvalCondition(block.exp->c_str())) {
            RunCommands(&block.body);
        }
        return;
    }
    case ScriptActionType::IfElse: {
        const CommandList& branches = RecordAs<IfElseAction>(action).branches;
        for (i32 index = 0; index < branches.Count(); ++index) {
            const ScriptAction& branch = branches.At(index);
            // Branches are tried in order and the first that holds ends the block. An else counts
            // where it stands, so tests after it are not reached.
            if (const IfAction* test = RecordIf<IfAction>(branch)) {
                if (test->exp && EvalCondition(test->exp->c_str())) {
                    RunCommands(&test->body);
                    return;
                }
            } else if (const ElseAction* otherwise = RecordIf<ElseAction>(branch)) {
                RunCommands(&otherwise->body);
                return;
            }
        }
        return;
    }
    case ScriptActionType::Switch: {
        const SwitchAction& block = RecordAs<SwitchAction>(action);
        // Without a variable name the value is 0, so a case for 0 would run. When no case matches,
        // nothing runs.
        const i32 value = block.var ? g_game->GetVariable(block.var->c_str()) : 0;
        for (i32 index = 0; index < block.cases.Count(); ++index) {
            const CaseAction* match = RecordIf<CaseAction>(block.cases.At(index));
            if (match != nullptr && match->val == value) {
                RunCommands(&match->body);
                return;
            }
        }
        return;
    }
    case ScriptActionType::Random: {
        const RandomAction& block = RecordAs<RandomAction>(action);
        const i32 draw = RandomInRange(block.min, block.max);
        // With a range of 1 to 10 and branches 1 to 5 and 6 to 10, a draw of 7 runs the second. If
        // branches overlap the first wins, and a draw in a gap runs nothing.
        for (const RandomBranch& branch : block.branches) {
            if (branch.min <= draw && draw <= branch.max) {
                RunCommands(&branch.body);
                return;
            }
        }
        return;
    }
    case ScriptActionType::Walk:
    case ScriptActionType::WalkScene:
        // A walk goes through both steps whatever the first returns, unlike the default case.
        RunScriptAction(*this, action);
        ExecuteAction(action);
        return;
    default:
        if (!RunScriptAction(*this, action)) {
            ExecuteAction(action);
        }
        return;
    }
}

const CommandList* SceneNode::FindFunction(const char* functionName) const
{
    // The node's own function hides a scene function of the same name.
    const CommandList* body = functions.Find(functionName);
    if (body == nullptr && sceneFunctions != nullptr) {
        body = sceneFunctions->Find(functionName);
    }
    return body;
}

bool SceneNode::CallFunction(const char* functionName)
{
    const CommandList* body = FindFunction(functionName);
    if (body == nullptr) {
        return false;
    }
    // Stops a function that calls itself without end. The result is false, as for an unknown name,
    // so callers such as ClickObject then turn to the script.
    if (g_callDepth >= kMaxCallDepth) {
        SayOnStderr("caldrevin: script: function \"%s\" not run: calls nested deeper than %d\n", functionName,
                    kMaxCallDepth);
        return false;
    }
    ++g_callDepth;
    RunCommands(body);
    --g_callDepth;
    return true;
}

void SceneNode::LoadFunctions(const TiXmlElement* functionsElement)
{
    functions.Load(functionsElement);
}

bool SceneNode::OnPickObject(const char* object)
{
    char function[kNameFieldSize];
    // For the object "door" this runs "PickObject(door)". A name too long for the buffer counts as
    // not found.
    return FormatEventName(function, "PickObject(%s)", object) && CallFunction(function);
}

bool SceneNode::HasCombineWithObject(const char* item, const char* object)
{
    char function[kNameFieldSize];
    // The object comes first in the function name although the item is the first parameter: "key"
    // on "door" looks for "CombineWithObject(door,key)". Nothing is run here.
    if (FormatEventName(function, "CombineWithObject(%s,%s)", object, item) && FindFunction(function) != nullptr) {
        return true;
    }
    return script != nullptr && script->CanUseItem(item, object);
}

bool SceneNode::OnCombineWithObject(const char* item, const char* object)
{
    char function[kNameFieldSize];
    if (FormatEventName(function, "CombineWithObject(%s,%s)", object, item) && CallFunction(function)) {
        return true;
    }
    if (script == nullptr) {
        return false;
    }
    // With a script present the result is true whatever UseItem does with the pair.
    script->UseItem(item, object);
    return true;
}

void SceneNode::ClickObject(const char* const object, const char* const heldItem)
{
    if (heldItem != nullptr) {
        // A click with a held item is not tried as a plain pick, even when the combination finds
        // no function.
        OnCombineWithObject(heldItem, object);
        return;
    }
    if (!OnPickObject(object) && script != nullptr) {
        script->OnObjectClick(object);
    }
}

void SceneNode::OnMenuSelect(const char* menu, const i32 index)
{
    char function[kNameFieldSize];
    if (FormatEventName(function, "SelectDialogue(%s,%d)", menu, index) && CallFunction(function)) {
        return;
    }
    if (script != nullptr) {
        script->OnMenuSelect(menu, index);
    }
}

// Answers whether RunUseTest would find something to run, without running it. The two loops must
// be kept in step, or an item could be offered and then do nothing.
bool SceneNode::HasUseTest(const char* item, const CommandList* list) const
{
    if (list == nullptr) {
        return false;
    }
    for (i32 index = 0; index < list->Count(); ++index) {
        const ScriptAction& action = list->At(index);
        if (const ProgramAction* program = RecordIf<ProgramAction>(action)) {
            if (script != nullptr) {
                // With a script, the first program record settles the answer and later records are
                // not looked at. Without one, program records are passed over and the search goes
                // on.
                return script->CanUseItem(item, program->cmd);
            }
        } else if (const UseTestAction* test = RecordIf<UseTestAction>(action)) {
            if (item != nullptr && EqualsNoCase(test->item, item)) {
                return true;
            }
        }
    }
    return false;
}

bool SceneNode::RunUseTest(const char* item, const CommandList* list)
{
    if (list == nullptr) {
        return false;
    }
    for (i32 index = 0; index < list->Count(); ++index) {
        const ScriptAction& action = list->At(index);
        if (const ProgramAction* program = RecordIf<ProgramAction>(action)) {
            if (script != nullptr) {
                script->UseItem(item, program->cmd);
                return true;
            }
        } else if (const UseTestAction* test = RecordIf<UseTestAction>(action)) {
            if (item != nullptr && EqualsNoCase(test->item, item)) {
                // Only the first test that names the item runs, letter case aside.
                RunCommands(&test->body);
                return true;
            }
        }
    }
    return false;
}

CallbackRecord* SceneNode::MakeCallback(const OwnedText& function)
{
    if (!function) {
        return nullptr;
    }
    // The prefix is compared without letter case, so "g_timer" and "G_timer" both count. A name
    // shorter than two characters cannot match.
    const bool global = EqualsNoCase(std::string_view(*function).substr(0, 2), "g_");
    // The body is looked up now, not when the callback fires, and may be null if no such function
    // exists.
    return new CallbackRecord(this, FindFunction(function->c_str()), global);
}

void SceneNode::LinkCallback(CallbackRecord& record)
{
    // New records go to the head. The links are overwritten, so the record must not be on a list
    // already.
    record.previous = nullptr;
    record.next = callbacks;
    if (callbacks != nullptr) {
        callbacks->previous = &record;
    }
    callbacks = &record;
}

void SceneNode::UnlinkCallback(CallbackRecord& record)
{
    if (record.previous != nullptr) {
        // A record without a predecessor is either the head or not linked at all. In the second
        // case nothing changes, so unlinking twice does no harm.
        record.previous->next = record.next;
    } else if (callbacks == &record) {
        callbacks = record.next;
    }
    if (record.next != nullptr) {
        record.next->previous = record.previous;
    }
    record.previous = nullptr;
    record.next = nullptr;
}

void SceneNode::DropCallbacks()
{
    // Each pass takes the head again, so Detach has to take the record off this list for the loop
    // to end when there is no timer list.
    while (callbacks != nullptr) {
        CallbackRecord* record = callbacks;
        record->Detach();
        // A timer still holding the record gives back its entry; the sink frees the record.
        if (g_timedCallbacks != nullptr) {
            g_timedCallbacks->Cancel(&g_scriptCallbackSink, record);
        }
    }
}

void SceneNode::DeleteLater(SceneNode* node)
{
    // A node listed twice would be deleted twice.
    if (node != nullptr && std::find(g_pendingDeletes.begin(), g_pendingDeletes.end(), node) == g_pendingDeletes.end()) {
        g_pendingDeletes.push_back(node);
    }
}

void SceneNode::DeletePending()
{
    for (std::size_t index = 0; index < g_pendingDeletes.size();) {
        SceneNode* node = g_pendingDeletes[index];
        // A node still running commands stays listed for a later call, since deleting it would
        // pull it away under its own run.
        if (node->IsRunning()) {
            ++index;
            continue;
        }
        // Erased before the delete because the destructor also removes the node from this list;
        // the other way round, this line would drop the next node. The index stays, as the next
        // node has moved into its place.
        g_pendingDeletes.erase(g_pendingDeletes.begin() + static_cast<std::ptrdiff_t>(index));
        delete node;
    }
}

void DeferCall(SceneNode* node, const CommandList* list)
{
    if (list != nullptr) {
        // There is one slot, so a later call replaces a waiting one, while a null list leaves it
        // in place.
        g_deferredCall = DeferredCall{node, list};
    }
}

void RunDeferredCall()
{
    const DeferredCall call = g_deferredCall;
    // Cleared before the run, so that commands in the list can defer a new call without it being
    // wiped afterwards.
    g_deferredCall.node = nullptr;
    if (call.node != nullptr) {
        call.node->RunCommands(call.list);
    }
}
