/*
 * Gives a puzzle its own sound list and its access to the pointer and the page's controls. Sounds
 * are addressed by their place in the list that OpenSounds fills, and Unload empties that list
 * before the stand node unloads.
 */
#include "puzzles/Puzzle.h"

#include "audio/Sound.h"
#include "audio/SoundManager.h"
#include "gui/GuiScreen.h"

void Puzzle::Unload()
{
    sounds.ReleaseAll();
    StandNode::Unload();
}

void Puzzle::OpenSounds(const std::initializer_list<const char*> names)
{
    sounds.Reserve(static_cast<i32>(names.size()));
    for (const char* const name : names) {
        sounds.AddFx(name);
    }
}

bool Puzzle::PlaySoundAndWait(const i32 index, const u32 timeoutMs) const
{
    const SoundSlot* const slot = sounds.At(index);
    if (slot == nullptr || slot->sound == nullptr) {
        return false;
    }
    slot->sound->Play(false);
    return WaitUntilPlaying(*slot->sound, timeoutMs);
}

PointerFrame Puzzle::ReadButton(const bool wasDown)
{
    PointerFrame frame = ReadPointer(g_inputDevice, wasDown);
    // Only the frame that sees the press takes the point where the button went down; while the
    // button stays held, the position from ReadPointer stands.
    if (frame.down && !wasDown) {
        frame.x = frame.points.downX;
        frame.y = frame.points.downY;
    }
    return frame;
}

void Puzzle::SetControlVisible(const i32 id, const bool visible) const
{
    if (Page() != nullptr) {
        Page()->SetVisible(id, visible);
    }
}

void Puzzle::SetControlRangeVisible(const i32 from, const i32 to, const bool visible) const
{
    if (Page() != nullptr) {
        Page()->SetVisibleRange(from, to, visible);
    }
}
