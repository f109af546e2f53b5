/*
 * Creates the DirectSound device and the buffers it hands out. DirectSoundCreate8 copies the test
 * options, opens an output and wraps it in a device. Primary buffers then share that output, while
 * secondary buffers are given just its mixer. The test functions reach the newest offline mixer
 * through a weak pointer kept beside the options under one mutex.
 */
#include "compat/dsound/SdlDirectSound.h"

#include "compat/dsound/DSoundTest.h"
#include "compat/dsound/SdlAudioOutput.h"
#include "compat/dsound/SoundBuffer.h"

#include <mutex>
#include <new>

namespace {

struct TestState {
    std::mutex mutex;
    DirectSoundTestOptions options;
    // Weak, so that the test state keeps no mixer alive: once the last owner is gone, offline
    // rendering returns false and the read count is 0.
    std::weak_ptr<Mixer> offlineMixer;
};

TestState& GetTestState()
{
    static TestState state;
    return state;
}

// Hands back an owning pointer, so the mixer stays alive while the caller uses it after the mutex
// is released.
std::shared_ptr<Mixer> NewestOfflineMixer()
{
    TestState& state = GetTestState();
    const std::lock_guard<std::mutex> guard(state.mutex);
    return state.offlineMixer.lock();
}

} // namespace

void SetDirectSoundTestOptions(const DirectSoundTestOptions& options)
{
    TestState& state = GetTestState();
    const std::lock_guard<std::mutex> guard(state.mutex);
    state.options = options;
}

bool RenderDirectSoundOffline(std::int16_t* out, const std::uint32_t frames)
{
    const std::shared_ptr<Mixer> mixer = NewestOfflineMixer();
    if (!mixer) {
        return false;
    }
    mixer->Render(out, frames);
    return true;
}

std::uint64_t DirectSoundOfflinePositionReads()
{
    const std::shared_ptr<Mixer> mixer = NewestOfflineMixer();
    return mixer ? mixer->PositionReads() : 0;
}

HRESULT DirectSoundCreate8(LPCGUID, IDirectSound8** directSound, void*)
{
    if (directSound == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    *directSound = nullptr;
    TestState& state = GetTestState();
    DirectSoundTestOptions options;
    {
        // The options are copied under the mutex and used after it, so opening the audio device
        // does not hold up the test functions.
        const std::lock_guard<std::mutex> guard(state.mutex);
        options = state.options;
    }
    if (options.unavailable) {
        return DSERR_NODRIVER;
    }
    std::shared_ptr<SdlAudioOutput> output = SdlAudioOutput::Open(options.offline);
    if (!output) {
        return DSERR_NODRIVER;
    }
    if (options.offline) {
        const std::lock_guard<std::mutex> guard(state.mutex);
        state.offlineMixer = output->GetMixer();
    }
    auto* device = new (std::nothrow) SdlDirectSound(std::move(output), options.maxPrimaryRate);
    if (device == nullptr) {
        return DSERR_OUTOFMEMORY;
    }
    *directSound = device;
    return DS_OK;
}

SdlDirectSound::SdlDirectSound(std::shared_ptr<SdlAudioOutput> output, const DWORD maxPrimaryRate)
    : output(std::move(output)), maxPrimaryRate(maxPrimaryRate)
{
}

// The count starts at 1 for the creator. Buffers hold their own shared pointers to the output or
// its mixer, so they stay usable after the device is deleted.
ULONG SdlDirectSound::Release()
{
    const ULONG left = --references;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT SdlDirectSound::Initialize(LPCGUID)
{
    return DS_OK;
}

HRESULT SdlDirectSound::SetCooperativeLevel(HWND, const DWORD level)
{
    return level == DSSCL_PRIORITY ? DS_OK : DSERR_INVALIDPARAM;
}

HRESULT SdlDirectSound::GetCaps(DSCAPS* caps)
{
    // The caller fills in dwSize beforehand. Only dwFlags is written on success, and the other
    // fields keep what the caller put there.
    if (caps == nullptr || caps->dwSize != sizeof(DSCAPS)) {
        return DSERR_INVALIDPARAM;
    }
    caps->dwFlags = DSCAPS_PRIMARYMONO | DSCAPS_PRIMARYSTEREO | DSCAPS_PRIMARY8BIT | DSCAPS_PRIMARY16BIT;
    return DS_OK;
}

HRESULT SdlDirectSound::CreateSoundBuffer(const DSBUFFERDESC* description, IDirectSoundBuffer** buffer, void*)
{
    if (description == nullptr || buffer == nullptr || description->dwSize != sizeof(DSBUFFERDESC)) {
        return DSERR_INVALIDPARAM;
    }
    *buffer = nullptr;
    // Primary buffers are settled before the format check, because they need no format here and
    // ignore one that is given.
    if ((description->dwFlags & DSBCAPS_PRIMARYBUFFER) != 0) {
        auto* primary = new (std::nothrow) PrimarySoundBuffer(output, maxPrimaryRate);
        if (primary == nullptr) {
            return DSERR_OUTOFMEMORY;
        }
        *buffer = primary;
        return DS_OK;
    }
    if (description->lpwfxFormat == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    SecondarySoundBuffer* secondary =
        SecondarySoundBuffer::Create(output->GetMixer(), *description->lpwfxFormat, description->dwBufferBytes);
    if (secondary == nullptr) {
        return DSERR_BADFORMAT;
    }
    *buffer = secondary;
    return DS_OK;
}

HRESULT SdlDirectSound::DuplicateSoundBuffer(IDirectSoundBuffer* original, IDirectSoundBuffer** duplicate)
{
    if (duplicate == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    *duplicate = nullptr;
    // The cast yields null for a null original as well as for a primary buffer, so both get
    // DSERR_INVALIDCALL.
    auto* secondary = dynamic_cast<SecondarySoundBuffer*>(original);
    if (secondary == nullptr) {
        return DSERR_INVALIDCALL;
    }
    SecondarySoundBuffer* copy = secondary->Duplicate();
    if (copy == nullptr) {
        return DSERR_OUTOFMEMORY;
    }
    *duplicate = copy;
    return DS_OK;
}
