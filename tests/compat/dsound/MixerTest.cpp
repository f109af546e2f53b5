#include "compat/dsound/DSound.h"
#include "compat/dsound/DSoundTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using Frames = std::vector<std::int16_t>;  // interleaved left, right

class OfflineMixerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DirectSoundTestOptions options;
        options.offline = true;
        SetDirectSoundTestOptions(options);
        ASSERT_EQ(DirectSoundCreate8(nullptr, &device, nullptr), DS_OK);
    }

    void TearDown() override
    {
        for (IDirectSoundBuffer* buffer : buffers) {
            buffer->Release();
        }
        device->Release();
        SetDirectSoundTestOptions(DirectSoundTestOptions{});
    }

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
        buffers.push_back(buffer);
        Write(buffer, 0, bytes, size);
        return buffer;
    }

    IDirectSoundBuffer* MakeStereo(const Frames& samples, const DWORD rate = 44100)
    {
        return MakeBuffer(samples.data(), static_cast<DWORD>(samples.size() * 2), 2, 16, rate);
    }

    IDirectSoundBuffer* Duplicate(IDirectSoundBuffer* original)
    {
        IDirectSoundBuffer* copy = nullptr;
        EXPECT_EQ(device->DuplicateSoundBuffer(original, &copy), DS_OK);
        if (copy != nullptr) {
            buffers.push_back(copy);
        }
        return copy;
    }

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

    static DWORD Cursor(IDirectSoundBuffer* buffer)
    {
        DWORD play = 0;
        DWORD write = 0;
        EXPECT_EQ(buffer->GetCurrentPosition(&play, &write), DS_OK);
        return play;
    }

    IDirectSound8* device = nullptr;
    std::vector<IDirectSoundBuffer*> buffers;
};

Frames Ramp(const int frames, const int scale = 100)
{
    Frames samples;
    for (int i = 0; i < frames; ++i) {
        samples.push_back(static_cast<std::int16_t>((i + 1) * scale));
        samples.push_back(static_cast<std::int16_t>(-(i + 1) * scale));
    }
    return samples;
}

TEST_F(OfflineMixerTest, OnceVoicePlaysItsSamplesExactlyThenStopsAndIsSilent)
{
    const Frames samples = Ramp(5);
    IDirectSoundBuffer* voice = Duplicate(MakeStereo(samples));
    ASSERT_EQ(voice->Play(0, 0, 0), DS_OK);
    EXPECT_TRUE(IsPlaying(voice));

    const Frames first = Render(5);
    EXPECT_EQ(first, samples);
    EXPECT_FALSE(IsPlaying(voice));
    EXPECT_EQ(Render(3), Frames(6, 0));
}

TEST_F(OfflineMixerTest, LoopingVoiceWrapsWithoutGap)
{
    const Frames samples = Ramp(4);
    IDirectSoundBuffer* voice = Duplicate(MakeStereo(samples));
    ASSERT_EQ(voice->Play(0, 0, DSBPLAY_LOOPING), DS_OK);

    const Frames out = Render(10);
    for (int frame = 0; frame < 10; ++frame) {
        EXPECT_EQ(out[frame * 2], samples[(frame % 4) * 2]) << frame;
        EXPECT_EQ(out[frame * 2 + 1], samples[(frame % 4) * 2 + 1]) << frame;
    }
    EXPECT_TRUE(IsPlaying(voice));
    EXPECT_EQ(Cursor(voice), 2u * 4u);
}

TEST_F(OfflineMixerTest, PositionIsSetReadAndKeptAcrossStop)
{
    const Frames samples = Ramp(8);
    IDirectSoundBuffer* voice = Duplicate(MakeStereo(samples));
    EXPECT_EQ(voice->SetCurrentPosition(3 * 4), DS_OK);
    EXPECT_EQ(Cursor(voice), 12u);
    EXPECT_EQ(voice->SetCurrentPosition(8 * 4), DSERR_INVALIDPARAM);

    ASSERT_EQ(voice->Play(0, 0, 0), DS_OK);
    Frames out = Render(2);
    EXPECT_EQ(out, Frames(samples.begin() + 6, samples.begin() + 10));
    ASSERT_EQ(voice->Stop(), DS_OK);
    EXPECT_EQ(Cursor(voice), 5u * 4u);
    EXPECT_EQ(Render(2), Frames(4, 0));

    ASSERT_EQ(voice->Play(0, 0, 0), DS_OK);
    out = Render(3);
    EXPECT_EQ(out, Frames(samples.begin() + 10, samples.end()));
}

TEST_F(OfflineMixerTest, HalfRateSourceIsInterpolatedLinearly)
{
    const Frames samples = {0, 1000, 1000, -1000, 2000, 3000};
    IDirectSoundBuffer* voice = Duplicate(MakeStereo(samples, 22050));
    ASSERT_EQ(voice->Play(0, 0, 0), DS_OK);

    const Frames out = Render(7);
    const Frames expected = {0, 1000, 500, 0, 1000, -1000, 1500, 1000, 2000, 3000, 2000, 3000, 0, 0};
    EXPECT_EQ(out, expected);
}

TEST_F(OfflineMixerTest, FrequencyOverridesTheBufferRateAndZeroRestoresIt)
{
    const Frames samples = Ramp(8);
    IDirectSoundBuffer* voice = Duplicate(MakeStereo(samples));
    ASSERT_EQ(voice->SetFrequency(88200), DS_OK);
    ASSERT_EQ(voice->Play(0, 0, 0), DS_OK);
    Frames out = Render(2);
    EXPECT_EQ(out, (Frames{100, -100, 300, -300}));
    ASSERT_EQ(voice->SetFrequency(DSBFREQUENCY_ORIGINAL), DS_OK);
    out = Render(1);
    EXPECT_EQ(out, (Frames{500, -500}));
    EXPECT_EQ(voice->SetFrequency(50), DSERR_INVALIDPARAM);
}

TEST_F(OfflineMixerTest, EightBitMonoFeedsBothChannels)
{
    const std::uint8_t samples[] = {128, 0, 255, 129};
    IDirectSoundBuffer* voice = Duplicate(MakeBuffer(samples, 4, 1, 8, 44100));
    ASSERT_EQ(voice->Play(0, 0, 0), DS_OK);
    EXPECT_EQ(Render(4), (Frames{0, 0, -32768, -32768, 32512, 32512, 256, 256}));
}

TEST_F(OfflineMixerTest, VolumeAndPanScaleTheChannelsInDecibels)
{
    struct Case {
        LONG volume;
        LONG pan;
        std::int16_t left;
        std::int16_t right;
    };
    const Case cases[] = {
        {0, 0, 10000, 10000},
        {-2000, 0, 1000, 1000},
        {-10000, 0, 0, 0},
        {0, 2000, 1000, 10000},
        {0, -4000, 10000, 100},
        {-2000, -2000, 1000, 100},
    };
    const Frames samples = {10000, 10000};
    IDirectSoundBuffer* original = MakeStereo(samples);
    for (const Case& c : cases) {
        IDirectSoundBuffer* voice = Duplicate(original);
        ASSERT_EQ(voice->SetVolume(c.volume), DS_OK);
        ASSERT_EQ(voice->SetPan(c.pan), DS_OK);
        ASSERT_EQ(voice->Play(0, 0, 0), DS_OK);
        const Frames out = Render(1);
        EXPECT_EQ(out[0], c.left) << c.volume << " " << c.pan;
        EXPECT_EQ(out[1], c.right) << c.volume << " " << c.pan;
    }
    EXPECT_EQ(original->SetVolume(1), DSERR_INVALIDPARAM);
    EXPECT_EQ(original->SetPan(10001), DSERR_INVALIDPARAM);
}

TEST_F(OfflineMixerTest, VoicesSumAndTheSumIsClamped)
{
    const Frames loud = {30000, -30000};
    IDirectSoundBuffer* a = Duplicate(MakeStereo(loud));
    IDirectSoundBuffer* b = Duplicate(MakeStereo(loud));
    const Frames quiet = {-100, 50};
    IDirectSoundBuffer* c = Duplicate(MakeStereo(quiet));
    ASSERT_EQ(c->Play(0, 0, 0), DS_OK);
    ASSERT_EQ(a->Play(0, 0, 0), DS_OK);
    EXPECT_EQ(Render(1), (Frames{29900, -29950}));
    ASSERT_EQ(a->SetCurrentPosition(0), DS_OK);
    ASSERT_EQ(a->Play(0, 0, 0), DS_OK);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    EXPECT_EQ(Render(1), (Frames{32767, -32768}));
}

TEST_F(OfflineMixerTest, DuplicatesShareWritesAndOutliveTheOriginal)
{
    IDirectSoundBuffer* original = MakeStereo(Ramp(4));
    IDirectSoundBuffer* voice = Duplicate(original);
    const Frames changed = {7, 8};
    Write(original, 4, changed.data(), 4);
    buffers.erase(buffers.begin());
    original->Release();

    ASSERT_EQ(voice->Play(0, 0, 0), DS_OK);
    EXPECT_EQ(Render(4), (Frames{100, -100, 7, 8, 300, -300, 400, -400}));
}

TEST_F(OfflineMixerTest, LockOutsideTheBufferAndUnplayableFormatsAreRefused)
{
    IDirectSoundBuffer* buffer = MakeStereo(Ramp(4));
    void* region1 = nullptr;
    DWORD bytes1 = 0;
    EXPECT_EQ(buffer->Lock(12, 8, &region1, &bytes1, nullptr, nullptr, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(buffer->Lock(0xFFFFFFF0u, 0x20, &region1, &bytes1, nullptr, nullptr, 0), DSERR_INVALIDPARAM);
    const std::uint8_t bytes[16] = {};
    EXPECT_EQ(MakeBuffer(bytes, 16, 3, 16, 44100), nullptr);
    EXPECT_EQ(MakeBuffer(bytes, 16, 2, 24, 44100), nullptr);
    EXPECT_EQ(MakeBuffer(bytes, 2, 1, 8, 44100), nullptr);
}

} // namespace
