/*
 * Declares the reference-counted device that shares its output with the buffers it creates.
 */
#pragma once

#include "compat/dsound/DSound.h"

#include <memory>

class SdlAudioOutput;

// The DirectSound device: one output stream and the mixer of its secondary buffers.
class SdlDirectSound final : public IDirectSound8 {
public:
    SdlDirectSound(std::shared_ptr<SdlAudioOutput> output, DWORD maxPrimaryRate);

    ULONG Release() override;
    HRESULT Initialize(LPCGUID device) override;
    HRESULT SetCooperativeLevel(HWND window, DWORD level) override;
    HRESULT GetCaps(DSCAPS* caps) override;
    HRESULT CreateSoundBuffer(const DSBUFFERDESC* description, IDirectSoundBuffer** buffer, void* outer) override;
    HRESULT DuplicateSoundBuffer(IDirectSoundBuffer* original, IDirectSoundBuffer** duplicate) override;

private:
    // Private, so a device has to live on the heap, as the delete in Release needs.
    ~SdlDirectSound() override = default;

    std::shared_ptr<SdlAudioOutput> output;
    // The highest rate a primary buffer's SetFormat accepts; 0 sets no limit.
    DWORD maxPrimaryRate = 0;
    ULONG references = 1;
};
