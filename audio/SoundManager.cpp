/*
 * Hands out sounds through fixed slots by category and tells callers when a sound has ended.
 * TakeSlot finds a free slot, CreateSlot and OpenFile make it usable, and ReleaseSlot destroys the
 * sound and frees the slot. PlayAndNotify records a completion, and PollCompletions has to be
 * called regularly to notice that the sound has stopped and to call back. The manager is itself
 * such a callback, which is how PlayAndRelease gets its slot freed. Each slot keeps its own volume
 * beside the one set on the sound, so that temporary scaling can be undone.
 */
#include "audio/SoundManager.h"

#include "audio/AudioDriver.h"
#include "audio/AudioSystem.h"
#include "audio/Sound.h"
#include "compat/win32/Win32Profile.h"
#include "compat/win32/Win32Stderr.h"
#include "platform/Settings.h"

#include <cstdio>

SoundManager* g_soundManager = nullptr;

namespace {

constexpr const char* kSection = "SOUND";
// In the order of SoundCategory, whose values index this array and the defaults.
constexpr const char* kKeys[kSoundCategoryCount] = {"Music", "Noise", "Speech", "Movie"};
constexpr i32 kDefaultVolumes[kSoundCategoryCount] = {32, 48, 48, 48};
constexpr i32 kMaxVolume = 64;
constexpr u32 kVoices = 50;

bool IsCategory(const i32 category)
{
    return category >= 0 && category < kSoundCategoryCount;
}

} // namespace

SoundManager::SoundManager(const HWND window, const char* settingsPath)
{
    const char* path = settingsPath != nullptr ? settingsPath : SettingsFilePath();
    // Copied because the destructor writes to this path long after the caller's string may be
    // gone.
    std::snprintf(settingsFile, sizeof(settingsFile), "%s", path != nullptr ? path : "");
    audio = std::make_unique<AudioSystem>(window);
    if (!audio->OpenDevice(0, kAudioFormat16Bit | kAudioFormatStereo, 44100)) {
        // With ready still false the destructor writes no volumes; they are all 0 here, not yet
        // read, and would replace the saved ones.
        return;
    }
    ReadVolumes();
    audio->OpenVoices(kVoices);
    ready = true;
}

SoundManager::~SoundManager()
{
    if (ready) {
        WriteVolumes();
    }
    // Every sound goes before the device: a streamed one stops its thread as it is destroyed.
    for (auto& category : slots) {
        for (SoundSlot& slot : category) {
            ReleaseSlot(&slot);
        }
    }
    audio->CloseAudio();
}

void SoundManager::ReadVolumes()
{
    for (i32 category = 0; category < kSoundCategoryCount; ++category) {
        categoryVolume[category] = kDefaultVolumes[category];
        ReadIniIntInRange(kSection, kKeys[category], categoryVolume[category], 0, kMaxVolume, settingsFile);
    }
}

void SoundManager::WriteVolumes() const
{
    for (i32 category = 0; category < kSoundCategoryCount; ++category) {
        // Room for any 32-bit number: at most 11 characters and the terminator.
        char text[16] = {};
        std::snprintf(text, sizeof(text), "%d", categoryVolume[category]);
        WritePrivateProfileStringA(kSection, kKeys[category], text, settingsFile);
    }
}

u32 SoundManager::GetOpenDevice() const
{
    return audio ? audio->GetOpenDevice() : kAudioNoOpenDevice;
}

// Sets the slot's volume but not the sound's: CreateSlot does that at once, OpenFile after the
// load.
SoundSlot* SoundManager::TakeSlot(const i32 category, const bool streamed)
{
    if (!IsCategory(category)) {
        return nullptr;
    }
    for (SoundSlot& slot : slots[category]) {
        if (slot.sound == nullptr) {
            Sound* sound = audio->CreateSound(streamed ? kSoundStreamed : kSoundInMemory);
            if (sound == nullptr) {
                // The slot has not been touched yet, so it stays free when no sound can be made.
                return nullptr;
            }
            slot.pending = nullptr;
            slot.volume = categoryVolume[category];
            slot.sound = sound;
            return &slot;
        }
    }
    return nullptr;
}

SoundSlot* SoundManager::CreateSlot(const i32 category, const bool streamed)
{
    SoundSlot* slot = TakeSlot(category, streamed);
    if (slot != nullptr) {
        slot->sound->SetVolume(categoryVolume[category]);
    }
    return slot;
}

SoundSlot* SoundManager::OpenFile(const char* path, const i32 category, const bool streamed)
{
    SoundSlot* slot = TakeSlot(category, streamed);
    if (slot == nullptr) {
        return nullptr;
    }
    const AudioError loaded = slot->sound->Load(path, true);
    if (loaded != kAudioOk) {
        // A sound too large for memory has said so itself.
        if (loaded == kAudioBadFileFormat) {
            SayOnStderr("caldrevin: the sound \"%s\" is not loaded: %s\n", path != nullptr ? path : "",
                        MpegLocateFailureText(slot->sound->LoadFailure()));
        }
        // Comes after the message, which still reads the failure from the sound destroyed here.
        ReleaseSlot(slot);
        return nullptr;
    }
    slot->sound->SetVolume(categoryVolume[category]);
    return slot;
}

void SoundManager::ReleaseSlot(SoundSlot* slot)
{
    if (slot == nullptr || slot->sound == nullptr) {
        return;
    }
    // These entries must go before the sound does, because PollCompletions calls IsPlaying through
    // the pointer they hold.
    for (SoundCompletion& completion : completions) {
        if (completion.callback != nullptr && completion.sound == slot->sound) {
            completion = SoundCompletion{};
        }
    }
    AudioSystem::DestroySound(slot->sound);
    slot->sound = nullptr;
    slot->pending = nullptr;
}

bool SoundManager::PlayAndNotify(SoundSlot* slot, ICallback* callback, void* arg)
{
    if (slot == nullptr || slot->sound == nullptr) {
        return false;
    }
    slot->sound->Play(false);
    for (SoundCompletion& completion : completions) {
        if (completion.callback == nullptr) {
            completion = SoundCompletion{arg, slot->sound, callback};
            slot->pending = &completion;
            return true;
        }
    }
    return false;
}

// When this gives false, no release has been arranged and the slot stays taken until the caller
// releases it.
bool SoundManager::PlayAndRelease(SoundSlot* slot)
{
    return PlayAndNotify(slot, this, slot);
}

void SoundManager::PollCompletions()
{
    for (SoundCompletion& completion : completions) {
        if (completion.callback == nullptr || completion.sound->IsPlaying()) {
            continue;
        }
        // The entry is freed before the call, since the callback may start another sound that
        // takes this very entry; clearing it afterwards would wipe out the new one.
        ICallback* callback = completion.callback;
        completion.callback = nullptr;
        callback->Notify(completion.arg);
    }
}

// Reached from PollCompletions with the slot that PlayAndRelease passed as its argument.
void SoundManager::Notify(void* arg)
{
    if (arg != nullptr) {
        ReleaseSlot(static_cast<SoundSlot*>(arg));
    }
}

void SoundManager::Cancel(void*)
{
}

// Both ends are included and neither is checked, so callers pass constants or a category that
// IsCategory has accepted. The action sees only slots that hold a sound.
template <typename Action>
void SoundManager::ForEachSound(const i32 firstCategory, const i32 lastCategory, Action action)
{
    for (i32 category = firstCategory; category <= lastCategory; ++category) {
        for (SoundSlot& slot : slots[category]) {
            if (slot.sound != nullptr) {
                action(slot);
            }
        }
    }
}

void SoundManager::SetCategoryVolume(const i32 category, const i32 volume)
{
    if (!IsCategory(category)) {
        return;
    }
    const i32 old = categoryVolume[category];
    categoryVolume[category] = volume;
    ForEachSound(category, category, [old, volume](SoundSlot& slot) {
        // Keeps the slot's share of its category: 24 of 48 becomes 16 when the category goes to
        // 32. From 0 there is no share to keep, so the slot takes the category's new volume.
        slot.volume = old != 0 ? slot.volume * volume / old : volume;
        slot.sound->SetVolume(slot.volume);
    });
}

void SoundManager::PauseAll()
{
    // The range relies on kSoundMovie being the last category.
    ForEachSound(kSoundMusic, kSoundSpeech, [](SoundSlot& slot) { slot.sound->Pause(); });
}

void SoundManager::ResumeAll()
{
    ForEachSound(kSoundMusic, kSoundSpeech, [](SoundSlot& slot) { slot.sound->Resume(); });
}

void SoundManager::ScaleVolumes(const f32 factor)
{
    ForEachSound(kSoundMusic, kSoundSpeech, [factor](SoundSlot& slot) {
        // Works from the slot's stored volume, so repeated calls do not add up: 48 at a factor of
        // 0.5 gives 24 each time.
        slot.sound->SetVolume(static_cast<i32>(static_cast<f32>(slot.volume) * factor));
    });
}

void SoundManager::ScaleCategoryVolume(const f32 factor, const i32 category)
{
    if (!IsCategory(category)) {
        return;
    }
    ForEachSound(category, category, [factor](SoundSlot& slot) {
        slot.sound->SetVolume(static_cast<i32>(static_cast<f32>(slot.volume) * factor));
    });
}

void SoundManager::SetSlotVolume(const f32 factor, SoundSlot* slot, const i32 category)
{
    if (slot == nullptr || slot->sound == nullptr || !IsCategory(category)) {
        return;
    }
    // Stored in the slot, unlike the scaling above, so RestoreVolumes comes back to this value.
    slot->volume = static_cast<i32>(static_cast<f32>(categoryVolume[category]) * factor);
    slot->sound->SetVolume(slot->volume);
}

void SoundManager::RestoreVolumes()
{
    ForEachSound(kSoundMusic, kSoundSpeech, [](SoundSlot& slot) { slot.sound->SetVolume(slot.volume); });
}
