/*
 * Fixture that opens a DirectSound device in offline mode and lets a test pull the mix out with
 * Render, as many frames at a time as it asks for. Buffers come from MakeBuffer, MakeStereo or
 * Duplicate, which record them for release in TearDown.
 */
#pragma once

// The DirectSound layer's offline mixer with buffers made and rendered by the test.

#include "compat/dsound/DSound.h"
#include "compat/dsound/DSoundTest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace dsound_test {

using Frames = std::vector<std::int16_t>;  // interleaved left, right

class OfflineMixerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DirectSoundTestOptions options;
        options.offline = true;
        // The options have to be in place before the device is created.
        SetDirectSoundTestOptions(options);
        ASSERT_EQ(DirectSoundCreate8(nullptr, &device, nullptr), DS_OK);
    }

    void TearDown() override
    {
        for (IDirectSoundBuffer* buffer : buffers) {
            buffer->Release();
        }
        device->Release();
        // The options outlive the device, so the defaults are put back for whatever test runs next
        // in the process.
        SetDirectSoundTestOptions(DirectSoundTestOptions{});
    }

    // Returns null when the device refuses the format or size, which tests use to check refusals.
    // The bytes must hold at least size bytes, as all of them are copied in.
    IDirectSoundBuffer* MakeBuffer(const void* bytes, const DWORD size, const WORD channels, const WORD bits,
        const DWORD rate)
    {
        WAVEFORMATEX format{};
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = channels;
        format.nSamplesPerSec = rate;
        format.wBitsPerSample = bits;
        format.nBlockAlign = static_cast<WORD>(channels * bits / 8);
        format.nAvgBytesPerSec = rate * format.nBlockAlign;
        DSBUFFERDESC description{};
        description.dwSize = sizeof(description);
        description.dwBufferBytes = size;
        description.lpwfxFormat = &format;
        IDirectSoundBuffer* buffer = nullptr;
        if (device->CreateSoundBuffer(&description, &buffer, nullptr) != DS_OK) {
            return nullptr;
        }
        // Recorded before the write, so the buffer is released even if filling it fails.
        buffers.push_back(buffer);
        Write(buffer, 0, bytes, size);
        return buffer;
    }

    IDirectSoundBuffer* MakeStereo(const Frames& samples, const DWORD rate = 44100)
    {
        // The size counts 16-bit samples of both channels, not frames: 5 frames are 10 samples, or
        // 20 bytes.
        return MakeBuffer(samples.data(), static_cast<DWORD>(samples.size() * 2), 2, 16, rate);
    }

    IDirectSoundBuffer* Duplicate(IDirectSoundBuffer* original)
    {
        IDirectSoundBuffer* copy = nullptr;
        // EXPECT rather than ASSERT, because a fatal assertion cannot return from a method with a
        // result.
        EXPECT_EQ(device->DuplicateSoundBuffer(original, &copy), DS_OK);
        if (copy != nullptr) {
            buffers.push_back(copy);
        }
        return copy;
    }

    // The range must lie within the buffer in one piece; a second region fails the test. A failed
    // assertion leaves just this method, and the caller goes on.
    static void Write(IDirectSoundBuffer* buffer, const DWORD offset, const void* bytes, const DWORD size)
    {
        void* region1 = nullptr;
        DWORD bytes1 = 0;
        void* region2 = nullptr;
        DWORD bytes2 = 0;
        ASSERT_EQ(buffer->Lock(offset, size, &region1, &bytes1, &region2, &bytes2, 0), DS_OK);
        ASSERT_EQ(bytes1, size);
        ASSERT_EQ(bytes2, 0u);
        std::memcpy(region1, bytes, size);
        ASSERT_EQ(buffer->Unlock(region1, bytes1, region2, bytes2), DS_OK);
    }

    static Frames Render(const std::uint32_t frames)
    {
        // Filled with a nonzero value, so samples the mixer leaves untouched do not pass for
        // silence.
        Frames out(frames * 2, 12345);
        EXPECT_TRUE(RenderDirectSoundOffline(out.data(), frames));
        return out;
    }

    static bool IsPlaying(IDirectSoundBuffer* buffer)
    {
        DWORD status = 0;
        EXPECT_EQ(buffer->GetStatus(&status), DS_OK);
        return (status & DSBSTATUS_PLAYING) != 0;
    }

    // The play position in bytes, so a stereo 16-bit voice at frame 5 reads 20.
    static DWORD Cursor(IDirectSoundBuffer* buffer)
    {
        DWORD play = 0;
        DWORD write = 0;
        EXPECT_EQ(buffer->GetCurrentPosition(&play, &write), DS_OK);
        return play;
    }

    IDirectSound8* device = nullptr;
    // Holds one reference to each entry, in order of creation. A test that releases a buffer
    // itself must take it out first.
    std::vector<IDirectSoundBuffer*> buffers;
};

// Frame i holds (i + 1) * scale on the left and its negative on the right, so no frame looks like
// silence and swapped channels show. At the default scale 327 frames fit into 16 bits.
inline Frames Ramp(const int frames, const int scale = 100)
{
    Frames samples;
    for (int i = 0; i < frames; ++i) {
        samples.push_back(static_cast<std::int16_t>((i + 1) * scale));
        samples.push_back(static_cast<std::int16_t>(-(i + 1) * scale));
    }
    return samples;
}

} // namespace dsound_test
