#pragma once

#include "audio/AudioDriver.h"

#include <array>

// Device 1: outputs nothing and reports no caps. Its voices keep time instead of playing: a
// started voice's position runs on the engine clock at the voice's frequency, so a sound ends
// when its length has passed and whatever waits on its end goes on.
class NullAudioDriver final : public AudioWaveDriver, public AudioSynthDriver {
public:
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

private:
    // A primed wave's length and pace; the position is the one at `startedAt` while running.
    struct Voice {
        u32 length = 0;
        u32 frameBytes = 0;
        u32 frequency = 0;
        bool looping = false;
        bool running = false;
        u32 position = 0;
        i64 startedAt = 0;  // clock ticks
    };

    // One reading of the engine clock, or of the performance counter where no engine clock
    // exists: a call reads it once, so all it works out holds for one instant.
    struct ClockReading {
        i64 ticks = 0;
        i64 frequency = 0;
    };
    static ClockReading ReadClock();

    // Bytes played from the start of the wave, not wrapped; the voice as it stands when stopped.
    static u64 PlayedBytes(const Voice& voice, const ClockReading& now);
    static u32 PositionAt(const Voice& voice, const ClockReading& now);
    static bool HasEnded(const Voice& voice, const ClockReading& now);
    // The position now becomes the voice's base.
    static void Rebase(Voice& voice);

    std::array<Voice, kAudioMaxVoices> voices = {};
};

extern NullAudioDriver g_nullAudioDriver;
