/*
 * Serves the wave and the synth driver interface from one DirectSound device, so a caller holding
 * either base reaches the same object. It keeps raw interface pointers for the device, the primary
 * buffer and the voices, and beside them arrays with the state of each voice. Two lookup tables
 * turn linear volume and pan steps into the attenuation units DirectSound takes. The window handle
 * has to be stored before the device is given its cooperative level, since the setter only records
 * it.
 */
#pragma once

#include "audio/AudioDriver.h"
#include "compat/win32/Win32Types.h"

#include <array>

// Names alone are enough for the pointers below and keep the DirectSound header out of files that
// include this one.
class IDirectSound8;
class IDirectSoundBuffer;

// Device 0: DirectSound 8 with a primary buffer in the best format the device takes; each voice
// plays a duplicate of a wave's buffer. Volumes 0..64 and pans 0..254 map through tables to
// hundredths of a decibel.
class DirectSoundDriver final : public AudioWaveDriver, public AudioSynthDriver {
public:
    // Steps 0 to 64 inclusive need 65 entries.
    static constexpr u32 kVolumeSteps = 65;
    static constexpr u32 kPanSteps = 256;

    DirectSoundDriver() = default;
    // A copy would hold the same raw interface pointers, and both objects could release them.
    DirectSoundDriver(const DirectSoundDriver&) = delete;
    DirectSoundDriver& operator=(const DirectSoundDriver&) = delete;
    ~DirectSoundDriver();

    // The window of the cooperative level.
    void SetWindow(HWND newWindow) { window = newWindow; }

    AudioError GetAudioCaps(AudioCaps* caps) override;
    AudioError PingAudio() override;
    AudioError OpenAudio(AudioInfo* info) override;
    AudioError CloseAudio() override;
    AudioError UpdateAudio() override;
    AudioError SetAudioCallback(AudioTimerProc procedure) override;
    AudioError OpenVoices(u32 count) override;
    AudioError CloseVoices() override;
    AudioError SetAudioTimerProc(AudioTimerProc procedure) override;
    AudioError SetAudioTimerRate(u32 rate) override;
    AudioError SetAudioMixerValue(u32 id, u32 value) override;
    AudioError GetAudioDataAvail() override;
    AudioError CreateAudioData(AudioWave* wave) override;
    AudioError DestroyAudioData(AudioWave* wave) override;
    AudioError WriteAudioData(AudioWave* wave, u32 offset, u32 count) override;
    AudioError PrimeVoice(u32 voice, AudioWave* wave) override;
    AudioError StartVoice(u32 voice) override;
    AudioError StopVoice(u32 voice) override;
    AudioError SetVoicePosition(u32 voice, u32 position) override;
    AudioError SetVoiceFrequency(u32 voice, u32 frequency) override;
    AudioError SetVoiceVolume(u32 voice, u32 volume) override;
    AudioError SetVoicePanning(u32 voice, u32 pan) override;
    AudioError GetVoicePosition(u32 voice, u32* position) override;
    AudioError GetVoiceFrequency(u32 voice, u32* frequency) override;
    AudioError GetVoiceVolume(u32 voice, u32* volume) override;
    AudioError GetVoicePanning(u32 voice, u32* pan) override;
    AudioError GetVoiceStatus(u32 voice, bool* stopped) override;

    // Hundredths of a decibel of a layer volume (0..64) and pan (0..255).
    i32 VolumeTableEntry(u32 volume) const { return volumeTable[volume]; }
    // The index has to stay below kPanSteps, as array indexing does not check it.
    i32 PanTableEntry(u32 pan) const { return panTable[pan]; }

private:
    bool CreatePrimary(AudioInfo& info);
    void BuildPanTable();
    void ReleaseVoices();
    void ReleaseDevice();

    IDirectSound8* device = nullptr;
    IDirectSoundBuffer* primary = nullptr;
    std::array<IDirectSoundBuffer*, kAudioMaxVoices> voices = {};
    AudioTimerProc timerProc = nullptr;
    HWND window = nullptr;
    // Zero is no attenuation to DirectSound, so an entry not yet filled reads as full volume, or
    // as centre in the pan table.
    std::array<i32, kVolumeSteps> volumeTable = {};
    std::array<i32, kPanSteps> panTable = {};
    // These run parallel to voices, with the same number of entries.
    std::array<u32, kAudioMaxVoices> voiceFormat = {};
    std::array<u32, kAudioMaxVoices> voiceLength = {};
    std::array<u32, kAudioMaxVoices> voiceFrequency = {};
    std::array<u32, kAudioMaxVoices> voiceVolume = {};
    std::array<u32, kAudioMaxVoices> voicePan = {};
    u32 lastTick = 0;
    u32 elapsed = 0;
    u32 timerPeriod = 0;
};

extern DirectSoundDriver g_directSoundDriver;
