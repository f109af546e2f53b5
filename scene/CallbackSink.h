#pragma once

#include "scene/Callback.h"

// Turns a notification into a run of the function of a CallbackRecord on its node. The
// cookies are CallbackRecord objects, freed here whether they ran or were cancelled.
class ScriptCallbackSink : public ICallback {
public:
    void Notify(void* arg) override;
    void Cancel(void* arg) override;
};

extern ScriptCallbackSink g_scriptCallbackSink;
