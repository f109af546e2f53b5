#pragma once

#include "platform/Types.h"

#include <memory>

struct SoundSlot;

// The sounds a screen or puzzle owns, played by index. Entries may be null (a sound that could
// not be opened); playing one does nothing.
class SoundList {
public:
    SoundList() = default;
    SoundList(const SoundList&) = delete;
    SoundList& operator=(const SoundList&) = delete;
    // Releases the live entries.
    ~SoundList();

    // Room for n sounds, none added yet. Live entries are released first; an array of the same
    // size is kept.
    void Reserve(i32 n);
    // "System\Screens\Sounds\<name>" in memory, Noise category. False when the list is full.
    bool AddFile(const char* name);
    // The level's sound effect of that name; a null or empty name leaves the entry empty. False
    // when the list is full.
    bool AddFx(const char* name);
    // Once, without looping.
    void Play(i32 index) const;
    // Every live entry is released and left null; the count stays.
    void ReleaseAll();

    i32 Count() const { return count; }
    i32 Capacity() const { return capacity; }
    // Null for an empty entry or an index outside the added ones.
    SoundSlot* At(i32 index) const;

private:
    // Into the next free entry; the caller has checked the room.
    void Append(SoundSlot* slot);

    std::unique_ptr<SoundSlot*[]> slots;
    i32 capacity = 0;
    i32 count = 0;
};
