/*
 * Checks the mixer with exact integer samples, mainly at 44.1 kHz, where a voice steps one source
 * frame per output frame and needs no interpolation. A test fills a buffer, usually takes a
 * duplicate as its voice, starts it and then calls Render, which both returns the mix and moves
 * the voice on. Positions are therefore counted in rendered frames, and the order of Play, Stop
 * and Render calls decides which samples are expected. Voices left playing by a test are summed
 * into its later renders.
 */
#include "tests/compat/dsound/OfflineMixer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using namespace dsound_test;

TEST_F(OfflineMixerTest, OnceVoicePlaysItsSamplesExactlyThenStopsAndIsSilent)
{
    const Frames samples = Ramp(5);
    IDirectSoundBuffer* voice = Duplicate(MakeStereo(samples));
    ASSERT_EQ(voice->Play(0, 0, 0), DS_OK);
    EXPECT_TRUE(IsPlaying(voice));

    const Frames first = Render(5);
    EXPECT_EQ(first, samples);
    // The voice must report its end right after the render that took its last frame, without
    // another render to notice it.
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
    // Ten frames through a loop of four leave the voice at frame 10 % 4 = 2, and a stereo 16-bit
    // frame takes 4 bytes, so the cursor reads 8.
    EXPECT_EQ(Cursor(voice), 2u * 4u);
}

TEST_F(OfflineMixerTest, PositionIsSetReadAndKeptAcrossStop)
{
    const Frames samples = Ramp(8);
    IDirectSoundBuffer* voice = Duplicate(MakeStereo(samples));
    EXPECT_EQ(voice->SetCurrentPosition(3 * 4), DS_OK);
    EXPECT_EQ(Cursor(voice), 12u);
    // Byte 32 is the size of the buffer, one past its last byte, and is already refused. The
    // refusal must leave the position at 12, as the next render starts from frame 3.
    EXPECT_EQ(voice->SetCurrentPosition(8 * 4), DSERR_INVALIDPARAM);

    ASSERT_EQ(voice->Play(0, 0, 0), DS_OK);
    Frames out = Render(2);
    EXPECT_EQ(out, Frames(samples.begin() + 6, samples.begin() + 10));
    ASSERT_EQ(voice->Stop(), DS_OK);
    // Started at frame 3 and rendered for two frames, the voice stops at frame 5. The silent
    // render that follows must not move it, since the next Play goes on from frame 5.
    EXPECT_EQ(Cursor(voice), 5u * 4u);
    EXPECT_EQ(Render(2), Frames(4, 0));

    ASSERT_EQ(voice->Play(0, 0, 0), DS_OK);
    out = Render(3);
    EXPECT_EQ(out, Frames(samples.begin() + 10, samples.end()));
}

TEST_F(OfflineMixerTest, FrequencyOverridesTheBufferRateAndZeroRestoresIt)
{
    const Frames samples = Ramp(8);
    IDirectSoundBuffer* voice = Duplicate(MakeStereo(samples));
    ASSERT_EQ(voice->SetFrequency(88200), DS_OK);
    ASSERT_EQ(voice->Play(0, 0, 0), DS_OK);
    // At 88200 Hz the voice steps 88200 / 44100 = 2 source frames per output frame, so two output
    // frames move it by four. Only the position is checked, because these samples are filtered.
    Render(2);
    EXPECT_EQ(Cursor(voice), 4u * 4u);
    ASSERT_EQ(voice->SetFrequency(DSBFREQUENCY_ORIGINAL), DS_OK);
    const Frames out = Render(1);
    // The voice stands on whole frame 4 at the output rate again, so it gives that frame
    // unchanged: (4 + 1) * 100 = 500.
    EXPECT_EQ(out, (Frames{500, -500}));
    EXPECT_EQ(Cursor(voice), 5u * 4u);
    EXPECT_EQ(voice->SetFrequency(50), DSERR_INVALIDPARAM);
}

TEST_F(OfflineMixerTest, EightBitMonoFeedsBothChannels)
{
    const std::uint8_t samples[] = {128, 0, 255, 129};
    IDirectSoundBuffer* voice = Duplicate(MakeBuffer(samples, 4, 1, 8, 44100));
    ASSERT_EQ(voice->Play(0, 0, 0), DS_OK);
    // Eight-bit samples are unsigned around 128 and widen as (s - 128) * 256: 0 gives -32768, 255
    // gives 127 * 256 = 32512 and 129 gives 256.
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
    // Both settings are in hundredths of a decibel, so -2000 is a factor of 0.1 and -4000 one of
    // 0.01. A positive pan lowers the left channel, a negative one the right, and volume
    // multiplies with it: in the last case the right channel is 10000 * 0.1 * 0.1 = 100.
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
        // The voice holds a single frame and has ended after its render, so the voices of earlier
        // cases add nothing to this one.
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
    // 30000 - 100 and -30000 + 50. This also ends the quiet voice, so the next sum holds just the
    // two loud ones: 60000 and -60000, clamped to the 16-bit limits rather than wrapped.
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
    // The original was made first and so is the first entry. It has to leave the list before it is
    // released here, or TearDown would release it a second time.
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
    // Added in 32 bits, this offset and size wrap round to 16, exactly the size of the buffer, so
    // a plain check of the sum would let the lock through.
    EXPECT_EQ(buffer->Lock(0xFFFFFFF0u, 0x20, &region1, &bytes1, nullptr, nullptr, 0), DSERR_INVALIDPARAM);
    const std::uint8_t bytes[16] = {};
    EXPECT_EQ(MakeBuffer(bytes, 16, 3, 16, 44100), nullptr);
    EXPECT_EQ(MakeBuffer(bytes, 16, 2, 24, 44100), nullptr);
    // The format itself is playable here; two bytes are too few for a buffer.
    EXPECT_EQ(MakeBuffer(bytes, 2, 1, 8, 44100), nullptr);
}

// Voices that step one whole frame per output frame (the output's rate, or a buffer played at it)
// in every kind of buffer, with gains, a loop, a start past the first frame and a pause. The
// digest is that of the output this mix has always had.
TEST_F(OfflineMixerTest, OutputRateVoicesKeepTheirOutputToTheBit)
{
    // The generator is seeded with a constant, and the three buffers draw from it in turn.
    // Changing the order or number of draws changes the samples and with them the digest.
    std::uint32_t seed = 12345;
    const auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % 40001u) - 20000;
    };
    Frames stereo(2 * 3000);
    for (std::int16_t& sample : stereo) {
        sample = static_cast<std::int16_t>(next());
    }
    std::vector<std::uint8_t> eightBit(700);
    for (std::uint8_t& sample : eightBit) {
        sample = static_cast<std::uint8_t>(next() & 0xFF);
    }
    Frames mono(1500);
    for (std::int16_t& sample : mono) {
        sample = static_cast<std::int16_t>(next());
    }
    IDirectSoundBuffer* once = MakeStereo(stereo);
    IDirectSoundBuffer* loop = MakeBuffer(eightBit.data(), 700, 1, 8, 44100);
    IDirectSoundBuffer* overridden = MakeStereo(stereo, 22050);
    IDirectSoundBuffer* paused = MakeBuffer(mono.data(), 3000, 1, 16, 44100);
    ASSERT_EQ(once->SetVolume(-350), DS_OK);
    ASSERT_EQ(once->SetPan(1200), DS_OK);
    ASSERT_EQ(loop->SetVolume(-1000), DS_OK);
    ASSERT_EQ(loop->SetPan(-2500), DS_OK);
    ASSERT_EQ(overridden->SetFrequency(44100), DS_OK);
    ASSERT_EQ(overridden->SetCurrentPosition(100 * 4), DS_OK);
    for (IDirectSoundBuffer* voice : {once, overridden, paused}) {
        ASSERT_EQ(voice->Play(0, 0, 0), DS_OK);
    }
    ASSERT_EQ(loop->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // The three renders make 4000 frames: the pause falls on frames 1000 to 1499, and the other
    // voices run on through it. The single-shot voices all end within the last render, while the
    // loop sounds to the end.
    Frames out = Render(1000);
    ASSERT_EQ(paused->Stop(), DS_OK);
    const Frames pause = Render(500);
    ASSERT_EQ(paused->Play(0, 0, 0), DS_OK);
    const Frames rest = Render(2500);
    out.insert(out.end(), pause.begin(), pause.end());
    out.insert(out.end(), rest.begin(), rest.end());
    std::uint64_t digest = 14695981039346656037u;
    for (const std::int16_t sample : out) {
        // An FNV-1a step over whole samples. The cast to unsigned keeps a negative sample from
        // being sign-extended into the upper bits of the digest.
        digest = (digest ^ static_cast<std::uint16_t>(sample)) * 1099511628211u;
    }
    EXPECT_EQ(digest, 6169058882868060054u);
}

} // namespace
