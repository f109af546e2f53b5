#pragma once

#include "platform/Types.h"

class ICallback;
class SceneNode;
struct SoundSlot;

// How long a level script waits on the main thread for its sound to start before it goes on.
inline constexpr u32 kScriptSoundStartWaitMs = 2000;

// A file name that stays inside the folder it is joined to: not empty, no drive or root, no ".."
// component.
bool IsNameInsideFolder(const char* name);

// The node's directory followed by the file, opened as a streamed Speech sound; null when the
// name would leave the node's folder, the path is too long or the sound cannot be opened.
SoundSlot* OpenNodeSpeech(const SceneNode& node, const char* file);

// Plays the slot with the callback told (argument: the slot) when it ends, then waits until it
// plays, at most timeoutMs. False when it could not be watched or did not start in time.
bool PlayWatchedAndWait(SoundSlot& slot, ICallback& callback, u32 timeoutMs = kScriptSoundStartWaitMs);

// Releases the slot through the sound manager (its completion is dropped) and forgets it.
void ReleaseScriptSlot(SoundSlot*& slot);
