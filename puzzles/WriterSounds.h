#pragma once

#include "platform/Types.h"

#include <array>

struct SoundSlot;

// The typewriter's key sounds: Enter (10), Tab (9), Backspace (8) and any other key, each kept in
// memory as a Noise sound.
class WriterSounds {
public:
    WriterSounds() = default;
    WriterSounds(const WriterSounds&) = delete;
    WriterSounds& operator=(const WriterSounds&) = delete;
    ~WriterSounds() { Release(); }

    void Load();
    void Release();
    // Plays the key's sound once; a sound that could not be opened plays nothing.
    void PlayForKey(i32 code) const;

private:
    std::array<SoundSlot*, 4> slots = {};
};
