/*
 * Keeps sound slots in a fixed-size array whose indexes follow the order of adding. Reserve sets
 * the size and empties the list, AddFile and AddFx fill it, and ReleaseAll gives the slots back
 * through the sound manager.
 */
#include "screens/SoundList.h"

#include "audio/Sound.h"
#include "audio/SoundManager.h"
#include "game/IGame.h"

#include <cstdio>

namespace {

constexpr const char* kScreenSoundFolder = "System\\Screens\\Sounds\\";

void ReleaseSlot(SoundSlot*& slot)
{
    if (slot != nullptr && g_soundManager != nullptr) {
        g_soundManager->ReleaseSlot(slot);
    }
    // The parameter refers to the array entry itself, so nulling it makes a second ReleaseAll
    // harmless.
    slot = nullptr;
}

}  // namespace

SoundList::~SoundList()
{
    ReleaseAll();
}

void SoundList::Reserve(const i32 n)
{
    ReleaseAll();
    // A negative n counts as zero, which leaves a list that refuses additions.
    const i32 wanted = n > 0 ? n : 0;
    if (slots == nullptr || wanted != capacity) {
        slots = std::make_unique<SoundSlot*[]>(static_cast<std::size_t>(wanted));
        capacity = wanted;
    }
    count = 0;
}

bool SoundList::AddFile(const char* const name)
{
    if (count >= capacity) {
        return false;
    }
    SoundSlot* slot = nullptr;
    char path[kPathFieldSize];
    const int length = std::snprintf(path, sizeof path, "%s%s", kScreenSoundFolder, name != nullptr ? name : "");
    // A path that was cut short by the buffer is not opened.
    if (g_soundManager != nullptr && length >= 0 && length < static_cast<int>(sizeof path)) {
        slot = g_soundManager->OpenFile(path, kSoundNoise, false);
    }
    // A null slot is appended too; skipping it would shift the indexes of the sounds added later.
    Append(slot);
    return true;
}

bool SoundList::AddFx(const char* const name)
{
    if (count >= capacity) {
        return false;
    }
    const bool named = name != nullptr && name[0] != '\0';
    Append(named && g_game != nullptr ? g_game->OpenFxSound(name) : nullptr);
    return true;
}

void SoundList::Append(SoundSlot* const slot)
{
    slots[static_cast<std::size_t>(count)] = slot;
    ++count;
}

void SoundList::Play(const i32 index) const
{
    SoundSlot* const slot = At(index);
    if (slot != nullptr && slot->sound != nullptr) {
        slot->sound->Play(false);
    }
}

void SoundList::ReleaseAll()
{
    for (i32 index = 0; index < count; ++index) {
        ReleaseSlot(slots[static_cast<std::size_t>(index)]);
    }
}

SoundSlot* SoundList::At(const i32 index) const
{
    if (index < 0 || index >= count) {
        return nullptr;
    }
    return slots[static_cast<std::size_t>(index)];
}
