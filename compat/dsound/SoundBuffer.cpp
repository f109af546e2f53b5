/*
 * Implements both kinds of buffer. A primary buffer starts and pauses the output stream, while a
 * secondary one steers a mixer voice. Samples are written in two steps: Lock hands out a scratch
 * copy of the range and Unlock copies it back into the store. Once a voice is attached, its
 * settings and samples are changed under the mixer's lock.
 */
#include "compat/dsound/SoundBuffer.h"

#include "compat/dsound/SdlAudioOutput.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// The most bytes Unlock copies during one hold of the mixer's lock.
constexpr DWORD kCopyPiece = 64 * 1024;

// These formats give frames of 1, 2 or 4 bytes, which SampleStore can read, so its divisions by
// the frame size never meet a zero.
bool IsPlayableFormat(const WAVEFORMATEX& format)
{
    return format.wFormatTag == WAVE_FORMAT_PCM && (format.nChannels == 1 || format.nChannels == 2)
        && (format.wBitsPerSample == 8 || format.wBitsPerSample == 16) && format.nSamplesPerSec != 0;
}

} // namespace

PrimarySoundBuffer::PrimarySoundBuffer(std::shared_ptr<SdlAudioOutput> output, const DWORD maxRate)
    : output(std::move(output)), maxRate(maxRate)
{
}

ULONG PrimarySoundBuffer::Release()
{
    const ULONG left = --references;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT PrimarySoundBuffer::SetFormat(const WAVEFORMATEX* format)
{
    if (format == nullptr || !IsPlayableFormat(*format)) {
        return DSERR_INVALIDPARAM;
    }
    // A maxRate of 0 sets no limit. A refused format leaves the recorded rate as it was.
    if (maxRate != 0 && format->nSamplesPerSec > maxRate) {
        return DSERR_BADFORMAT;
    }
    rate = format->nSamplesPerSec;
    return DS_OK;
}

HRESULT PrimarySoundBuffer::Play(DWORD, DWORD, DWORD)
{
    // No mixer lock is held here, as SdlAudioOutput::Pause requires.
    output->Pause(false);
    playing = true;
    return DS_OK;
}

HRESULT PrimarySoundBuffer::Stop()
{
    output->Pause(true);
    playing = false;
    return DS_OK;
}

HRESULT PrimarySoundBuffer::Lock(DWORD, DWORD, void**, DWORD*, void**, DWORD*, DWORD)
{
    return DSERR_INVALIDCALL;
}

HRESULT PrimarySoundBuffer::Unlock(void*, DWORD, void*, DWORD)
{
    return DSERR_INVALIDCALL;
}

HRESULT PrimarySoundBuffer::Restore()
{
    return DS_OK;
}

HRESULT PrimarySoundBuffer::SetCurrentPosition(DWORD)
{
    return DSERR_INVALIDCALL;
}

HRESULT PrimarySoundBuffer::GetCurrentPosition(DWORD*, DWORD*)
{
    return DSERR_INVALIDCALL;
}

HRESULT PrimarySoundBuffer::SetFrequency(DWORD)
{
    return DSERR_INVALIDCALL;
}

HRESULT PrimarySoundBuffer::SetVolume(LONG)
{
    return DSERR_INVALIDCALL;
}

HRESULT PrimarySoundBuffer::SetPan(LONG)
{
    return DSERR_INVALIDCALL;
}

// Play ignores its flags, so a playing primary buffer is reported as looping whatever the caller
// asked for.
HRESULT PrimarySoundBuffer::GetStatus(DWORD* status)
{
    if (status == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    *status = playing ? (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING) : 0;
    return DS_OK;
}

SecondarySoundBuffer::SecondarySoundBuffer(std::shared_ptr<Mixer> mixer, std::shared_ptr<SampleStore> store)
    : mixer(std::move(mixer))
{
    // The store has to be in place before Attach makes the voice known to the mixer.
    voice.store = std::move(store);
    const std::lock_guard<std::mutex> guard(this->mixer->Lock());
    this->mixer->Attach(&voice);
}

SecondarySoundBuffer* SecondarySoundBuffer::Create(std::shared_ptr<Mixer> mixer, const WAVEFORMATEX& format,
    const DWORD bytes)
{
    // Four bytes hold one frame of the widest format, 2 channels of 2 bytes, so Frames() is at
    // least 1 and can serve as a divisor.
    if (!IsPlayableFormat(format) || bytes < 4) {
        return nullptr;
    }
    try {
        auto store = std::make_shared<SampleStore>();
        store->channels = format.nChannels;
        store->bitsPerSample = format.wBitsPerSample;
        store->rate = format.nSamplesPerSec;
        // Silence is 0x80 in unsigned 8-bit samples: Sample turns 128 into (128 - 128) * 256 = 0.
        store->bytes.assign(bytes, format.wBitsPerSample == 8 ? 0x80 : 0);
        return new SecondarySoundBuffer(std::move(mixer), std::move(store));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

SecondarySoundBuffer* SecondarySoundBuffer::Duplicate() const
{
    // The constructor takes the mixer's lock itself to attach the copy. The lock below therefore
    // comes after it, since a std::mutex cannot be taken twice by one thread.
    auto* copy = new (std::nothrow) SecondarySoundBuffer(mixer, voice.store);
    if (copy == nullptr) {
        return nullptr;
    }
    const std::lock_guard<std::mutex> guard(mixer->Lock());
    copy->volume = volume;
    copy->pan = pan;
    copy->voice.frequency = voice.frequency;
    // The finished gains are copied rather than rebuilt, because UpdateGains would take the lock
    // that is already held.
    copy->voice.gainLeft = voice.gainLeft;
    copy->voice.gainRight = voice.gainRight;
    return copy;
}

ULONG SecondarySoundBuffer::Release()
{
    const ULONG left = --references;
    if (left != 0) {
        return left;
    }
    {
        // The mixer knows the voice by its address, so it must let go of it before the delete. The
        // block ends first because the delete may also destroy the mixer, whose mutex must not be
        // held then.
        const std::lock_guard<std::mutex> guard(mixer->Lock());
        mixer->Detach(&voice);
    }
    // The store goes with the last buffer that holds it, outside the mixer's lock.
    delete this;
    return 0;
}

HRESULT SecondarySoundBuffer::SetFormat(const WAVEFORMATEX*)
{
    return DSERR_INVALIDCALL;
}

// Playing does not touch the position, and neither does Stop; SetCurrentPosition is the call that
// rewinds.
HRESULT SecondarySoundBuffer::Play(DWORD, DWORD, const DWORD flags)
{
    const std::lock_guard<std::mutex> guard(mixer->Lock());
    voice.playing = true;
    voice.looping = (flags & DSBPLAY_LOOPING) != 0;
    return DS_OK;
}

HRESULT SecondarySoundBuffer::Stop()
{
    const std::lock_guard<std::mutex> guard(mixer->Lock());
    voice.playing = false;
    return DS_OK;
}

HRESULT SecondarySoundBuffer::Lock(const DWORD offset, const DWORD bytes, void** region1, DWORD* bytes1,
    void** region2, DWORD* bytes2, DWORD)
{
    const DWORD size = Size();
    // The offset is compared first, so size - offset cannot wrap below zero. With 1000 bytes,
    // offset 900 and length 200 fail because 200 > 100: a range that runs over the end is refused,
    // not split, which is why the second region is empty. A second Lock before Unlock fails too.
    if (region1 == nullptr || bytes1 == nullptr || locked || bytes == 0 || offset > size || bytes > size - offset) {
        return DSERR_INVALIDPARAM;
    }
    try {
        // This comes before locked is set, so a failed allocation leaves the buffer unlocked.
        scratch.resize(bytes);
    } catch (const std::bad_alloc&) {
        return DSERR_OUTOFMEMORY;
    }
    {
        const std::lock_guard<std::mutex> guard(mixer->Lock());
        // The scratch begins with the present samples, so bytes the caller leaves alone are
        // written back with the values read here.
        std::memcpy(scratch.data(), voice.store->bytes.data() + offset, bytes);
    }
    locked = true;
    lockedOffset = offset;
    *region1 = scratch.data();
    *bytes1 = bytes;
    if (region2 != nullptr) {
        *region2 = nullptr;
    }
    if (bytes2 != nullptr) {
        *bytes2 = 0;
    }
    return DS_OK;
}

HRESULT SecondarySoundBuffer::Unlock(void* region1, const DWORD bytes1, void*, DWORD)
{
    // The caller must return the pointer Lock gave. A bytes1 below the locked length stores just
    // that many bytes and drops the rest; 0 ends the lock without a write. The range needs no new
    // check, as the store keeps its size.
    if (!locked || region1 != scratch.data() || bytes1 > scratch.size()) {
        return DSERR_INVALIDPARAM;
    }
    // The guard lives for one pass, so the mixer can get its turn between pieces. 150000 bytes go
    // in as 65536, 65536 and 18928.
    for (DWORD done = 0; done < bytes1;) {
        const DWORD piece = std::min(kCopyPiece, bytes1 - done);
        const std::lock_guard<std::mutex> guard(mixer->Lock());
        std::memcpy(voice.store->bytes.data() + lockedOffset + done, scratch.data() + done, piece);
        done += piece;
    }
    locked = false;
    return DS_OK;
}

HRESULT SecondarySoundBuffer::Restore()
{
    return DS_OK;
}

HRESULT SecondarySoundBuffer::SetCurrentPosition(const DWORD position)
{
    if (position >= Size()) {
        return DSERR_INVALIDPARAM;
    }
    const std::lock_guard<std::mutex> guard(mixer->Lock());
    // The upper 32 bits of a position count frames and the lower 32 are the fraction. In 16-bit
    // stereo, byte 4098 gives 4098 / 4 = frame 1024 with fraction 0, so a position inside a frame
    // falls back to its start.
    voice.position = static_cast<std::uint64_t>(position / voice.store->FrameBytes()) << 32;
    // Without this the filter would still see frames from around the old position.
    voice.window.Restart();
    return DS_OK;
}

HRESULT SecondarySoundBuffer::GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor)
{
    DWORD play = 0;
    DWORD write = 0;
    {
        const std::lock_guard<std::mutex> guard(mixer->Lock());
        mixer->CountPositionRead();
        const SampleStore& store = *voice.store;
        const auto frame = static_cast<std::uint32_t>(voice.position >> 32);
        // The write cursor is the first frame the window has not read yet. With 1000 frames of
        // 16-bit stereo, frame 950 and a filled window, (950 + 110) % 1000 = 60, so play is byte
        // 3800 and write is byte 240. With an unfilled window both cursors are equal.
        const std::uint64_t unread =
            (static_cast<std::uint64_t>(frame) + voice.window.UnreadAhead()) % store.Frames();
        play = frame * store.FrameBytes();
        write = static_cast<DWORD>(unread) * store.FrameBytes();
    }
    if (playCursor != nullptr) {
        *playCursor = play;
    }
    if (writeCursor != nullptr) {
        *writeCursor = write;
    }
    return DS_OK;
}

HRESULT SecondarySoundBuffer::SetFrequency(const DWORD frequency)
{
    // DSBFREQUENCY_ORIGINAL lies outside the range, so it is let through by name and stored as it
    // is.
    if (frequency != DSBFREQUENCY_ORIGINAL && (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX)) {
        return DSERR_INVALIDPARAM;
    }
    const std::lock_guard<std::mutex> guard(mixer->Lock());
    voice.frequency = frequency;
    return DS_OK;
}

HRESULT SecondarySoundBuffer::SetVolume(const LONG newVolume)
{
    if (newVolume < DSBVOLUME_MIN || newVolume > DSBVOLUME_MAX) {
        return DSERR_INVALIDPARAM;
    }
    volume = newVolume;
    UpdateGains();
    return DS_OK;
}

HRESULT SecondarySoundBuffer::SetPan(const LONG newPan)
{
    if (newPan < DSBPAN_LEFT || newPan > DSBPAN_RIGHT) {
        return DSERR_INVALIDPARAM;
    }
    pan = newPan;
    UpdateGains();
    return DS_OK;
}

// Rebuilds both gains from the stored volume and pan, so changing one keeps the other's effect.
// The factors are worked out before the lock to keep the hold short.
void SecondarySoundBuffer::UpdateGains()
{
    float left = 1.0f;
    float right = 1.0f;
    PanGains(pan, left, right);
    const float gain = VolumeGain(volume);
    const std::lock_guard<std::mutex> guard(mixer->Lock());
    voice.gainLeft = gain * left;
    voice.gainRight = gain * right;
}

HRESULT SecondarySoundBuffer::GetStatus(DWORD* status)
{
    if (status == nullptr) {
        return DSERR_INVALIDPARAM;
    }
    const std::lock_guard<std::mutex> guard(mixer->Lock());
    *status = 0;
    // Looping is reported only while playing: a stopped buffer reads 0 even if its last Play asked
    // for a loop.
    if (voice.playing) {
        *status = DSBSTATUS_PLAYING | (voice.looping ? DSBSTATUS_LOOPING : 0);
    }
    return DS_OK;
}
