#pragma once

#include "audio/AudioDriver.h"

// Device 1: accepts every call, outputs nothing and writes no output value.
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
};

extern NullAudioDriver g_nullAudioDriver;
