#pragma once

#include "audio/AudioDriver.h"
#include "audio/Sound.h"

#include <memory>
#include <string>

class AudioSystem;
class MpegLocator;

// A sound decoded whole to 16-bit PCM at load and played from one buffer.
class MemorySound final : public Sound {
public:
    explicit MemorySound(AudioSystem& audio);
    ~MemorySound() override;

    // Always 3: a memory sound loads only from a path.
    AudioError LoadFromStream(Stream& stream) override;
    AudioError Load(const char* path, bool fromArchive) override;
    void Unload() override;
    // A loop once asked for stays on for the sound's life. A sound without samples plays nothing;
    // asked to loop, it says so once.
    void Play(bool loop) override;
    void Stop() override;
    void SetVolume(i32 newVolume) override;
    void Pause() override;
    void Resume() override;
    bool IsPlaying() const override;
    bool IsVoiceActive() const override;
    f32 GetDuration() const override;
    void SetPanning(i32 newPan) override;

private:
    enum class WholeOutput { kRead, kTooLong, kNoMemory };

    WholeOutput ReadWholeOutput(MpegLocator& locator);
    void StartVoiceAt(u32 position);

    std::unique_ptr<AudioWave> wave;
    AudioSystem& audio;
    u32 voice = 0;
    i32 rate = 0;
    bool stereo = false;
    u32 length = 0;
    std::unique_ptr<u8[]> samples;
    f32 duration = 0.0f;
    i32 volume = kSoundFullVolume;
    u32 pausedAt = 0;
    bool paused = false;
    i32 pan = kSoundCentrePan;
    std::string name;
    bool noSamplesSaid = false;
};
