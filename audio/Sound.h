#pragma once

#include "audio/AudioError.h"
#include "audio/MpegLocator.h"
#include "platform/Types.h"

#include <string>

class Stream;

inline constexpr i32 kSoundFullVolume = 64;
inline constexpr i32 kSoundCentrePan = 128;

// One playable MPEG audio file. Made by AudioSystem::CreateSound.
class Sound {
public:
    Sound() = default;
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;
    virtual ~Sound() = default;

    // The stream stays the caller's.
    virtual AudioError LoadFromStream(Stream& stream) = 0;
    // Through the file system and its packages when fromArchive, else straight from disk.
    virtual AudioError Load(const char* path, bool fromArchive) = 0;
    virtual void Unload() = 0;
    virtual void Play(bool loop) = 0;
    virtual void Stop() = 0;
    virtual void SetVolume(i32 volume) = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual bool IsPlaying() const = 0;
    // The device reports the voice as playing.
    virtual bool IsVoiceActive() const = 0;
    virtual f32 GetDuration() const = 0;
    // 0..254, 128 = centre.
    virtual void SetPanning(i32 pan) = 0;

    // Why the last load by path or stream found no MPEG audio; kNone after one that found it.
    MpegLocateFailure LoadFailure() const { return loadFailure; }

protected:
    MpegLocateFailure loadFailure = MpegLocateFailure::kNone;
};

// Sleeps in 1 ms steps until the sound reports that it plays, at most timeoutMs; false when it
// never did.
bool WaitUntilPlaying(const Sound& sound, u32 timeoutMs = 2000);

// Says once, on standard error, that the looped sound loaded from path (empty: from a stream)
// gives no samples from its start and ends; said is the sound's own flag, kept until it unloads.
void SayLoopGivesNoSamples(const std::string& path, bool& said);
