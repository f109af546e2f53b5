/*
 * Routes sound calls to one of up to eight driver pairs and records which device is open and which
 * voices are taken. OpenAudio picks the pair, OpenVoices then sets how many voices exist,
 * CreateAudioVoice hands out handles, and PlayVoice or StartVoiceFrom plays a wave on one. Handles
 * count from 1 here and lose 1 on the way to the driver. Reset drops the open state after a close
 * or a failed attempt to open, so voice calls are refused until the next successful OpenAudio.
 */
#include "audio/AudioSystem.h"

#include "audio/DirectSoundDriver.h"
#include "audio/MemorySound.h"
#include "audio/NullAudioDriver.h"
#include "audio/StreamSound.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

// The samples must come from new[], as they are freed with delete[]. Clearing the pointer makes a
// second call harmless.
void FreeWaveData(AudioWave& wave)
{
    delete[] wave.data;
    wave.data = nullptr;
}

} // namespace

AudioSystem::AudioSystem(const HWND window)
{
    // Each driver object fills both roles of its pair, so OpenAudio and CloseAudio reach the same
    // object twice and it has to accept that.
    drivers[0] = {&g_directSoundDriver, &g_directSoundDriver};
    drivers[1] = {&g_nullAudioDriver, &g_nullAudioDriver};
    deviceCount = 2;
    g_directSoundDriver.SetWindow(window);
}

AudioSystem::AudioSystem(const AudioDriverPair* pairs, const u32 count)
{
    // Pairs beyond kMaxDrivers are dropped. Only the pointers are copied, so the drivers have to
    // outlive this system.
    deviceCount = std::min(count, kMaxDrivers);
    std::copy(pairs, pairs + deviceCount, drivers.begin());
}

// Works without an open device. The caps are cleared before the id is checked, so a bad id leaves
// them empty rather than stale.
AudioError AudioSystem::GetAudioDevCaps(const u32 id, AudioCaps* caps)
{
    if (caps == nullptr) {
        return kAudioInvalidParameter;
    }
    *caps = AudioCaps{};
    if (id >= deviceCount) {
        return kAudioBadDevice;
    }
    const AudioDriverPair& pair = drivers[id];
    if (pair.wave != nullptr) {
        return pair.wave->GetAudioCaps(caps);
    }
    if (pair.synth != nullptr) {
        return pair.synth->GetAudioCaps(caps);
    }
    return kAudioBadDevice;
}

// Finds the lowest device that answers, asking the wave side of a pair before the synth side. When
// none does, id keeps 0xFFFE, which can't be a device index because there are at most eight.
AudioError AudioSystem::PingAudio(u32* id)
{
    if (id == nullptr) {
        return kAudioInvalidParameter;
    }
    *id = 0xFFFE;
    if (openDevice != kAudioNoOpenDevice) {
        return kAudioInvalidCall;
    }
    if (deviceCount == 0) {
        return kAudioNoDevice;
    }
    for (u32 device = 0; device < deviceCount; ++device) {
        const AudioDriverPair& pair = drivers[device];
        AudioError answer = kAudioNoDevice;
        if (pair.wave != nullptr) {
            answer = pair.wave->PingAudio();
        } else if (pair.synth != nullptr) {
            answer = pair.synth->PingAudio();
        }
        if (answer == kAudioOk) {
            *id = device;
            return kAudioOk;
        }
    }
    return kAudioNoDevice;
}

// Opens the wave side, then the synth side. A call while a device is open returns before touching
// any state; the later failures go through Reset so that no half-open pair stays selected.
AudioError AudioSystem::OpenAudio(AudioInfo* info)
{
    if (openDevice != kAudioNoOpenDevice) {
        return kAudioInvalidCall;
    }
    if (info == nullptr) {
        return Reset(kAudioInvalidParameter);
    }
    u32 id = info->deviceId;
    if (id == kAudioAnyDevice) {
        const AudioError pinged = PingAudio(&id);
        if (pinged != kAudioOk) {
            return Reset(pinged);
        }
    }
    if (id >= deviceCount || (drivers[id].wave == nullptr && drivers[id].synth == nullptr)) {
        return Reset(kAudioBadDevice);
    }
    wave = drivers[id].wave;
    synth = drivers[id].synth;
    if (wave != nullptr) {
        const AudioError opened = wave->OpenAudio(info);
        if (opened != kAudioOk) {
            return Reset(opened);
        }
    }
    if (synth != nullptr) {
        const AudioError opened = synth->OpenAudio(info);
        if (opened != kAudioOk) {
            // The wave side is already open at this point and has to be closed again before Reset
            // forgets its pointer.
            if (wave != nullptr) {
                wave->CloseAudio();
            }
            return Reset(opened);
        }
    }
    // A new device starts without voices; handles can't be made until OpenVoices has set a count.
    voiceInUse.fill(0);
    voiceCount = 0;
    openDevice = id;
    return kAudioOk;
}

bool AudioSystem::OpenDevice(const u32 id, const u16 format, const u16 rate)
{
    AudioInfo info{id, format, rate};
    if (OpenAudio(&info) != kAudioOk) {
        // The request is built afresh because the first driver may have altered format and rate
        // before it failed.
        info = AudioInfo{id + 1, format, rate};
        if (OpenAudio(&info) != kAudioOk) {
            return false;
        }
    }
    return true;
}

AudioError AudioSystem::CloseAudio()
{
    openDevice = kAudioNoOpenDevice;
    AudioError result = kAudioOk;
    // The synth side closes first, the reverse of opening. Whatever the result, Reset then forgets
    // the device.
    if (synth != nullptr) {
        result = synth->CloseAudio();
    }
    if (result == kAudioOk && wave != nullptr) {
        result = wave->CloseAudio();
    }
    return Reset(result);
}

// Clears the selection and the voice records without closing any driver, and passes the code
// through so that a caller can clean up and return in one statement.
AudioError AudioSystem::Reset(const AudioError code)
{
    voiceCount = 0;
    openDevice = kAudioNoOpenDevice;
    voiceInUse.fill(0);
    wave = nullptr;
    synth = nullptr;
    return code;
}

// Success guarantees that synth is not null and that handle - 1 is a valid index, which the
// forwarding methods below rely on. It tests the range only, not whether the voice was handed out
// by CreateAudioVoice.
AudioError AudioSystem::CheckVoice(const u32 handle) const
{
    if (synth == nullptr) {
        return kAudioInvalidCall;
    }
    if (handle == 0 || handle > voiceCount) {
        return kAudioBadHandle;
    }
    return kAudioOk;
}

// Frees the handles given out before, whatever the result. voiceCount changes only when the driver
// agrees.
AudioError AudioSystem::OpenVoices(const u32 count)
{
    const Guard guard(lock);
    voiceInUse.fill(0);
    if (synth == nullptr) {
        return kAudioInvalidCall;
    }
    if (count > kAudioMaxVoices) {
        return kAudioInvalidParameter;
    }
    const AudioError result = synth->OpenVoices(count);
    if (result == kAudioOk) {
        voiceCount = count;
    }
    return result;
}

// On failure the wave's samples are freed and its data pointer becomes null, so the caller must
// not go on using a copy of that pointer.
AudioError AudioSystem::CreateAudioData(AudioWave* data)
{
    const Guard guard(lock);
    if (data == nullptr) {
        return kAudioInvalidParameter;
    }
    const AudioError result = synth != nullptr ? synth->CreateAudioData(data) : kAudioInvalidCall;
    if (result != kAudioOk) {
        FreeWaveData(*data);
    }
    return result;
}

AudioError AudioSystem::DestroyAudioData(AudioWave* data)
{
    const Guard guard(lock);
    if (data == nullptr) {
        return kAudioBadHandle;
    }
    const AudioError result = synth != nullptr ? synth->DestroyAudioData(data) : kAudioInvalidCall;
    // The samples are freed even when the driver reports an error or no device is open.
    FreeWaveData(*data);
    return result;
}

AudioError AudioSystem::WriteAudioData(AudioWave* data, const u32 offset, const u32 count)
{
    const Guard guard(lock);
    if (data == nullptr || data->data == nullptr) {
        return kAudioBadHandle;
    }
    if (count == 0) {
        return kAudioInvalidParameter;
    }
    if (synth == nullptr) {
        return kAudioInvalidCall;
    }
    // Whether offset and count fit the wave is left to the driver to check.
    return synth->WriteAudioData(data, offset, count);
}

AudioError AudioSystem::CreateAudioVoice(u32* handle)
{
    const Guard guard(lock);
    if (handle == nullptr) {
        return kAudioInvalidParameter;
    }
    // Takes the lowest free slot; a slot holds its own handle while taken and 0 while free. With
    // handles 1 and 3 taken, the next is 2. With no voices opened the loop finds nothing and the
    // answer is kAudioNoMemory.
    for (u32 index = 0; index < voiceCount; ++index) {
        if (voiceInUse[index] == 0) {
            voiceInUse[index] = index + 1;
            *handle = index + 1;
            return kAudioOk;
        }
    }
    return kAudioNoMemory;
}

// Only marks the slot free. The driver isn't told, so a voice that is sounding has to be stopped
// separately.
AudioError AudioSystem::DestroyAudioVoice(const u32 handle)
{
    const Guard guard(lock);
    if (handle == 0 || handle > voiceCount) {
        return kAudioBadHandle;
    }
    voiceInUse[handle - 1] = 0;
    return kAudioOk;
}

// Holds the lock over all three steps so that no other thread's call gets between them; the steps
// lock again, which is why the mutex is recursive.
AudioError AudioSystem::PlayVoice(const u32 handle, AudioWave* data)
{
    const Guard guard(lock);
    if (data == nullptr) {
        return kAudioBadHandle;
    }
    AudioError result = PrimeVoice(handle, data);
    if (result == kAudioOk) {
        // Priming applies the frequency the voice had before, so the wave's own rate has to be set
        // before the start.
        result = SetVoiceFrequency(handle, data->rate);
    }
    if (result == kAudioOk) {
        result = StartVoice(handle);
    }
    return result;
}

AudioError AudioSystem::StartVoiceFrom(const u32 handle, AudioWave* data, const u32 position, const u32 volume,
    const u32 pan)
{
    const Guard guard(lock);
    if (data == nullptr) {
        return kAudioBadHandle;
    }
    AudioError result = SetVoiceVolume(handle, volume);
    if (result == kAudioOk) {
        result = SetVoicePanning(handle, pan);
    }
    if (result == kAudioOk) {
        result = PrimeVoice(handle, data);
    }
    if (result == kAudioOk) {
        result = SetVoiceFrequency(handle, data->rate);
    }
    // Comes after priming because the position belongs to the newly primed buffer. Zero needs no
    // call, as a freshly primed voice is expected to stand at the beginning.
    if (result == kAudioOk && position != 0) {
        result = SetVoicePosition(handle, position);
    }
    if (result == kAudioOk) {
        result = StartVoice(handle);
    }
    return result;
}

AudioError AudioSystem::PrimeVoice(const u32 handle, AudioWave* data)
{
    const Guard guard(lock);
    const AudioError check = CheckVoice(handle);
    return check != kAudioOk ? check : synth->PrimeVoice(handle - 1, data);
}

AudioError AudioSystem::StartVoice(const u32 handle)
{
    const Guard guard(lock);
    const AudioError check = CheckVoice(handle);
    return check != kAudioOk ? check : synth->StartVoice(handle - 1);
}

AudioError AudioSystem::StopVoice(const u32 handle)
{
    const Guard guard(lock);
    const AudioError check = CheckVoice(handle);
    return check != kAudioOk ? check : synth->StopVoice(handle - 1);
}

AudioError AudioSystem::SetVoicePosition(const u32 handle, const u32 position)
{
    const Guard guard(lock);
    const AudioError check = CheckVoice(handle);
    return check != kAudioOk ? check : synth->SetVoicePosition(handle - 1, position);
}

AudioError AudioSystem::SetVoiceFrequency(const u32 handle, const u32 frequency)
{
    const Guard guard(lock);
    const AudioError check = CheckVoice(handle);
    return check != kAudioOk ? check : synth->SetVoiceFrequency(handle - 1, frequency);
}

AudioError AudioSystem::SetVoiceVolume(const u32 handle, const u32 volume)
{
    const Guard guard(lock);
    const AudioError check = CheckVoice(handle);
    return check != kAudioOk ? check : synth->SetVoiceVolume(handle - 1, volume);
}

AudioError AudioSystem::SetVoicePanning(const u32 handle, const u32 pan)
{
    const Guard guard(lock);
    const AudioError check = CheckVoice(handle);
    return check != kAudioOk ? check : synth->SetVoicePanning(handle - 1, pan);
}

AudioError AudioSystem::GetVoicePosition(const u32 handle, u32* position)
{
    const Guard guard(lock);
    const AudioError check = CheckVoice(handle);
    return check != kAudioOk ? check : synth->GetVoicePosition(handle - 1, position);
}

AudioError AudioSystem::GetVoiceStatus(const u32 handle, bool* stopped)
{
    const Guard guard(lock);
    const AudioError check = CheckVoice(handle);
    return check != kAudioOk ? check : synth->GetVoiceStatus(handle - 1, stopped);
}

// Also gives null when memory runs out, because of the nothrow new. The caller owns the sound and
// gives it back through DestroySound.
Sound* AudioSystem::CreateSound(const i32 type)
{
    if (type == kSoundInMemory) {
        return new (std::nothrow) MemorySound(*this);
    }
    if (type == kSoundStreamed) {
        return new (std::nothrow) StreamSound(*this);
    }
    return nullptr;
}

void AudioSystem::DestroySound(Sound* sound)
{
    delete sound;
}

// An unknown code still gets the text of code 0 but is reported as kAudioInvalidParameter. With
// size 5, code 8 gives "Not " and the zero; with size 0 nothing is written.
AudioError AudioSystem::GetErrorText(const u32 code, char* buffer, const u32 size)
{
    if (buffer == nullptr) {
        return kAudioInvalidParameter;
    }
    if (size != 0) {
        std::strncpy(buffer, AudioErrorText(code), size - 1);
        buffer[size - 1] = '\0';
    }
    return code < kAudioErrorCount ? kAudioOk : kAudioInvalidParameter;
}
