#pragma once

#include "platform/Types.h"

struct SoundSlot;

// The streamed sound of a node sequence, "<dir><file>" in the category given, played once. The
// main thread waits until it plays, at most Puzzle::kSoundStartWaitMs. Null when the file does
// not open or no sound manager exists; the caller releases the slot.
SoundSlot* PlaySequenceTrack(const char* dir, const char* file, i32 category);
// Releases the slot and clears the pointer; nothing for null.
void ReleaseSequenceTrack(SoundSlot*& slot);
// The track's length in seconds; 0 without a track.
f32 SequenceTrackSeconds(const SoundSlot* slot);
