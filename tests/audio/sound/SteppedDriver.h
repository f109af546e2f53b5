#pragma once

#include "audio/AudioDriver.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

namespace sound_test {

// A device whose voices move on only when the test steps them. It keeps its own copy of what the
// sounds write, as a device does, and keeps the bytes the voices pass over as heard. It counts the
// reads of a voice's position: a stream's decode thread reads it once a turn and refills between
// two reads, so two reads after a step tell that the thread has done what the step asked for.
class SteppedDriver final : public AudioWaveDriver, public AudioSynthDriver {
public:
    // Moves every running voice on by bytes, wrapping a looping one to its start and stopping one
    // that reaches its end. The count of position reads at that moment.
    std::int64_t Step(const std::uint32_t bytes)
    {
        const std::lock_guard<std::mutex> guard(lock);
        for (Voice& voice : voices) {
            Advance(voice, bytes);
        }
        return positionReads;
    }
    std::int64_t PositionReads() const
    {
        const std::lock_guard<std::mutex> guard(lock);
        return positionReads;
    }
    std::vector<std::uint8_t> TakeHeard()
    {
        const std::lock_guard<std::mutex> guard(lock);
        std::vector<std::uint8_t> taken;
        taken.swap(heard);
        return taken;
    }

    AudioError GetAudioCaps(AudioCaps* caps) override
    {
        *caps = AudioCaps{};
        return kAudioOk;
    }
    AudioError PingAudio() override { return kAudioOk; }
    AudioError OpenAudio(AudioInfo*) override { return kAudioOk; }
    AudioError CloseAudio() override { return kAudioOk; }
    AudioError UpdateAudio() override { return kAudioOk; }
    AudioError SetAudioCallback(AudioTimerProc) override { return kAudioOk; }
    AudioError OpenVoices(u32) override { return kAudioOk; }
    AudioError CloseVoices() override { return kAudioOk; }
    AudioError SetAudioTimerProc(AudioTimerProc) override { return kAudioOk; }
    AudioError SetAudioTimerRate(u32) override { return kAudioOk; }
    AudioError SetAudioMixerValue(u32, u32) override { return kAudioOk; }
    AudioError GetAudioDataAvail() override { return kAudioOk; }
    AudioError CreateAudioData(AudioWave* wave) override
    {
        const std::lock_guard<std::mutex> guard(lock);
        wave->handle = ++lastHandle;
        buffers[wave->handle].assign(wave->length, 0);
        return kAudioOk;
    }
    AudioError DestroyAudioData(AudioWave* wave) override
    {
        const std::lock_guard<std::mutex> guard(lock);
        buffers.erase(wave->handle);
        wave->handle = 0;
        return kAudioOk;
    }
    AudioError WriteAudioData(AudioWave* wave, const u32 offset, const u32 count) override
    {
        const std::lock_guard<std::mutex> guard(lock);
        std::vector<std::uint8_t>& buffer = buffers[wave->handle];
        const u32 end = std::min<u32>(offset + count, static_cast<u32>(buffer.size()));
        if (offset < end) {
            std::copy(wave->data + offset, wave->data + end, buffer.begin() + offset);
        }
        return kAudioOk;
    }
    AudioError PrimeVoice(const u32 voice, AudioWave* wave) override
    {
        const std::lock_guard<std::mutex> guard(lock);
        voices[voice] = Voice{wave->handle, wave->length, (wave->format & kAudioFormatLoop) != 0};
        return kAudioOk;
    }
    AudioError StartVoice(const u32 voice) override { return SetRunning(voice, true); }
    AudioError StopVoice(const u32 voice) override { return SetRunning(voice, false); }
    AudioError SetVoicePosition(const u32 voice, const u32 position) override
    {
        const std::lock_guard<std::mutex> guard(lock);
        voices[voice].position = std::min(position, voices[voice].length);
        return kAudioOk;
    }
    AudioError SetVoiceFrequency(u32, u32) override { return kAudioOk; }
    AudioError SetVoiceVolume(u32, u32) override { return kAudioOk; }
    AudioError SetVoicePanning(u32, u32) override { return kAudioOk; }
    AudioError GetVoicePosition(const u32 voice, u32* position) override
    {
        const std::lock_guard<std::mutex> guard(lock);
        ++positionReads;
        *position = voices[voice].position;
        return kAudioOk;
    }
    AudioError GetVoiceFrequency(u32, u32*) override { return kAudioOk; }
    AudioError GetVoiceVolume(u32, u32*) override { return kAudioOk; }
    AudioError GetVoicePanning(u32, u32*) override { return kAudioOk; }
    AudioError GetVoiceStatus(const u32 voice, bool* stopped) override
    {
        const std::lock_guard<std::mutex> guard(lock);
        *stopped = !voices[voice].running;
        return kAudioOk;
    }

private:
    struct Voice {
        std::uintptr_t buffer = 0;
        u32 length = 0;
        bool looping = false;
        bool running = false;
        u32 position = 0;
    };

    AudioError SetRunning(const u32 voice, const bool running)
    {
        const std::lock_guard<std::mutex> guard(lock);
        voices[voice].running = running;
        return kAudioOk;
    }

    void Advance(Voice& voice, u32 bytes)
    {
        const std::vector<std::uint8_t>& buffer = buffers[voice.buffer];
        while (voice.running && bytes > 0 && voice.length > 0 && voice.length <= buffer.size()) {
            const u32 piece = std::min(bytes, voice.length - voice.position);
            heard.insert(heard.end(), buffer.begin() + voice.position, buffer.begin() + voice.position + piece);
            voice.position += piece;
            bytes -= piece;
            if (voice.position == voice.length) {
                voice.position = 0;
                voice.running = voice.looping;
            }
        }
    }

    mutable std::mutex lock;
    std::array<Voice, kAudioMaxVoices> voices {};
    std::map<std::uintptr_t, std::vector<std::uint8_t>> buffers;
    std::uintptr_t lastHandle = 0;
    std::vector<std::uint8_t> heard;
    std::int64_t positionReads = 0;
};

}  // namespace sound_test
