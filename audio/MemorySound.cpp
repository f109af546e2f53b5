#include "audio/MemorySound.h"

#include "audio/AudioSystem.h"
#include "audio/MpegLocator.h"
#include "audio/pipe/DataPipe.h"
#include "compat/win32/Win32Stderr.h"
#include "platform/WholeFile.h"

#include <new>

namespace {

constexpr i32 kControlLength = 4;

} // namespace

MemorySound::MemorySound(AudioSystem& audio) : audio(audio)
{
}

MemorySound::~MemorySound()
{
    Unload();
}

AudioError MemorySound::LoadFromStream(Stream&)
{
    return kAudioInvalidCall;
}

AudioError MemorySound::Load(const char* path, const bool fromArchive)
{
    Unload();
    MpegLocator locator;
    const AudioError located = locator.Open(path, fromArchive);
    loadFailure = locator.Failure();
    if (located != kAudioOk) {
        return kAudioBadFileFormat;
    }
    DataPipe& decoder = locator.Decoder();
    const i32 estimate = decoder.Control(kControlLength, nullptr, 0);
    const u32 capacity = estimate > 0 ? static_cast<u32>(estimate) : 0;
    if (capacity > kLargestWholeFile) {
        SayOnStderr("caldrevin: the sound \"%s\" decodes to %u bytes, more than the %u a sound held in memory may "
                    "take; not loaded\n", path != nullptr ? path : "", capacity, kLargestWholeFile);
        return kAudioNoMemory;
    }
    samples.reset(new (std::nothrow) u8[capacity]);
    auto newWave = std::unique_ptr<AudioWave>(new (std::nothrow) AudioWave{});
    if (!samples || !newWave) {
        samples.reset();
        return kAudioNoMemory;
    }
    length = capacity != 0 ? decoder.Read(samples.get(), capacity) : 0;
    rate = locator.GetRate();
    stereo = locator.IsStereo();
    locator.Close();

    wave = std::move(newWave);
    audio.CreateAudioVoice(&voice);
    wave->format = stereo ? (kAudioFormat16Bit | kAudioFormatStereo) : kAudioFormat16Bit;
    wave->rate = static_cast<u16>(rate);
    wave->length = length;
    wave->loopStart = 0;
    wave->loopEnd = length;
    audio.CreateAudioData(wave.get());
    wave->data = samples.get();
    audio.WriteAudioData(wave.get(), 0, length);
    name = path;
    duration = static_cast<f32>(length) / static_cast<f32>(2 * (stereo ? 2 : 1) * rate);
    return kAudioOk;
}

void MemorySound::Unload()
{
    if (wave) {
        audio.StopVoice(voice);
        wave->data = nullptr;
        audio.DestroyAudioData(wave.get());
        audio.DestroyAudioVoice(voice);
        wave.reset();
    }
    samples.reset();
    name.clear();
    noSamplesSaid = false;
    voice = 0;
    length = 0;
    duration = 0.0f;
    paused = false;
    pausedAt = 0;
}

void MemorySound::StartVoiceAt(const u32 position)
{
    audio.StartVoiceFrom(voice, wave.get(), position, static_cast<u32>(volume), static_cast<u32>(pan));
}

void MemorySound::Play(const bool loop)
{
    if (!wave) {
        return;
    }
    if (length == 0) {
        if (loop) {
            SayLoopGivesNoSamples(name, noSamplesSaid);
        }
        return;
    }
    paused = false;
    if (loop) {
        wave->format |= kAudioFormatLoop;
    }
    StartVoiceAt(0);
}

void MemorySound::Stop()
{
    if (wave) {
        audio.StopVoice(voice);
    }
}

void MemorySound::SetVolume(const i32 newVolume)
{
    volume = newVolume;
    if (IsPlaying()) {
        audio.SetVoiceVolume(voice, static_cast<u32>(volume));
    }
}

void MemorySound::Pause()
{
    if (!wave || !IsPlaying()) {
        return;
    }
    audio.GetVoicePosition(voice, &pausedAt);
    audio.StopVoice(voice);
    paused = true;
}

void MemorySound::Resume()
{
    if (!wave || !paused) {
        return;
    }
    StartVoiceAt(pausedAt);
    paused = false;
}

bool MemorySound::IsPlaying() const
{
    if (!wave || voice == 0) {
        return false;
    }
    bool stopped = true;
    audio.GetVoiceStatus(voice, &stopped);
    return !stopped;
}

bool MemorySound::IsVoiceActive() const
{
    return IsPlaying();
}

f32 MemorySound::GetDuration() const
{
    return duration;
}

void MemorySound::SetPanning(const i32 newPan)
{
    if (wave && voice != 0) {
        pan = newPan;
        audio.SetVoicePanning(voice, static_cast<u32>(pan));
    }
}
