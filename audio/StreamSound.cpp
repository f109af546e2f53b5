/*
 * Plays MPEG audio through a looping ring of two halves that a worker thread keeps filled. Loading
 * opens the locator and CreateBuffer sets up the ring and its voice; Play rewinds the decoder and
 * starts the worker. Run fills one half while the voice plays the other, and once the decoder is
 * at its end WaitForEnd watches for the cursor to pass endPos, which FillHalf has set. Caller and
 * worker share decoder, ring and voice, so Play and Unload join the worker through Stop before
 * they rewind or free them.
 */
#include "audio/StreamSound.h"

#include "audio/AudioSystem.h"
#include "audio/pipe/DataPipe.h"
#include "compat/win32/Win32Time.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

constexpr i32 kControlAtEnd = 2;
constexpr i32 kControlLength = 4;
constexpr u32 kPiecesPerHalf = 20;

} // namespace

StreamSound::StreamSound(AudioSystem& audio) : audio(audio)
{
}

StreamSound::~StreamSound()
{
    // The worker has to be joined while the members it uses still exist.
    Unload();
}

AudioError StreamSound::Load(const char* path, const bool fromArchive)
{
    Unload();
    const AudioError located = locator.Open(path, fromArchive);
    // Taken before the result is tested, so that a successful load clears an earlier reason.
    loadFailure = locator.Failure();
    if (located != kAudioOk) {
        return kAudioBadFileFormat;
    }
    name = path;
    NameWorker("stream " + name);
    return CreateBuffer();
}

AudioError StreamSound::LoadFromStream(Stream& stream)
{
    Unload();
    const AudioError located = locator.OpenStream(stream);
    loadFailure = locator.Failure();
    if (located != kAudioOk) {
        return kAudioBadFileFormat;
    }
    NameWorker("stream of an open stream");
    return CreateBuffer();
}

AudioError StreamSound::CreateBuffer()
{
    rate = locator.GetRate();
    stereo = locator.IsStereo();
    const u32 channels = static_cast<u32>(locator.GetChannels());
    // Two seconds of 16-bit samples: 44,100 stereo gives 352,800 bytes, so each half lasts one
    // second.
    bufferBytes = channels * static_cast<u32>(rate) * 4;
    halfBytes = bufferBytes / 2;
    wave.reset(new (std::nothrow) AudioWave{});
    ring.reset(new (std::nothrow) u8[bufferBytes]());
    // A null wave is what tells the other methods that nothing is loaded, so a failed allocation
    // drops everything, the open file included.
    if (!wave || !ring) {
        wave.reset();
        ring.reset();
        locator.Close();
        return kAudioNoMemory;
    }
    audio.CreateAudioVoice(&voice);
    // The voice loops over the ring whether or not the sound loops; the sound's own end is found
    // by WaitForEnd.
    wave->format = static_cast<u16>((stereo ? (kAudioFormat16Bit | kAudioFormatStereo) : kAudioFormat16Bit)
        | kAudioFormatLoop);
    wave->rate = static_cast<u16>(rate);
    wave->length = bufferBytes;
    wave->loopStart = 0;
    wave->loopEnd = bufferBytes;
    audio.CreateAudioData(wave.get());
    wave->data = ring.get();
    const i32 decodedBytes = locator.Decoder().Control(kControlLength, nullptr, 0);
    duration = static_cast<f32>(decodedBytes) / static_cast<f32>(2 * channels * static_cast<u32>(rate));
    return kAudioOk;
}

void StreamSound::Unload()
{
    Stop();
    if (wave) {
        audio.StopVoice(voice);
        // The memory belongs to ring, so the wave gives up its pointer first.
        wave->data = nullptr;
        audio.DestroyAudioData(wave.get());
        audio.DestroyAudioVoice(voice);
        wave.reset();
    }
    ring.reset();
    locator.Close();
    name.clear();
    noSamplesSaid = false;
    voice = 0;
    duration = 0.0f;
    paused = false;
    pausedAt = 0;
    playing = 0;
}

void StreamSound::Play(const bool newLoop)
{
    if (!wave) {
        return;
    }
    // The old worker reads the decoder and writes endPos, so it must be gone before both are
    // reset.
    Stop();
    loop = newLoop;
    paused = false;
    endPos = 0;
    locator.Decoder().Seek(0);
    runArg = 0;
    stopRequested = 0;
    // Set before the thread starts, so the sound counts as playing at once and a worker that
    // finishes quickly is not overwritten.
    playing = 1;
    if (!StartThread(true)) {
        playing = 0;
    }
}

void StreamSound::Stop()
{
    if (wave && HasThread()) {
        RequestStop();
        JoinThread();
    }
}

void StreamSound::Run(u32)
{
    FillHalf(0);
    audio.StartVoiceFrom(voice, wave.get(), 0, static_cast<u32>(volume.load()), kSoundCentrePan);
    FirstResultIn();
    // Half 0 is already filled, so the first pass, with the cursor still in it, goes on to half 1.
    u32 last = 0;
    while (!IsStopRequested()) {
        const u32 next = ReadCursor() < halfBytes ? 1 : 0;
        if (next != last) {
            // At this point the decoder's last samples lie in the half the cursor is in, so only
            // silence is left to write.
            if (DecoderAtEnd()) {
                // The half after the end must not replay what it held before.
                ClearHalf(next);
                WaitForEnd();
            } else {
                FillHalf(next);
            }
            last = next;
        }
        Sleep(1);
    }
    audio.StopVoice(voice);
    // Comes last, when the voice has stopped, because others take this as the sound's end.
    playing = 0;
}

void StreamSound::WaitForEnd()
{
    // When the end lies in the second half, the cursor may wrap past it between two looks, and a
    // cursor back in the first half then means the end has passed. For an end in the first half
    // the limit of 0 turns that test off.
    const u32 limit = endPos > halfBytes ? halfBytes : 0;
    while (!IsStopRequested()) {
        const u32 cursor = ReadCursor();
        if (cursor >= endPos || cursor < limit) {
            audio.StopVoice(voice);
            RequestStop();
            return;
        }
        Sleep(1);
    }
}

u32 StreamSound::ReadCursor() const
{
    u32 cursor = 0;
    audio.GetVoicePosition(voice, &cursor);
    return cursor;
}

bool StreamSound::DecoderAtEnd()
{
    return locator.Decoder().Control(kControlAtEnd, nullptr, 0) != 0;
}

// The decoder's length is a guess: it is read until a read comes up short, which leaves it at its
// end.
void StreamSound::FillHalf(const u32 half)
{
    DataPipe& decoder = locator.Decoder();
    u8* target = ring.get() + half * halfBytes;
    // A half of 176,400 bytes is read in pieces of 8,820 with a sleep after each full one, which
    // spreads out the decoding.
    const u32 piece = std::max<u32>(halfBytes / kPiecesPerHalf, 1);
    u32 got = 0;
    while (got < halfBytes) {
        const u32 asked = std::min(piece, halfBytes - got);
        const u32 read = decoder.Read(target + got, asked);
        got += read;
        if (read < asked) {
            break;
        }
        Sleep(1);
    }
    if (DecoderAtEnd()) {
        if (loop) {
            got += FillFromStart(target + got, halfBytes - got);
        }
        // The rest is silenced and the end marked: 50,000 bytes in half 1 of a ring with
        // 176,400-byte halves put endPos at 226,400.
        if (!loop || got < halfBytes) {
            std::memset(target + got, 0, halfBytes - got);
            endPos = half * halfBytes + got;
        }
    }
    audio.WriteAudioData(wave.get(), half * halfBytes, halfBytes);
}

// Loops the decoder to its start, also for no bytes, and reads from there until count bytes came;
// gives the bytes filled. A sound shorter than the rest repeats. A pass from the start that yields
// nothing ends the loop: the decoder stays at its end, so that the sound ends after what came.
u32 StreamSound::FillFromStart(u8* target, const u32 count)
{
    DataPipe& decoder = locator.Decoder();
    // Needed even when the half is already full: a decoder left at its end would make Run finish
    // the sound.
    decoder.Seek(0);
    u32 got = 0;
    while (got < count) {
        const u32 read = decoder.Read(target + got, count - got);
        if (read == 0) {
            SayLoopGivesNoSamples(name, noSamplesSaid);
            return got;
        }
        got += read;
        if (got < count) {
            decoder.Seek(0);
        }
    }
    return got;
}

void StreamSound::ClearHalf(const u32 half)
{
    std::memset(ring.get() + half * halfBytes, 0, halfBytes);
    audio.WriteAudioData(wave.get(), half * halfBytes, halfBytes);
}

// The value is kept when nothing plays; Run and Resume hand it to the voice as they start it.
void StreamSound::SetVolume(const i32 newVolume)
{
    volume = newVolume;
    if (wave && IsPlaying()) {
        audio.SetVoiceVolume(voice, static_cast<u32>(newVolume));
    }
}

// The worker goes on and playing stays 1, so a paused sound still counts as playing and its
// completion does not fire.
void StreamSound::Pause()
{
    if (!wave || !IsPlaying()) {
        return;
    }
    audio.GetVoicePosition(voice, &pausedAt);
    audio.StopVoice(voice);
    paused = true;
}

void StreamSound::Resume()
{
    if (!wave || !paused) {
        return;
    }
    audio.StartVoiceFrom(voice, wave.get(), pausedAt, static_cast<u32>(volume.load()), kSoundCentrePan);
    paused = false;
}

bool StreamSound::IsPlaying() const
{
    return voice != 0 && playing.load() != 0;
}

bool StreamSound::IsVoiceActive() const
{
    if (voice == 0) {
        return false;
    }
    // Starts as true so that a status call that fails without an answer counts as not active.
    bool stopped = true;
    audio.GetVoiceStatus(voice, &stopped);
    return !stopped;
}

f32 StreamSound::GetDuration() const
{
    return duration;
}

void StreamSound::SetPanning(const i32 pan)
{
    if (wave && voice != 0) {
        audio.SetVoicePanning(voice, static_cast<u32>(pan));
    }
}
