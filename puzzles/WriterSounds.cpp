/*
 * Holds one opened sound slot for each kind of key and plays the one that fits a key code. Load
 * fills the slots, PlayForKey picks by index, and Release empties them.
 */
#include "puzzles/WriterSounds.h"

#include "audio/Sound.h"
#include "audio/SoundManager.h"

namespace {

// The order has to match the index constants below, and the count the size of the slots array,
// which bounds the loop in Load.
constexpr const char* kWriterSoundFiles[] = {
    "\\System\\Writer\\keyboard.mp3",
    "\\System\\Writer\\enter.mp3",
    "\\System\\Writer\\next.mp3",
    "\\System\\Writer\\backspace.mp3",
};
constexpr std::size_t kKeyboardSound = 0;
constexpr std::size_t kEnterSound = 1;
constexpr std::size_t kNextSound = 2;
constexpr std::size_t kBackspaceSound = 3;

constexpr i32 kEnterCode = 10;
constexpr i32 kTabCode = 9;
constexpr i32 kBackspaceCode = 8;

std::size_t SoundForKey(const i32 code)
{
    switch (code) {
    case kEnterCode:
        return kEnterSound;
    case kTabCode:
        return kNextSound;
    case kBackspaceCode:
        return kBackspaceSound;
    default:
        return kKeyboardSound;
    }
}

}  // namespace

void WriterSounds::Load()
{
    // A repeated Load gives back the earlier slots first, before their pointers are overwritten.
    Release();
    if (g_soundManager == nullptr) {
        return;
    }
    for (std::size_t index = 0; index < slots.size(); ++index) {
        slots[index] = g_soundManager->OpenFile(kWriterSoundFiles[index], kSoundNoise, false);
    }
}

void WriterSounds::Release()
{
    for (SoundSlot*& slot : slots) {
        if (slot != nullptr && g_soundManager != nullptr) {
            g_soundManager->ReleaseSlot(slot);
        }
        // Cleared even without a manager, so a second Release finds nothing to do.
        slot = nullptr;
    }
}

void WriterSounds::PlayForKey(const i32 code) const
{
    const SoundSlot* const slot = slots[SoundForKey(code)];
    if (slot != nullptr && slot->sound != nullptr) {
        slot->sound->Play(false);
    }
}
