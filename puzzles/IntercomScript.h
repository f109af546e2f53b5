#pragma once

#include "scene/Callback.h"
#include "scene/SceneScript.h"

struct SoundSlot;

// The intercom beside the gate keypad: the program's cmd names a reply in the node's folder,
// which plays while the keypad's digit buttons (page controls 10 to 19, addressed as layers)
// and hotspot 1 are hidden; they come back when the reply has ended.
class IntercomScript final : public SceneScript, public ICallback {
public:
    IntercomScript() = default;
    // Releases a reply still playing, so that its end reaches no freed script.
    ~IntercomScript() override;

    void OnProgram(const char* cmd) override;
    void Notify(void* arg) override;

private:
    void ShowKeypad(bool visible) const;

    SoundSlot* slot = nullptr;
};
