/*
 * Keeps a callback record in its owner's list until either goes; Detach clears the owner, so a
 * second call does nothing.
 */
#include "scene/CallbackRecord.h"

#include "scene/SceneNode.h"

CallbackRecord::CallbackRecord(SceneNode* owner, const CommandList* function, const bool global)
    : owner(owner), function(function), global(global)
{
    if (owner != nullptr) {
        owner->LinkCallback(*this);
    }
}

CallbackRecord::~CallbackRecord()
{
    Detach();
}

void CallbackRecord::Detach()
{
    if (owner != nullptr) {
        owner->UnlinkCallback(*this);
        owner = nullptr;
    }
}
