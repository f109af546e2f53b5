#include "scene/CallbackSink.h"

#include "scene/CallbackRecord.h"
#include "scene/SceneNode.h"

#include <memory>

ScriptCallbackSink g_scriptCallbackSink;

void ScriptCallbackSink::Notify(void* arg)
{
    std::unique_ptr<CallbackRecord> record(static_cast<CallbackRecord*>(arg));
    if (!record || record->Owner() == nullptr) {
        return;
    }
    SceneNode& owner = *record->Owner();
    const CommandList* function = record->Function();
    const bool runs = record->IsGlobal() || owner.IsCurrentInScene();
    // The record goes before its function runs, so the run may delete or replace the node.
    record.reset();
    if (runs) {
        owner.RunCommands(function);
    }
}

void ScriptCallbackSink::Cancel(void* arg)
{
    delete static_cast<CallbackRecord*>(arg);
}
