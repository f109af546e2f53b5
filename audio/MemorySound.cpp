/*
 * Decodes a whole MPEG file into one block of PCM and plays it through a single voice of the audio
 * system. Load opens the file with a locator, drains its decoder into samples, then hands the
 * audio system a wave that points at that block. A non-null wave marks a loaded sound, and the
 * playing methods do nothing without one. Volume and pan are kept here and passed along at each
 * start, so they outlast a stop, a pause or a new load.
 */
#include "audio/MemorySound.h"

#include "audio/AudioSystem.h"
#include "audio/MpegLocator.h"
#include "audio/pipe/DataPipe.h"
#include "compat/win32/Win32Stderr.h"
#include "platform/WholeFile.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr i32 kControlLength = 4;
// A read past a full block that tells whether more samples come.
constexpr u32 kProbeBytes = 4;
// Doubling alone would never leave a capacity of zero, which a decoder without a length guess
// leads to.
constexpr u32 kSmallestGrowth = 1u << 16;

} // namespace

MemorySound::MemorySound(AudioSystem& audio) : audio(audio)
{
}

// The voice and wave are given back through audio, so the AudioSystem has to outlive this object.
MemorySound::~MemorySound()
{
    Unload();
}

// Refuses before touching anything: a sound already loaded stays loaded.
AudioError MemorySound::LoadFromStream(Stream&)
{
    return kAudioInvalidCall;
}

AudioError MemorySound::Load(const char* path, const bool fromArchive)
{
    Unload();
    MpegLocator locator;
    const AudioError located = locator.Open(path, fromArchive);
    // Copied out before the early return, as the locator and its reason end with this call.
    loadFailure = locator.Failure();
    if (located != kAudioOk) {
        return kAudioBadFileFormat;
    }
    // Held locally until decoding succeeds, so a failed load leaves wave null and the sound counts
    // as unloaded.
    auto newWave = std::unique_ptr<AudioWave>(new (std::nothrow) AudioWave{});
    const WholeOutput read = ReadWholeOutput(locator);
    if (read == WholeOutput::kTooLong) {
        SayOnStderr("caldrevin: the sound \"%s\" decodes to more than the %u bytes a sound held in memory may "
                    "take; not loaded\n", path != nullptr ? path : "", kLargestWholeFile);
    }
    // A read that failed midway may have left a partial block and a length behind; both are
    // dropped. Too long and out of memory give the caller the same error.
    if (read != WholeOutput::kRead || !newWave) {
        samples.reset();
        length = 0;
        return kAudioNoMemory;
    }
    // Read before Close, which sets the locator's rate and stereo flag back to zero and false.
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
    // The wave only borrows the block; samples owns it and has to stay in place while the wave is
    // in use.
    wave->data = samples.get();
    audio.WriteAudioData(wave.get(), 0, length);
    name = path;
    // Seconds: two bytes a sample, times channels, times rate. 176400 bytes of stereo at 44100 Hz
    // give 176400 / 176400 = 1.0. The locator refuses a rate of zero or less, so the divisor is
    // not zero.
    duration = static_cast<f32>(length) / static_cast<f32>(2 * (stereo ? 2 : 1) * rate);
    return kAudioOk;
}

// The decoder's length is a guess: the samples are read until it gives no more, into a block that
// starts at the guess and doubles while more come, never past what the file's bytes can give nor
// kLargestWholeFile; a block left far from full is fitted to them. A file whose frames alone give
// more than kLargestWholeFile is refused before any is decoded.
MemorySound::WholeOutput MemorySound::ReadWholeOutput(MpegLocator& locator)
{
    DataPipe& decoder = locator.Decoder();
    // The upper bound is asked first; frames are counted only when it exceeds the limit, and only
    // as many as are needed to pass it.
    if (locator.MostDecodedBytes() > kLargestWholeFile &&
        locator.LeastDecodedBytes(kLargestWholeFile) > kLargestWholeFile) {
        return WholeOutput::kTooLong;
    }
    const u32 most = static_cast<u32>(std::min<i64>(locator.MostDecodedBytes(), kLargestWholeFile));
    const i32 estimate = decoder.Control(kControlLength, nullptr, 0);
    u32 capacity = std::min(static_cast<u32>(std::max(estimate, 0)), most);
    samples.reset(new (std::nothrow) u8[capacity]);
    if (!samples) {
        return WholeOutput::kNoMemory;
    }
    length = decoder.Read(samples.get(), capacity);
    // A short read means the decoder is done. A full block proves nothing, so a few bytes are
    // probed, and they are kept as the next samples.
    while (length == capacity) {
        u8 next[kProbeBytes];
        const u32 more = decoder.Read(next, kProbeBytes);
        if (more == 0) {
            break;
        }
        if (capacity >= most) {
            return WholeOutput::kTooLong;
        }
        // From 20000 bytes the block grows to 65536, from 100000 to 200000, unless most is lower.
        capacity = std::min(most, std::max(2 * capacity, kSmallestGrowth));
        std::unique_ptr<u8[]> grown(new (std::nothrow) u8[capacity]);
        if (!grown) {
            return WholeOutput::kNoMemory;
        }
        std::memcpy(grown.get(), samples.get(), length);
        std::memcpy(grown.get() + length, next, more);
        samples = std::move(grown);
        length += more;
        length += decoder.Read(samples.get() + length, capacity - length);
    }
    // With 200000 bytes of room, 140000 used leaves 60000 spare, over the quarter of 50000, and is
    // refitted; 160000 used is left alone. If the smaller block cannot be had, the larger one
    // stays.
    if (capacity - length > capacity / 4) {
        // A guess far too long, or a last doubling: the samples keep only what they need.
        std::unique_ptr<u8[]> fitted(new (std::nothrow) u8[length]);
        if (fitted) {
            std::memcpy(fitted.get(), samples.get(), length);
            samples = std::move(fitted);
        }
    }
    return WholeOutput::kRead;
}

void MemorySound::Unload()
{
    // The voice stops before its data go, and the pointer is cleared so that the wave no longer
    // refers to the block samples owns.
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
    // Starting over drops a pending pause; otherwise a later Resume would jump back to the old
    // position.
    paused = false;
    if (loop) {
        // No method clears this flag; it goes when Load builds a new wave.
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
    // Stored even while silent, since StartVoiceAt passes it on at the next start.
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
    // The position is taken while the voice still plays, then handed to StartVoiceAt by Resume.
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
    // Starts as stopped, so a status call that writes nothing counts as not playing.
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
    // Unlike a volume, a pan given while no wave is loaded is not kept.
    if (wave && voice != 0) {
        pan = newPan;
        audio.SetVoicePanning(voice, static_cast<u32>(pan));
    }
}
