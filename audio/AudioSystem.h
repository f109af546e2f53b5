#pragma once

#include "audio/AudioDriver.h"
#include "compat/win32/Win32Types.h"

#include <array>
#include <mutex>

class Sound;

// Sound object kinds of AudioSystem::CreateSound.
enum SoundType : i32 {
    kSoundInMemory = 1,
    kSoundStreamed = 2,
};

// The device-independent sound API over pairs of driver interfaces: device 0 is DirectSound,
// device 1 the null driver. Voice handles are 1-based. Voice and data calls are serialised by
// one re-entrant lock; they answer 3 while no device is open.
class AudioSystem {
public:
    static constexpr u32 kMaxDrivers = 8;

    // The DirectSound and null drivers; the window is DirectSound's for its cooperative level.
    explicit AudioSystem(HWND window);
    // Other drivers in device order (at most kMaxDrivers).
    AudioSystem(const AudioDriverPair* pairs, u32 count);
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;
    ~AudioSystem() = default;

    AudioError GetAudioDevCaps(u32 id, AudioCaps* caps);
    AudioError PingAudio(u32* id);
    AudioError OpenAudio(AudioInfo* info);
    // Opens the device, else the next one (from device 0 the null driver).
    bool OpenDevice(u32 id, u16 format, u16 rate);
    AudioError CloseAudio();

    AudioError OpenVoices(u32 count);
    AudioError CreateAudioData(AudioWave* wave);
    AudioError DestroyAudioData(AudioWave* wave);
    AudioError WriteAudioData(AudioWave* wave, u32 offset, u32 count);
    AudioError CreateAudioVoice(u32* handle);
    AudioError DestroyAudioVoice(u32 handle);
    // Prime, the wave's rate, start; stops at the first error.
    AudioError PlayVoice(u32 handle, AudioWave* wave);
    // Volume and pan first (the driver applies them when it primes), then prime, the wave's
    // rate, the position and start, stopping at the first error: no frame is mixed with the
    // volume, pan or position the voice had before.
    AudioError StartVoiceFrom(u32 handle, AudioWave* wave, u32 position, u32 volume, u32 pan);
    AudioError PrimeVoice(u32 handle, AudioWave* wave);
    AudioError StartVoice(u32 handle);
    AudioError StopVoice(u32 handle);
    AudioError SetVoicePosition(u32 handle, u32 position);
    AudioError SetVoiceFrequency(u32 handle, u32 frequency);
    AudioError SetVoiceVolume(u32 handle, u32 volume);
    AudioError SetVoicePanning(u32 handle, u32 pan);
    AudioError GetVoicePosition(u32 handle, u32* position);
    // Leaves `stopped` as it was when the driver reports no status.
    AudioError GetVoiceStatus(u32 handle, bool* stopped);

    // A new sound of the type given this system, null for other types.
    Sound* CreateSound(i32 type);
    static void DestroySound(Sound* sound);

    // Copies at most size - 1 characters and the terminating zero.
    static AudioError GetErrorText(u32 code, char* buffer, u32 size);

    u32 GetOpenDevice() const { return openDevice; }
    u32 GetVoiceCount() const { return voiceCount; }

private:
    AudioError Reset(AudioError code);
    // 1 for a handle that names no opened voice, 3 while no device is open, else 0.
    AudioError CheckVoice(u32 handle) const;

    std::array<AudioDriverPair, kMaxDrivers> drivers = {};
    std::array<u32, kAudioMaxVoices> voiceInUse = {};
    u32 voiceCount = 0;
    u32 deviceCount = 0;
    u32 openDevice = kAudioNoOpenDevice;
    AudioWaveDriver* wave = nullptr;
    AudioSynthDriver* synth = nullptr;
    std::recursive_mutex lock;
};
