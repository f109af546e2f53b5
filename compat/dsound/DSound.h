/*
 * Declares the sound interface as a chain of abstract objects: DirectSoundCreate8 hands out a
 * device, and the device hands out buffers, new or duplicated from an existing one. A caller
 * writes samples between Lock and Unlock, then drives the buffer with Play, Stop and the setters.
 * Failure shows in the sign of an HRESULT, while results come back through pointer parameters.
 */
#pragma once

// The DirectSound 8 names the DirectSound driver calls, with values of our own, over a software
// mixer on SDL2 audio. Volumes and pans are in hundredths of a decibel.

#include "compat/win32/Win32Types.h"

using HRESULT = LONG;
using ULONG = std::uint32_t;

struct GUID;
using LPCGUID = const GUID*;

// Errors must stay negative, because SUCCEEDED and FAILED look only at the sign: DSERR_BADFORMAT
// is -5, so FAILED gives true.
inline constexpr HRESULT DS_OK = 0;
inline constexpr HRESULT DSERR_INVALIDPARAM = -2;
inline constexpr HRESULT DSERR_OUTOFMEMORY = -3;
inline constexpr HRESULT DSERR_NODRIVER = -4;
inline constexpr HRESULT DSERR_BADFORMAT = -5;
inline constexpr HRESULT DSERR_INVALIDCALL = -6;

constexpr bool SUCCEEDED(const HRESULT result) { return result >= 0; }
constexpr bool FAILED(const HRESULT result) { return result < 0; }

inline constexpr DWORD DSSCL_PRIORITY = 2;

inline constexpr DWORD DSCAPS_PRIMARYMONO = 0x1;
inline constexpr DWORD DSCAPS_PRIMARYSTEREO = 0x2;
inline constexpr DWORD DSCAPS_PRIMARY8BIT = 0x4;
inline constexpr DWORD DSCAPS_PRIMARY16BIT = 0x8;

inline constexpr DWORD DSBCAPS_PRIMARYBUFFER = 0x1;
inline constexpr DWORD DSBCAPS_LOCSOFTWARE = 0x8;
inline constexpr DWORD DSBCAPS_CTRLFREQUENCY = 0x20;
inline constexpr DWORD DSBCAPS_CTRLPAN = 0x40;
inline constexpr DWORD DSBCAPS_CTRLVOLUME = 0x80;
inline constexpr DWORD DSBCAPS_STICKYFOCUS = 0x4000;
inline constexpr DWORD DSBCAPS_GLOBALFOCUS = 0x8000;
inline constexpr DWORD DSBCAPS_GETCURRENTPOSITION2 = 0x10000;

inline constexpr DWORD DSBPLAY_LOOPING = 0x1;

// Looping has a different bit here than in DSBPLAY_LOOPING: a buffer playing in a loop reads 0x1 |
// 0x4 = 0x5, and testing that status with the play flag would tell only that it plays.
inline constexpr DWORD DSBSTATUS_PLAYING = 0x1;
inline constexpr DWORD DSBSTATUS_LOOPING = 0x4;

inline constexpr LONG DSBVOLUME_MIN = -10000;
inline constexpr LONG DSBVOLUME_MAX = 0;
inline constexpr LONG DSBPAN_LEFT = -10000;
inline constexpr LONG DSBPAN_RIGHT = 10000;
// Zero lies below DSBFREQUENCY_MIN, so it cannot be mistaken for a real rate; a range check has to
// let it through first.
inline constexpr DWORD DSBFREQUENCY_ORIGINAL = 0;
inline constexpr DWORD DSBFREQUENCY_MIN = 100;
inline constexpr DWORD DSBFREQUENCY_MAX = 200000;

inline constexpr WORD WAVE_FORMAT_PCM = 1;

// For PCM the sizes depend on each other: nBlockAlign is nChannels * wBitsPerSample / 8 and
// nAvgBytesPerSec is nSamplesPerSec * nBlockAlign, so 16-bit stereo at 44100 Hz has 4 and 176400.
struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};

struct DSBUFFERDESC {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwBufferBytes;
    DWORD dwReserved;
    WAVEFORMATEX* lpwfxFormat;
};

// Only the fields the driver reads; dwSize must be sizeof(DSCAPS).
struct DSCAPS {
    DWORD dwSize;
    DWORD dwFlags;
};

class IDirectSoundBuffer {
public:
    virtual ULONG Release() = 0;
    virtual HRESULT SetFormat(const WAVEFORMATEX* format) = 0;
    virtual HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) = 0;
    virtual HRESULT Stop() = 0;
    // The range must lie inside the buffer; the second region is always empty.
    virtual HRESULT Lock(DWORD offset, DWORD bytes, void** region1, DWORD* bytes1, void** region2, DWORD* bytes2,
        DWORD flags) = 0;
    virtual HRESULT Unlock(void* region1, DWORD bytes1, void* region2, DWORD bytes2) = 0;
    virtual HRESULT Restore() = 0;
    virtual HRESULT SetCurrentPosition(DWORD position) = 0;
    virtual HRESULT GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) = 0;
    virtual HRESULT SetFrequency(DWORD frequency) = 0;
    virtual HRESULT SetVolume(LONG volume) = 0;
    virtual HRESULT SetPan(LONG pan) = 0;
    virtual HRESULT GetStatus(DWORD* status) = 0;

protected:
    // Protected, so deleting through an interface pointer does not compile; a holder gives the
    // buffer up with Release.
    virtual ~IDirectSoundBuffer() = default;
};

class IDirectSound8 {
public:
    virtual ULONG Release() = 0;
    virtual HRESULT Initialize(LPCGUID device) = 0;
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD level) = 0;
    virtual HRESULT GetCaps(DSCAPS* caps) = 0;
    virtual HRESULT CreateSoundBuffer(const DSBUFFERDESC* description, IDirectSoundBuffer** buffer, void* outer) = 0;
    virtual HRESULT DuplicateSoundBuffer(IDirectSoundBuffer* original, IDirectSoundBuffer** duplicate) = 0;

protected:
    virtual ~IDirectSound8() = default;
};

// Opens the default output device (44100 Hz, 16-bit stereo), paused until the primary buffer plays.
HRESULT DirectSoundCreate8(LPCGUID device, IDirectSound8** directSound, void* outer);
