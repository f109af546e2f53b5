/*
 * Opens, starts and releases the single streamed sound of a node sequence, with the caller keeping
 * the slot between the calls. Where no sound can be had the result is null, which the release and
 * the length query both accept, so a sequence runs on without sound.
 */
#include "puzzles/SequenceTrack.h"

#include "audio/Sound.h"
#include "audio/SoundManager.h"
#include "compat/win32/Win32Stderr.h"
#include "puzzles/Puzzle.h"
#include "puzzles/SequencePicture.h"

#include <cstdio>

SoundSlot* PlaySequenceTrack(const char* const dir, const char* const file, const i32 category)
{
    char path[kPathFieldSize];
    if (g_soundManager == nullptr || file == nullptr || file[0] == '\0' || !NodeFilePath(path, dir, file)) {
        return nullptr;
    }
    SoundSlot* const slot = g_soundManager->OpenFile(path, category, true);
    if (slot == nullptr || slot->sound == nullptr) {
        SayOnStderr("caldrevin: the sound \"%s\" does not open\n", path);
        return nullptr;
    }
    slot->sound->Play(false);
    // A start that times out is only reported: the slot is still returned and still has to be
    // released.
    if (!WaitUntilPlaying(*slot->sound, Puzzle::kSoundStartWaitMs)) {
        SayOnStderr("caldrevin: the sound \"%s\" did not start; going on without waiting\n", path);
    }
    return slot;
}

void ReleaseSequenceTrack(SoundSlot*& slot)
{
    if (slot != nullptr && g_soundManager != nullptr) {
        g_soundManager->ReleaseSlot(slot);
    }
    slot = nullptr;
}

f32 SequenceTrackSeconds(const SoundSlot* const slot)
{
    return slot != nullptr && slot->sound != nullptr ? slot->sound->GetDuration() : 0.0f;
}
