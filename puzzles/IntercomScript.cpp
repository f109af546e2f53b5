/*
 * Plays a spoken reply and blocks the controls around it until it ends. OnProgram opens the reply
 * and hides the keypad and the bell hotspot; the end of the sound comes back through Notify, which
 * undoes both. The slot member ties the two together, as it tells the current reply from a
 * replaced one.
 */
#include "puzzles/IntercomScript.h"

#include "compat/win32/Win32Stderr.h"
#include "puzzles/ScriptSound.h"
#include "scene/SceneNode.h"

#include <cstdio>
#include <string>

namespace {

constexpr i32 kFirstDigitButton = 10;
constexpr i32 kLastDigitButton = 19;
constexpr i32 kBellHotspot = 1;

}  // namespace

IntercomScript::~IntercomScript()
{
    ReleaseScriptSlot(slot);
}

void IntercomScript::OnProgram(const char* const cmd)
{
    if (Owner() == nullptr) {
        return;
    }
    // A later reply replaces one still playing; the keypad comes back when the last one ends.
    ReleaseScriptSlot(slot);
    slot = OpenNodeSpeech(*Owner(), cmd);
    if (slot != nullptr) {
        PlayWatchedAndWait(*slot, *this);
    } else if (!IsNameInsideFolder(cmd)) {
        SayOnStderr("caldrevin: intercom: \"%s\" is no sound file of the node's folder\n",
                    cmd != nullptr ? cmd : "");
    }
    ShowKeypad(false);
    Owner()->DisableHotspots(kBellHotspot, kBellHotspot);
}

void IntercomScript::Notify(void* const arg)
{
    // A notification for a reply that has since been replaced must not bring the keypad back
    // early.
    if (arg == nullptr || arg != slot) {
        return;
    }
    ReleaseScriptSlot(slot);
    if (Owner() != nullptr) {
        ShowKeypad(true);
        Owner()->EnableHotspots(kBellHotspot, kBellHotspot);
    }
}

// Needs an owner, which both callers check. Buttons are hidden from 10 up to 19 and shown from 19
// down to 10.
void IntercomScript::ShowKeypad(const bool visible) const
{
    for (i32 offset = 0; offset <= kLastDigitButton - kFirstDigitButton; ++offset) {
        const i32 id = visible ? kLastDigitButton - offset : kFirstDigitButton + offset;
        Owner()->SetLayerActive(std::to_string(id).c_str(), visible);
    }
}
