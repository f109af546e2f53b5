#pragma once

#include "compat/dsound/DSound.h"
#include "compat/dsound/Mixer.h"

#include <memory>
#include <vector>

class SdlAudioOutput;

// The primary buffer: its format is recorded (the output stays 44100 Hz, 16-bit stereo) and
// playing it runs the output stream.
class PrimarySoundBuffer final : public IDirectSoundBuffer {
public:
    PrimarySoundBuffer(std::shared_ptr<SdlAudioOutput> output, DWORD maxRate);

    ULONG Release() override;
    HRESULT SetFormat(const WAVEFORMATEX* format) override;
    HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override;
    HRESULT Stop() override;
    HRESULT Lock(DWORD offset, DWORD bytes, void** region1, DWORD* bytes1, void** region2, DWORD* bytes2,
        DWORD flags) override;
    HRESULT Unlock(void* region1, DWORD bytes1, void* region2, DWORD bytes2) override;
    HRESULT Restore() override;
    HRESULT SetCurrentPosition(DWORD position) override;
    HRESULT GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) override;
    HRESULT SetFrequency(DWORD frequency) override;
    HRESULT SetVolume(LONG volume) override;
    HRESULT SetPan(LONG pan) override;
    HRESULT GetStatus(DWORD* status) override;

private:
    ~PrimarySoundBuffer() override = default;

    std::shared_ptr<SdlAudioOutput> output;
    DWORD maxRate = 0;
    DWORD rate = 0;
    bool playing = false;
    ULONG references = 1;
};

// A secondary buffer: one mixer voice over a sample store that its duplicates share.
class SecondarySoundBuffer final : public IDirectSoundBuffer {
public:
    // Null when the format or size is not playable or the memory is not there.
    static SecondarySoundBuffer* Create(std::shared_ptr<Mixer> mixer, const WAVEFORMATEX& format, DWORD bytes);
    // Shares the samples; stopped at position 0 with this buffer's frequency, volume and pan.
    SecondarySoundBuffer* Duplicate() const;

    ULONG Release() override;
    HRESULT SetFormat(const WAVEFORMATEX* format) override;
    HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override;
    HRESULT Stop() override;
    HRESULT Lock(DWORD offset, DWORD bytes, void** region1, DWORD* bytes1, void** region2, DWORD* bytes2,
        DWORD flags) override;
    HRESULT Unlock(void* region1, DWORD bytes1, void* region2, DWORD bytes2) override;
    HRESULT Restore() override;
    HRESULT SetCurrentPosition(DWORD position) override;
    HRESULT GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) override;
    HRESULT SetFrequency(DWORD frequency) override;
    HRESULT SetVolume(LONG volume) override;
    HRESULT SetPan(LONG pan) override;
    HRESULT GetStatus(DWORD* status) override;

private:
    SecondarySoundBuffer(std::shared_ptr<Mixer> mixer, std::shared_ptr<SampleStore> store);
    ~SecondarySoundBuffer() override = default;
    void UpdateGains();
    DWORD Size() const { return static_cast<DWORD>(voice.store->bytes.size()); }

    std::shared_ptr<Mixer> mixer;
    MixerVoice voice;
    LONG volume = 0;
    LONG pan = 0;
    std::vector<std::uint8_t> scratch;
    DWORD lockedOffset = 0;
    bool locked = false;
    ULONG references = 1;
};
