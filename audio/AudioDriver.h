/*
 * Defines what the sound system and its drivers exchange: wave buffers, device requests and two
 * driver interfaces. A device is a pair of these, one for the output and one for the voices that
 * play on it. A wave goes through CreateAudioData and WriteAudioData before PrimeVoice ties it to
 * a voice and StartVoice makes it heard.
 */
#pragma once

#include "audio/AudioError.h"
#include "platform/Types.h"

#include <cstdint>

// Format flags of AudioWave and AudioInfo.
inline constexpr u16 kAudioFormat16Bit = 0x001;
inline constexpr u16 kAudioFormatLoop = 0x010;
inline constexpr u16 kAudioFormatStereo = 0x100;

// Fixes the size of the per-voice tables, so a larger voice count has to be refused before it is
// used.
inline constexpr u32 kAudioMaxVoices = 50;
// A request to OpenAudio to choose a device itself; kAudioNoOpenDevice has the same value but is a
// state, not a request.
inline constexpr u32 kAudioAnyDevice = 0xFFFF;
inline constexpr u32 kAudioNoOpenDevice = 0xFFFF;

// A sample buffer in the device. `data` belongs to the sound object that made the wave.
struct AudioWave {
    u8* data = nullptr;
    std::uintptr_t handle = 0;  // the driver's buffer; 0 = none
    u32 length = 0;             // bytes
    u32 loopStart = 0;
    u32 loopEnd = 0;
    u16 rate = 0;
    // kAudioFormat* flags, or-ed: 0x101 is 16-bit stereo.
    u16 format = 0;
};

struct AudioCaps {
    u16 productId = 0;
    char name[30] = {};
    u32 formats = 0;
};

// Goes in as a request and may come back changed: a driver can write the format and rate it really
// got.
struct AudioInfo {
    u32 deviceId = kAudioAnyDevice;
    u16 format = 0;
    u16 rate = 0;
};

using AudioTimerProc = void (*)();

// The output device of a driver.
class AudioWaveDriver {
public:
    virtual AudioError GetAudioCaps(AudioCaps* caps) = 0;
    virtual AudioError PingAudio() = 0;
    virtual AudioError OpenAudio(AudioInfo* info) = 0;
    virtual AudioError CloseAudio() = 0;
    virtual AudioError UpdateAudio() = 0;
    virtual AudioError SetAudioCallback(AudioTimerProc procedure) = 0;

protected:
    // Protected and not virtual, so nobody can delete a driver through the interface; its owner
    // destroys it by its own type.
    ~AudioWaveDriver() = default;
};

// The voices of a driver; voice numbers here are 0-based.
class AudioSynthDriver {
public:
    virtual AudioError GetAudioCaps(AudioCaps* caps) = 0;
    virtual AudioError PingAudio() = 0;
    virtual AudioError OpenAudio(AudioInfo* info) = 0;
    virtual AudioError CloseAudio() = 0;
    virtual AudioError UpdateAudio() = 0;
    virtual AudioError OpenVoices(u32 count) = 0;
    virtual AudioError CloseVoices() = 0;
    virtual AudioError SetAudioTimerProc(AudioTimerProc procedure) = 0;
    virtual AudioError SetAudioTimerRate(u32 rate) = 0;
    virtual AudioError SetAudioMixerValue(u32 id, u32 value) = 0;
    virtual AudioError GetAudioDataAvail() = 0;
    virtual AudioError CreateAudioData(AudioWave* wave) = 0;
    virtual AudioError DestroyAudioData(AudioWave* wave) = 0;
    virtual AudioError WriteAudioData(AudioWave* wave, u32 offset, u32 count) = 0;
    virtual AudioError PrimeVoice(u32 voice, AudioWave* wave) = 0;
    virtual AudioError StartVoice(u32 voice) = 0;
    virtual AudioError StopVoice(u32 voice) = 0;
    virtual AudioError SetVoicePosition(u32 voice, u32 position) = 0;
    virtual AudioError SetVoiceFrequency(u32 voice, u32 frequency) = 0;
    virtual AudioError SetVoiceVolume(u32 voice, u32 volume) = 0;
    virtual AudioError SetVoicePanning(u32 voice, u32 pan) = 0;
    virtual AudioError GetVoicePosition(u32 voice, u32* position) = 0;
    virtual AudioError GetVoiceFrequency(u32 voice, u32* frequency) = 0;
    virtual AudioError GetVoiceVolume(u32 voice, u32* volume) = 0;
    virtual AudioError GetVoicePanning(u32 voice, u32* pan) = 0;
    virtual AudioError GetVoiceStatus(u32 voice, bool* stopped) = 0;

protected:
    ~AudioSynthDriver() = default;
};

// Either pointer may be null, and both may name the same object when one driver plays both parts.
struct AudioDriverPair {
    AudioWaveDriver* wave = nullptr;
    AudioSynthDriver* synth = nullptr;
};
