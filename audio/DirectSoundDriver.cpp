/*
 * Plays voices through DirectSound, with one secondary buffer for each wave and a duplicate of it
 * for each voice that plays the wave. OpenAudio creates the device and primary buffer and fills
 * the volume and pan tables that later calls index. Frequency, volume and pan are remembered per
 * voice, so they can be set before a buffer exists and PrimeVoice applies them. UpdateAudio drives
 * the timer procedure and has to be called regularly for it to run. ReleaseDevice undoes
 * everything, both on closing and when opening fails halfway.
 */
#include "audio/DirectSoundDriver.h"

#include "compat/dsound/DSound.h"
#include "compat/win32/Win32Time.h"

#include <cmath>
#include <cstring>

DirectSoundDriver g_directSoundDriver;

namespace {

// The CTRL flags are needed for SetFrequency, SetPan and SetVolume to work on a buffer, and the
// global focus flag keeps sound playing while another window is active.
constexpr DWORD kSecondaryFlags = DSBCAPS_LOCSOFTWARE | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN
    | DSBCAPS_CTRLVOLUME | DSBCAPS_STICKYFOCUS | DSBCAPS_GLOBALFOCUS | DSBCAPS_GETCURRENTPOSITION2;
constexpr u32 kOpenRate = 44100;
constexpr u32 kLowestPrimaryRate = 11025;
constexpr u32 kMinFrequency = 512;
constexpr u32 kMaxFrequency = 524288;
constexpr u32 kMaxVolume = 64;
constexpr u32 kMaxPan = 254;

// Derives the dependent PCM fields from flags and rate: 16-bit stereo at 44100 Hz gives 4 bytes
// per frame and 176400 bytes per second.
WAVEFORMATEX MakeWaveFormat(const u16 format, const u32 rate)
{
    WAVEFORMATEX wave{};
    wave.wFormatTag = WAVE_FORMAT_PCM;
    wave.nChannels = (format & kAudioFormatStereo) != 0 ? 2 : 1;
    wave.nSamplesPerSec = rate;
    wave.wBitsPerSample = (format & kAudioFormat16Bit) != 0 ? 16 : 8;
    wave.nBlockAlign = static_cast<WORD>(wave.nChannels * (wave.wBitsPerSample / 8));
    wave.nAvgBytesPerSec = rate * wave.nBlockAlign;
    return wave;
}

IDirectSoundBuffer* ToBuffer(const std::uintptr_t handle)
{
    return reinterpret_cast<IDirectSoundBuffer*>(handle);
}

// Takes the pointer by reference to null it, so repeated calls and empty voice slots do no harm.
void StopAndRelease(IDirectSoundBuffer*& buffer)
{
    if (buffer != nullptr) {
        buffer->Stop();
        buffer->Release();
        buffer = nullptr;
    }
}

// A logarithmic curve that is 0 at q = 1 and falls as q grows: q = 2 gives -1666, q = 63 gives
// -9962. q has to be positive.
i32 PanCurve(const double q)
{
    return static_cast<i32>(std::trunc(-(5000.0 / 3.0) * std::log2(q)));
}

} // namespace

DirectSoundDriver::~DirectSoundDriver()
{
    CloseAudio();
}

AudioError DirectSoundDriver::GetAudioCaps(AudioCaps* caps)
{
    if (caps == nullptr) {
        return kAudioInvalidParameter;
    }
    *caps = AudioCaps{};
    std::strncpy(caps->name, "DirectSound", sizeof(caps->name) - 1);
    caps->formats = 0x0FFF;
    return kAudioOk;
}

// Tests for a device by creating one and releasing it at once, leaving the driver's own state
// alone.
AudioError DirectSoundDriver::PingAudio()
{
    IDirectSound8* probe = nullptr;
    if (FAILED(DirectSoundCreate8(nullptr, &probe, nullptr)) || probe == nullptr) {
        return kAudioNoDevice;
    }
    probe->Release();
    return kAudioOk;
}

AudioError DirectSoundDriver::OpenAudio(AudioInfo* info)
{
    if (info == nullptr) {
        return kAudioInvalidParameter;
    }
    // A second open succeeds without touching info. AudioSystem opens the wave and the synth side
    // in turn, and both are this object.
    if (device != nullptr) {
        return kAudioOk;
    }
    if (FAILED(DirectSoundCreate8(nullptr, &device, nullptr)) || device == nullptr) {
        device = nullptr;
        return kAudioNoDevice;
    }
    device->Initialize(nullptr);
    DSCAPS caps{};
    caps.dwSize = sizeof(caps);
    // The window has to be set before this call. Priority level is what allows the primary
    // buffer's format to be changed in CreatePrimary.
    if (FAILED(device->SetCooperativeLevel(window, DSSCL_PRIORITY)) || FAILED(device->GetCaps(&caps))) {
        ReleaseDevice();
        return kAudioNoDevice;
    }
    // The rate asked for is replaced, and the format loses stereo or 16 bits where the device
    // lacks them, so info tells the caller what was opened.
    info->rate = kOpenRate;
    if ((caps.dwFlags & DSCAPS_PRIMARYSTEREO) == 0) {
        info->format &= static_cast<u16>(~kAudioFormatStereo);
    }
    if ((caps.dwFlags & DSCAPS_PRIMARY16BIT) == 0) {
        info->format &= static_cast<u16>(~kAudioFormat16Bit);
    }
    if (!CreatePrimary(*info)) {
        ReleaseDevice();
        return kAudioNoDevice;
    }
    // Keeps the primary buffer running without a break, so the mixer doesn't stop and restart
    // between sounds.
    primary->Play(0, 0, DSBPLAY_LOOPING);
    lastTick = GetTickCount();
    elapsed = 0;
    // The volume and pan tables have to be filled before a voice is primed.
    SetAudioMixerValue(1, 96);
    BuildPanTable();
    voices.fill(nullptr);
    return kAudioOk;
}

// The primary buffer in the info's format, halving the rate down to 11025 Hz while it is refused.
bool DirectSoundDriver::CreatePrimary(AudioInfo& info)
{
    DSBUFFERDESC description{};
    description.dwSize = sizeof(description);
    description.dwFlags = DSBCAPS_PRIMARYBUFFER;
    if (FAILED(device->CreateSoundBuffer(&description, &primary, nullptr)) || primary == nullptr) {
        primary = nullptr;
        return false;
    }
    WAVEFORMATEX format = MakeWaveFormat(info.format, info.rate);
    // Tries 44100, 22050 and 11025 Hz in turn. Byte rate is halved along with the sample rate to
    // keep the format consistent. On failure the primary buffer stays for the caller to release
    // through ReleaseDevice.
    while (FAILED(primary->SetFormat(&format))) {
        if (format.nSamplesPerSec <= kLowestPrimaryRate) {
            return false;
        }
        format.nSamplesPerSec /= 2;
        format.nAvgBytesPerSec /= 2;
    }
    info.rate = static_cast<u16>(format.nSamplesPerSec);
    return true;
}

void DirectSoundDriver::ReleaseVoices()
{
    for (IDirectSoundBuffer*& voice : voices) {
        StopAndRelease(voice);
    }
}

// Buffers go before the device that made them. Works on a partly opened driver too, since null
// pointers are skipped.
void DirectSoundDriver::ReleaseDevice()
{
    StopAndRelease(primary);
    ReleaseVoices();
    if (device != nullptr) {
        device->Release();
        device = nullptr;
    }
}

AudioError DirectSoundDriver::CloseAudio()
{
    ReleaseDevice();
    return kAudioOk;
}

AudioError DirectSoundDriver::UpdateAudio()
{
    const u32 now = GetTickCount();
    // Unsigned subtraction gives the right interval even when the tick count wraps past zero.
    elapsed += now - lastTick;
    // At most one timer call is made per update and the rest is carried over: with a period of 20
    // ms and 45 ms elapsed, one call is made and 25 ms remain for the next updates.
    if (elapsed >= timerPeriod) {
        elapsed -= timerPeriod;
        if (timerProc != nullptr) {
            timerProc();
        }
    }
    lastTick = now;
    return kAudioOk;
}

AudioError DirectSoundDriver::SetAudioCallback(AudioTimerProc)
{
    return kAudioOk;
}

// Checks the count only; buffers are made voice by voice in PrimeVoice.
AudioError DirectSoundDriver::OpenVoices(const u32 count)
{
    return count > kAudioMaxVoices ? kAudioInvalidParameter : kAudioOk;
}

AudioError DirectSoundDriver::CloseVoices()
{
    ReleaseVoices();
    return kAudioOk;
}

// A null procedure is ignored and the present one stays.
AudioError DirectSoundDriver::SetAudioTimerProc(const AudioTimerProc procedure)
{
    if (procedure == nullptr) {
        return kAudioOk;
    }
    // Restarts the clock for the first procedure, so time that passed without one doesn't trigger
    // an early call. Replacing a procedure keeps the running interval.
    if (timerProc == nullptr) {
        lastTick = GetTickCount();
        elapsed = 0;
    }
    timerProc = procedure;
    return kAudioOk;
}

AudioError DirectSoundDriver::SetAudioTimerRate(const u32 rate)
{
    if (rate < 32 || rate > 255) {
        return kAudioInvalidParameter;
    }
    // The period is in milliseconds, with the fraction dropped: a rate of 125 gives 20, 32 gives
    // 78 and 255 gives 9. The range check above also rules out division by zero.
    timerPeriod = 5000 / (2 * rate);
    return kAudioOk;
}

AudioError DirectSoundDriver::SetAudioMixerValue(const u32 id, const u32 value)
{
    if (id == 1 && value <= 256) {
        // Attenuations in hundredths of a decibel. Volume 0 is DirectSound's silence; from 1 up
        // the steps are linear: 1 gives -2953, 32 gives -1500 and 63 gives -46.
        volumeTable[0] = -10000;
        for (i32 v = 1; v < 64; ++v) {
            volumeTable[v] = -3000 * (64 - v) / 64;
        }
        return kAudioOk;
    }
    if (id >= 1 && id <= 5) {
        return kAudioOk;
    }
    return kAudioInvalidParameter;
}

// Maps pan steps to DirectSound's range of -10000 (left only) to 10000 (right only), with 128 as
// the centre at 0. Steps up to 27 and from 229 on go fully to one side; between them the values
// stay within 2000 of the centre.
void DirectSoundDriver::BuildPanTable()
{
    for (i32 j = 0; j < static_cast<i32>(kPanSteps); ++j) {
        i32 value = 0;
        if (j >= 229) {
            value = 10000;
        } else if (j <= 27) {
            value = -10000;
        } else if (j > 128) {
            const i32 e = 14301 - 63 * j;
            // The integer division is part of the curve. For j = 129, e is 6174, e / 99 + 1 is 63,
            // PanCurve gives -9962 and the result is 8; at j = 228 it reaches 2000.
            value = 2000 - (-2000 * PanCurve(e / 99 + 1)) / 10000;
        } else if (j < 128) {
            const i32 w = -1764 + 63 * j;
            // The left side mirrors this: j = 127 gives -8 and j = 28 gives -2000.
            value = -2000 - (2000 * PanCurve(w / 100 + 1)) / 10000;
        }
        panTable[j] = value;
    }
}

AudioError DirectSoundDriver::GetAudioDataAvail()
{
    return kAudioInvalidCall;
}

// Creates an empty buffer from the wave's format, rate and length, which have to be set first. The
// samples get there only through WriteAudioData.
AudioError DirectSoundDriver::CreateAudioData(AudioWave* wave)
{
    if (wave == nullptr) {
        return kAudioInvalidParameter;
    }
    // Cleared first so that a failed call leaves 0, which the other methods recognise as no
    // buffer.
    wave->handle = 0;
    if (device == nullptr) {
        return kAudioInvalidCall;
    }
    WAVEFORMATEX format = MakeWaveFormat(wave->format, wave->rate);
    DSBUFFERDESC description{};
    description.dwSize = sizeof(description);
    description.dwFlags = kSecondaryFlags;
    description.dwBufferBytes = wave->length;
    description.lpwfxFormat = &format;
    IDirectSoundBuffer* buffer = nullptr;
    if (FAILED(device->CreateSoundBuffer(&description, &buffer, nullptr)) || buffer == nullptr) {
        return kAudioNoMemory;
    }
    wave->handle = reinterpret_cast<std::uintptr_t>(buffer);
    return kAudioOk;
}

AudioError DirectSoundDriver::DestroyAudioData(AudioWave* wave)
{
    if (wave == nullptr || wave->handle == 0) {
        return kAudioInvalidParameter;
    }
    IDirectSoundBuffer* buffer = ToBuffer(wave->handle);
    StopAndRelease(buffer);
    wave->handle = 0;
    return kAudioOk;
}

// Copies a byte range of the wave's samples to the same offset in its buffer.
AudioError DirectSoundDriver::WriteAudioData(AudioWave* wave, const u32 offset, const u32 count)
{
    if (wave == nullptr || wave->handle == 0 || wave->data == nullptr) {
        return kAudioBadHandle;
    }
    // Written as a subtraction because offset + count could overflow. A range that passes ends
    // inside the buffer, so with the length it was created with the lock doesn't wrap and the
    // first region holds it all.
    if (offset > wave->length || count > wave->length - offset) {
        return kAudioInvalidParameter;
    }
    IDirectSoundBuffer* buffer = ToBuffer(wave->handle);
    void* region1 = nullptr;
    DWORD bytes1 = 0;
    void* region2 = nullptr;
    DWORD bytes2 = 0;
    if (FAILED(buffer->Lock(offset, count, &region1, &bytes1, &region2, &bytes2, 0))) {
        // Asks for lost buffer memory back, but the call still fails, so the caller has to write
        // the samples again.
        buffer->Restore();
        return kAudioInvalidParameter;
    }
    const u8* source = wave->data + offset;
    if ((wave->format & kAudioFormat16Bit) != 0) {
        std::memcpy(region1, source, bytes1);
    } else {
        auto* target = static_cast<u8*>(region1);
        for (DWORD i = 0; i < bytes1; ++i) {
            // DirectSound takes 8-bit samples as unsigned. Flipping the top bit converts signed
            // ones: 0x00, silence, becomes 0x80, and 0x80, the lowest value, becomes 0x00.
            target[i] = static_cast<u8>(source[i] ^ 0x80);
        }
    }
    buffer->Unlock(region1, bytes1, region2, bytes2);
    return kAudioOk;
}

// Replaces whatever the voice played with a duplicate of the wave's buffer. Duplicates share the
// sample memory but have their own position and settings, so one wave can sound on several voices
// at once. The voice isn't started yet.
AudioError DirectSoundDriver::PrimeVoice(const u32 voice, AudioWave* wave)
{
    if (voice >= kAudioMaxVoices || wave == nullptr) {
        return kAudioBadHandle;
    }
    StopAndRelease(voices[voice]);
    if (device == nullptr || wave->handle == 0
        || FAILED(device->DuplicateSoundBuffer(ToBuffer(wave->handle), &voices[voice]))
        || voices[voice] == nullptr) {
        voices[voice] = nullptr;
        return kAudioNoMemory;
    }
    IDirectSoundBuffer* buffer = voices[voice];
    buffer->SetCurrentPosition(0);
    // Applies the remembered settings to the new buffer. The setters refuse volumes above 64 and
    // pans above 254, which bounds the table indexes used here.
    buffer->SetFrequency(voiceFrequency[voice]);
    buffer->SetVolume(volumeTable[voiceVolume[voice]]);
    buffer->SetPan(panTable[voicePan[voice]]);
    voiceFormat[voice] = wave->format;
    voiceLength[voice] = wave->length;
    return kAudioOk;
}

AudioError DirectSoundDriver::StartVoice(const u32 voice)
{
    if (voice >= kAudioMaxVoices) {
        return kAudioBadHandle;
    }
    // A voice that was never primed has nothing to play, and that counts as success.
    if (voices[voice] == nullptr) {
        return kAudioOk;
    }
    // Looping is decided by the format flag that PrimeVoice copied from the wave.
    const DWORD flags = (voiceFormat[voice] & kAudioFormatLoop) != 0 ? DSBPLAY_LOOPING : 0;
    return FAILED(voices[voice]->Play(0, 0, flags)) ? kAudioBadHandle : kAudioOk;
}

AudioError DirectSoundDriver::StopVoice(const u32 voice)
{
    if (voice >= kAudioMaxVoices) {
        return kAudioBadHandle;
    }
    if (voices[voice] == nullptr) {
        return kAudioOk;
    }
    return FAILED(voices[voice]->Stop()) ? kAudioBadHandle : kAudioOk;
}

AudioError DirectSoundDriver::SetVoicePosition(const u32 voice, const u32 position)
{
    if (voice >= kAudioMaxVoices) {
        return kAudioBadHandle;
    }
    if (voices[voice] == nullptr) {
        return kAudioOk;
    }
    // Positions are bytes, and the wave's length itself is already outside. Unlike the other
    // settings the position isn't remembered, so setting it before priming has no effect.
    if (position >= voiceLength[voice]) {
        return kAudioInvalidParameter;
    }
    voices[voice]->SetCurrentPosition(position);
    return kAudioOk;
}

AudioError DirectSoundDriver::SetVoiceFrequency(const u32 voice, const u32 frequency)
{
    if (voice >= kAudioMaxVoices) {
        return kAudioBadHandle;
    }
    if (frequency < kMinFrequency || frequency > kMaxFrequency) {
        return kAudioInvalidParameter;
    }
    // Stored even without a buffer, so that PrimeVoice can apply it later; volume and pan work the
    // same way. A refused value leaves the old one in force.
    voiceFrequency[voice] = frequency;
    if (voices[voice] != nullptr) {
        voices[voice]->SetFrequency(frequency);
    }
    return kAudioOk;
}

AudioError DirectSoundDriver::SetVoiceVolume(const u32 voice, const u32 volume)
{
    if (voice >= kAudioMaxVoices) {
        return kAudioBadHandle;
    }
    if (volume > kMaxVolume) {
        return kAudioInvalidParameter;
    }
    voiceVolume[voice] = volume;
    if (voices[voice] != nullptr) {
        voices[voice]->SetVolume(volumeTable[volume]);
    }
    return kAudioOk;
}

AudioError DirectSoundDriver::SetVoicePanning(const u32 voice, const u32 pan)
{
    if (voice >= kAudioMaxVoices) {
        return kAudioBadHandle;
    }
    if (pan > kMaxPan) {
        return kAudioInvalidParameter;
    }
    voicePan[voice] = pan;
    if (voices[voice] != nullptr) {
        voices[voice]->SetPan(panTable[pan]);
    }
    return kAudioOk;
}

AudioError DirectSoundDriver::GetVoicePosition(const u32 voice, u32* position)
{
    if (voice >= kAudioMaxVoices) {
        return kAudioBadHandle;
    }
    if (position == nullptr) {
        return kAudioInvalidParameter;
    }
    *position = 0;
    if (voices[voice] != nullptr) {
        DWORD play = 0;
        DWORD write = 0;
        // Reports the play cursor in bytes. A voice without a buffer, or a failed query, gives 0
        // with success.
        if (SUCCEEDED(voices[voice]->GetCurrentPosition(&play, &write))) {
            *position = play;
        }
    }
    return kAudioOk;
}

AudioError DirectSoundDriver::GetVoiceFrequency(const u32 voice, u32* frequency)
{
    if (voice >= kAudioMaxVoices) {
        return kAudioBadHandle;
    }
    if (frequency == nullptr) {
        return kAudioInvalidParameter;
    }
    *frequency = voiceFrequency[voice];
    return kAudioOk;
}

AudioError DirectSoundDriver::GetVoiceVolume(const u32 voice, u32* volume)
{
    if (voice >= kAudioMaxVoices) {
        return kAudioBadHandle;
    }
    if (volume == nullptr) {
        return kAudioInvalidParameter;
    }
    *volume = voiceVolume[voice];
    return kAudioOk;
}

AudioError DirectSoundDriver::GetVoicePanning(const u32 voice, u32* pan)
{
    if (voice >= kAudioMaxVoices) {
        return kAudioBadHandle;
    }
    if (pan == nullptr) {
        return kAudioInvalidParameter;
    }
    *pan = voicePan[voice];
    return kAudioOk;
}

AudioError DirectSoundDriver::GetVoiceStatus(const u32 voice, bool* stopped)
{
    if (voice >= kAudioMaxVoices) {
        return kAudioBadHandle;
    }
    if (stopped == nullptr) {
        return kAudioInvalidParameter;
    }
    *stopped = true;
    // A voice without a buffer and a failed query both count as stopped, so a caller waiting for
    // the end of a sound doesn't wait forever on them.
    if (voices[voice] != nullptr) {
        DWORD status = 0;
        if (SUCCEEDED(voices[voice]->GetStatus(&status))) {
            *stopped = (status & DSBSTATUS_PLAYING) == 0;
        }
    }
    return kAudioOk;
}
