/*
 * Stands in for both the wave and the synth device, so audio code can be tested without hardware.
 * The overrides do no audio work: they pass their name and some of their arguments to Record,
 * which appends one string to calls and returns a result. A test sets the public result fields,
 * runs the code under test, then compares calls, whose order is the order in which the driver was
 * used.
 */
#pragma once

#include "audio/AudioDriver.h"

#include <string>
#include <vector>

// A driver pair that records every call as "Name(args)" and answers with preset results.
class RecordingDriver final : public AudioWaveDriver, public AudioSynthDriver {
public:
    AudioError pingResult = kAudioOk;
    AudioError openResult = kAudioOk;
    // Answers the second and later OpenAudio calls since the last CloseAudio.
    AudioError synthOpenResult = kAudioOk;
    // Shared by the calls that control or query a single voice, except PrimeVoice, which answers
    // with primeResult.
    AudioError voiceResult = kAudioOk;
    std::vector<std::string> calls;

    AudioError GetAudioCaps(AudioCaps* caps) override
    {
        // Only the product id is filled in; other fields keep what the caller put there.
        caps->productId = 7;
        return Record("GetAudioCaps");
    }
    AudioError PingAudio() override { return Record("PingAudio", pingResult); }
    AudioError OpenAudio(AudioInfo*) override
    {
        ++opens;
        // The count alone tells the opens apart: the first gets openResult, those after it
        // synthOpenResult.
        return Record("OpenAudio", opens == 1 ? openResult : synthOpenResult);
    }
    AudioError CloseAudio() override
    {
        // One close resets the count however many opens came before, so the next open is answered
        // with openResult again.
        opens = 0;
        return Record("CloseAudio");
    }
    AudioError UpdateAudio() override { return Record("UpdateAudio"); }
    AudioError SetAudioCallback(AudioTimerProc) override { return Record("SetAudioCallback"); }
    AudioError OpenVoices(u32 count) override { return Record("OpenVoices", kAudioOk, count); }
    AudioError CloseVoices() override { return Record("CloseVoices"); }
    AudioError SetAudioTimerProc(AudioTimerProc) override { return Record("SetAudioTimerProc"); }
    AudioError SetAudioTimerRate(u32 rate) override { return Record("SetAudioTimerRate", kAudioOk, rate); }
    AudioError SetAudioMixerValue(u32 id, u32) override { return Record("SetAudioMixerValue", kAudioOk, id); }
    AudioError GetAudioDataAvail() override { return Record("GetAudioDataAvail"); }
    AudioError CreateAudioData(AudioWave*) override { return Record("CreateAudioData", createResult); }
    AudioError DestroyAudioData(AudioWave*) override { return Record("DestroyAudioData"); }
    AudioError WriteAudioData(AudioWave*, u32 offset, u32) override
    {
        // Only the offset is recorded, so two writes of different data at offset 0 both read
        // "WriteAudioData(0)".
        return Record("WriteAudioData", kAudioOk, offset);
    }
    AudioError PrimeVoice(u32 voice, AudioWave*) override { return Record("PrimeVoice", primeResult, voice); }
    AudioError StartVoice(u32 voice) override { return Record("StartVoice", voiceResult, voice); }
    AudioError StopVoice(u32 voice) override { return Record("StopVoice", voiceResult, voice); }
    AudioError SetVoicePosition(u32 voice, u32) override { return Record("SetVoicePosition", voiceResult, voice); }
    AudioError SetVoiceFrequency(u32 voice, u32 frequency) override
    {
        return Record("SetVoiceFrequency", voiceResult, voice, frequency);
    }
    AudioError SetVoiceVolume(u32 voice, u32) override { return Record("SetVoiceVolume", voiceResult, voice); }
    AudioError SetVoicePanning(u32 voice, u32) override { return Record("SetVoicePanning", voiceResult, voice); }
    // Like the getters below, this leaves the out parameter unwritten, even when the result is
    // kAudioOk.
    AudioError GetVoicePosition(u32 voice, u32*) override { return Record("GetVoicePosition", voiceResult, voice); }
    AudioError GetVoiceFrequency(u32 voice, u32*) override { return Record("GetVoiceFrequency", voiceResult, voice); }
    AudioError GetVoiceVolume(u32 voice, u32*) override { return Record("GetVoiceVolume", voiceResult, voice); }
    AudioError GetVoicePanning(u32 voice, u32*) override { return Record("GetVoicePanning", voiceResult, voice); }
    AudioError GetVoiceStatus(u32 voice, bool*) override { return Record("GetVoiceStatus", voiceResult, voice); }

    AudioError createResult = kAudioOk;
    AudioError primeResult = kAudioOk;

private:
    // An argument of -1 means absent, so voice 0 is still written: StopVoice(0) gives
    // "StopVoice(0)", while CloseVoices gives "CloseVoices()". Two arguments are joined by a comma
    // without a space, as in "SetVoiceFrequency(3,22050)".
    AudioError Record(const char* name, const AudioError result = kAudioOk, const long first = -1,
        const long second = -1)
    {
        std::string call = std::string(name) + "(";
        if (first >= 0) {
            call += std::to_string(first);
        }
        if (second >= 0) {
            call += ',';
            call += std::to_string(second);
        }
        calls.push_back(call + ")");
        return result;
    }

    int opens = 0;
};
