#pragma once

#include "audio/AudioDriver.h"
#include "audio/MpegLocator.h"
#include "audio/Sound.h"
#include "audio/Thread.h"

#include <atomic>
#include <memory>
#include <string>

class AudioSystem;

// A sound decoded while it plays: its thread refills the halves of a two-second ring that
// loops in the device, one second ahead of the play cursor.
class StreamSound final : public Sound, public Thread {
public:
    explicit StreamSound(AudioSystem& audio);
    ~StreamSound() override;

    AudioError LoadFromStream(Stream& stream) override;
    AudioError Load(const char* path, bool fromArchive) override;
    void Unload() override;
    void Play(bool loop) override;
    // Stops and joins the decode thread.
    void Stop() override;
    void SetVolume(i32 newVolume) override;
    void Pause() override;
    void Resume() override;
    bool IsPlaying() const override;
    bool IsVoiceActive() const override;
    f32 GetDuration() const override;
    void SetPanning(i32 pan) override;

    void Run(u32 arg) override;

private:
    AudioError CreateBuffer();
    void FillHalf(u32 half);
    u32 FillFromStart(u8* target, u32 count);
    void ClearHalf(u32 half);
    void WaitForEnd();
    u32 ReadCursor() const;
    bool DecoderAtEnd();

    std::unique_ptr<AudioWave> wave;
    AudioSystem& audio;
    u32 voice = 0;
    MpegLocator locator;
    std::string name;
    bool noSamplesSaid = false;
    std::unique_ptr<u8[]> ring;
    i32 rate = 0;
    bool stereo = false;
    f32 duration = 0.0f;
    std::atomic<i32> volume{kSoundFullVolume};
    u32 bufferBytes = 0;
    u32 halfBytes = 0;
    u32 endPos = 0;
    bool loop = false;
    std::atomic<u8> playing{0};
    u32 pausedAt = 0;
    bool paused = false;
};
