/*
 * Keeps time for voices that make no sound. A voice holds a byte position and the clock reading at
 * which it stood there; where it is now is worked out on demand from the ticks passed since, so
 * nothing runs between calls. PrimeVoice takes length and pace from a wave, StartVoice and
 * StopVoice set the voice running and halt it, and the position and status queries read it. A call
 * that starts, stops, moves or re-paces a voice first settles the time run so far through Rebase.
 */
#include "audio/NullAudioDriver.h"

#include "compat/win32/Win32Time.h"
#include "platform/EngineClock.h"

#include <algorithm>

NullAudioDriver g_nullAudioDriver;

namespace {

// Whole sample frames played at the frequency in the ticks given.
u64 FramesIn(const i64 ticks, const i64 perSecond, const u32 frequency)
{
    // A clock without a rate or a reading before the start counts as no time passed, which also
    // keeps the division from zero and the casts from negative values.
    if (ticks <= 0 || perSecond <= 0) {
        return 0;
    }
    // Whole seconds and the rest are multiplied apart to keep the products small over a long run.
    // At 10,000,000 ticks a second, 25,000,000 ticks at 44,100 give 2 * 44,100 + 5,000,000 *
    // 44,100 / 10,000,000 = 110,250 frames.
    const auto whole = static_cast<u64>(ticks / perSecond);
    const auto part = static_cast<u64>(ticks % perSecond);
    return whole * frequency + part * frequency / static_cast<u64>(perSecond);
}

u32 FrameBytes(const u16 format)
{
    const u32 channels = (format & kAudioFormatStereo) != 0 ? 2 : 1;
    const u32 sampleBytes = (format & kAudioFormat16Bit) != 0 ? 2 : 1;
    return channels * sampleBytes;
}

} // namespace

NullAudioDriver::ClockReading NullAudioDriver::ReadClock()
{
    if (g_engineClock != nullptr) {
        return {g_engineClock->Now(), g_engineClock->Frequency()};
    }
    LARGE_INTEGER frequency{};
    LARGE_INTEGER now{};
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    return {now.QuadPart, frequency.QuadPart};
}

u64 NullAudioDriver::PlayedBytes(const Voice& voice, const ClockReading& now)
{
    if (!voice.running) {
        return voice.position;
    }
    // A looping voice counts on past its length here, hence the 64 bits; PositionAt wraps the
    // result.
    return voice.position + FramesIn(now.ticks - voice.startedAt, now.frequency, voice.frequency) * voice.frameBytes;
}

bool NullAudioDriver::HasEnded(const Voice& voice, const ClockReading& now)
{
    return voice.running && !voice.looping && PlayedBytes(voice, now) >= voice.length;
}

u32 NullAudioDriver::PositionAt(const Voice& voice, const ClockReading& now)
{
    // The length test also guards the modulo. A looping voice of 176,400 bytes that has played
    // 200,000 stands at 23,600.
    if (voice.length == 0 || HasEnded(voice, now)) {
        return 0;
    }
    return static_cast<u32>(PlayedBytes(voice, now) % voice.length);
}

void NullAudioDriver::Rebase(Voice& voice)
{
    const ClockReading now = ReadClock();
    // The end has to be judged before the position and start tick change, since HasEnded works
    // from both.
    const bool ended = HasEnded(voice, now);
    voice.position = PositionAt(voice, now);
    voice.startedAt = now.ticks;
    if (ended) {
        // A voice played to its end stops with its position back at the start.
        voice.running = false;
    }
}

AudioError NullAudioDriver::GetAudioCaps(AudioCaps*)
{
    return kAudioOk;
}

AudioError NullAudioDriver::PingAudio()
{
    return kAudioOk;
}

AudioError NullAudioDriver::OpenAudio(AudioInfo*)
{
    voices = {};
    return kAudioOk;
}

AudioError NullAudioDriver::CloseAudio()
{
    voices = {};
    return kAudioOk;
}

AudioError NullAudioDriver::UpdateAudio()
{
    return kAudioOk;
}

AudioError NullAudioDriver::SetAudioCallback(AudioTimerProc)
{
    return kAudioOk;
}

AudioError NullAudioDriver::OpenVoices(const u32 count)
{
    // The count is only checked: the array has kAudioMaxVoices entries whatever is asked for.
    if (count > kAudioMaxVoices) {
        return kAudioInvalidParameter;
    }
    voices = {};
    return kAudioOk;
}

AudioError NullAudioDriver::CloseVoices()
{
    voices = {};
    return kAudioOk;
}

AudioError NullAudioDriver::SetAudioTimerProc(AudioTimerProc)
{
    return kAudioOk;
}

AudioError NullAudioDriver::SetAudioTimerRate(u32)
{
    return kAudioOk;
}

AudioError NullAudioDriver::SetAudioMixerValue(u32, u32)
{
    return kAudioOk;
}

AudioError NullAudioDriver::GetAudioDataAvail()
{
    return kAudioOk;
}

AudioError NullAudioDriver::CreateAudioData(AudioWave*)
{
    return kAudioOk;
}

AudioError NullAudioDriver::DestroyAudioData(AudioWave*)
{
    return kAudioOk;
}

AudioError NullAudioDriver::WriteAudioData(AudioWave*, u32, u32)
{
    return kAudioOk;
}

// Copies what the timing needs, so the wave is not looked at again after this call.
AudioError NullAudioDriver::PrimeVoice(const u32 voice, AudioWave* wave)
{
    if (voice >= kAudioMaxVoices || wave == nullptr) {
        return kAudioBadHandle;
    }
    Voice& primed = voices[voice];
    primed.length = wave->length;
    primed.frameBytes = FrameBytes(wave->format);
    primed.frequency = wave->rate;
    primed.looping = (wave->format & kAudioFormatLoop) != 0;
    primed.running = false;
    primed.position = 0;
    return kAudioOk;
}

AudioError NullAudioDriver::StartVoice(const u32 voice)
{
    if (voice >= kAudioMaxVoices) {
        return kAudioBadHandle;
    }
    Voice& started = voices[voice];
    // A voice already running carries on from where it is; a stopped one keeps its position and
    // gets a new start tick.
    Rebase(started);
    // A voice that was never primed has length 0 and stays stopped, so nothing waits on it.
    started.running = started.length != 0;
    return kAudioOk;
}

AudioError NullAudioDriver::StopVoice(const u32 voice)
{
    if (voice >= kAudioMaxVoices) {
        return kAudioBadHandle;
    }
    // Rebase must see the voice still running; with the flag cleared first, the time played since
    // the start would be lost.
    Rebase(voices[voice]);
    voices[voice].running = false;
    return kAudioOk;
}

AudioError NullAudioDriver::SetVoicePosition(const u32 voice, const u32 position)
{
    if (voice >= kAudioMaxVoices) {
        return kAudioBadHandle;
    }
    Voice& moved = voices[voice];
    if (position < moved.length) {
        // Moves the start tick to now; otherwise the time since the old start would be added to
        // the new position.
        Rebase(moved);
        // Rounded down to a whole frame: 1,003 becomes 1,000 with 4-byte frames.
        moved.position = position - position % std::max(moved.frameBytes, 1u);
    }
    return kAudioOk;
}

AudioError NullAudioDriver::SetVoiceFrequency(const u32 voice, const u32 frequency)
{
    if (voice >= kAudioMaxVoices) {
        return kAudioBadHandle;
    }
    // The time so far is counted at the old frequency before the new one applies.
    Rebase(voices[voice]);
    voices[voice].frequency = frequency;
    return kAudioOk;
}

AudioError NullAudioDriver::SetVoiceVolume(u32, u32)
{
    return kAudioOk;
}

AudioError NullAudioDriver::SetVoicePanning(u32, u32)
{
    return kAudioOk;
}

AudioError NullAudioDriver::GetVoicePosition(const u32 voice, u32* position)
{
    if (voice >= kAudioMaxVoices) {
        return kAudioBadHandle;
    }
    if (position == nullptr) {
        return kAudioInvalidParameter;
    }
    *position = PositionAt(voices[voice], ReadClock());
    return kAudioOk;
}

AudioError NullAudioDriver::GetVoiceFrequency(u32, u32*)
{
    return kAudioOk;
}

AudioError NullAudioDriver::GetVoiceVolume(u32, u32*)
{
    return kAudioOk;
}

AudioError NullAudioDriver::GetVoicePanning(u32, u32*)
{
    return kAudioOk;
}

// A voice past its end keeps its running flag until the next Rebase, so the end is worked out from
// the clock here.
AudioError NullAudioDriver::GetVoiceStatus(const u32 voice, bool* stopped)
{
    if (voice >= kAudioMaxVoices) {
        return kAudioBadHandle;
    }
    if (stopped == nullptr) {
        return kAudioInvalidParameter;
    }
    *stopped = !voices[voice].running || HasEnded(voices[voice], ReadClock());
    return kAudioOk;
}
