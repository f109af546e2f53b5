#pragma once

#include "platform/InputDevice.h"
#include "scene/StandNode.h"
#include "screens/SoundList.h"

#include <initializer_list>

// The common base of the puzzles: a stand node with the puzzle's own sounds and helpers for the
// controls of its page. A puzzle keeps no state across visits; its Enter starts it afresh.
class Puzzle : public StandNode {
public:
    // How long a puzzle waits on the main thread for a sound to start before it goes on.
    static constexpr u32 kSoundStartWaitMs = 2000;

    // Releases the puzzle's sounds, then unloads the stand node.
    void Unload() override;

protected:
    // Reserves room for the level sound effects of these names and opens them, in order; a sound
    // that cannot be opened leaves its entry empty.
    void OpenSounds(std::initializer_list<const char*> names);
    const SoundList& Sounds() const { return sounds; }
    // Plays the entry once and waits until it plays, at most timeoutMs, so that a sound that never
    // starts (a missing device, a broken file) cannot hang the game; false when it did not start.
    bool PlaySoundAndWait(i32 index, u32 timeoutMs = kSoundStartWaitMs) const;

    // The pointer and the left button for a puzzle that follows the button's edges itself, against
    // its flag of the button's state at its last reading: on the frame that sees the press the
    // pointer stands where the button went down, on the frame that sees the release where it came
    // up, else at the cursor. A press or release is so judged where it happened, also when the
    // pointer has moved on by the frame that sees it. All zero without a device.
    static PointerFrame ReadButton(bool wasDown);

    // The page's controls; nothing happens without a page.
    void SetControlVisible(i32 id, bool visible) const;
    void SetControlRangeVisible(i32 from, i32 to, bool visible) const;

private:
    SoundList sounds;
};
