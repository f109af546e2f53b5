#pragma once

#include "compat/win32/Win32Types.h"
#include "platform/Types.h"
#include "scene/Callback.h"

#include <array>
#include <memory>

class AudioSystem;
class Sound;

// The four sound categories; their names are the keys of section "SOUND".
enum SoundCategory : i32 {
    kSoundMusic = 0,
    kSoundNoise = 1,
    kSoundSpeech = 2,
    kSoundMovie = 3,
};

inline constexpr i32 kSoundCategoryCount = 4;
inline constexpr i32 kSoundSlotsPerCategory = 50;
inline constexpr i32 kSoundCompletionCount = 50;

struct SoundCompletion {
    void* arg = nullptr;
    Sound* sound = nullptr;
    ICallback* callback = nullptr;  // null = the entry is free
};

// The handle game code holds: a sound and its volume before any temporary scaling.
struct SoundSlot {
    Sound* sound = nullptr;  // null = the slot is free
    i32 volume = 0;
    SoundCompletion* pending = nullptr;
};

// The game's sound object: the audio device, four categories of 50 slots with their volumes in
// the settings file, and completions polled once a frame. Main thread only.
class SoundManager : public ICallback {
public:
    // Opens the device (DirectSound, else the null driver) and reads the volumes from the
    // settings file at settingsPath (null: the program's settings file).
    explicit SoundManager(HWND window, const char* settingsPath = nullptr);
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;
    // Writes the volumes back when the device had opened, releases every slot left open (stopping
    // the threads of streamed ones), then closes the device.
    ~SoundManager() override;

    bool IsReady() const { return ready; }
    // The audio device in use: 0 the sound output, 1 the null device; 0xFFFF none.
    u32 GetOpenDevice() const;
    i32 GetCategoryVolume(i32 category) const { return categoryVolume[category]; }

    // A slot with a new sound and no file; null when the category is full.
    SoundSlot* CreateSlot(i32 category, bool streamed);
    // A slot with the file loaded through the file system; null when full or the load fails.
    SoundSlot* OpenFile(const char* path, i32 category, bool streamed);
    // Drops every completion watching the slot's sound without telling it, then destroys it.
    void ReleaseSlot(SoundSlot* slot);
    // Plays once; false when no completion entry is free (the sound plays unwatched).
    bool PlayAndNotify(SoundSlot* slot, ICallback* callback, void* arg);
    // Plays once and releases the slot when the sound has ended.
    bool PlayAndRelease(SoundSlot* slot);
    void PollCompletions();

    void SetCategoryVolume(i32 category, i32 volume);
    // Music, Noise and Speech only.
    void PauseAll();
    void ResumeAll();
    void ScaleVolumes(f32 factor);
    void ScaleCategoryVolume(f32 factor, i32 category);
    // The slot's volume becomes the category's volume times the factor.
    void SetSlotVolume(f32 factor, SoundSlot* slot, i32 category);
    void RestoreVolumes();

    // Releases the slot given as arg.
    void Notify(void* arg) override;
    void Cancel(void* arg) override;

private:
    SoundSlot* TakeSlot(i32 category, bool streamed);
    void ReadVolumes();
    void WriteVolumes() const;
    template <typename Action>
    void ForEachSound(i32 firstCategory, i32 lastCategory, Action action);

    std::unique_ptr<AudioSystem> audio;
    bool ready = false;
    std::array<i32, kSoundCategoryCount> categoryVolume = {};
    std::array<std::array<SoundSlot, kSoundSlotsPerCategory>, kSoundCategoryCount> slots = {};
    std::array<SoundCompletion, kSoundCompletionCount> completions = {};
    char settingsFile[kPathFieldSize] = {};
};

extern SoundManager* g_soundManager;
