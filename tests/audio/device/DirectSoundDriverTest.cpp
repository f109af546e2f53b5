/*
 * Runs the DirectSound driver with its output rendered into memory, and checks its volume and pan
 * tables, format fallback, wave writes, voice control and the mixed samples. The test options must
 * be set before a driver opens, since they decide whether DirectSound is available and which rates
 * it takes. A playback test then opens the driver, creates and writes a wave, primes a voice, sets
 * volume and panning, starts it and renders. The options live outside the driver, so the teardown
 * resets them for the next test.
 */
#include "audio/AudioSystem.h"
#include "audio/DirectSoundDriver.h"
#include "compat/dsound/DSoundTest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using Frames = std::vector<std::int16_t>;

class DirectSoundDriverTest : public ::testing::Test {
protected:
    // The second option makes DirectSound unavailable; the third caps the primary rate, with 0 for
    // no cap.
    void SetUp() override { UseOptions(DirectSoundTestOptions{true, false, 0}); }

    void TearDown() override
    {
        // Waves go before the driver that made them, and the options are reset last. A wave that a
        // test has already destroyed is passed again here.
        for (AudioWave& wave : waves) {
            driver.DestroyAudioData(&wave);
        }
        driver.CloseAudio();
        SetDirectSoundTestOptions(DirectSoundTestOptions{});
    }

    static void UseOptions(const DirectSoundTestOptions& options) { SetDirectSoundTestOptions(options); }

    void Open()
    {
        AudioInfo info{0, 0x101, 44100};
        ASSERT_EQ(driver.OpenAudio(&info), kAudioOk);
    }

    // A wave holding the bytes, created and written through the driver.
    AudioWave& MakeWave(std::vector<u8>& bytes, const u16 format, const u16 rate = 44100)
    {
        AudioWave& wave = waves.emplace_back();
        wave.format = format;
        wave.rate = rate;
        wave.length = static_cast<u32>(bytes.size());
        wave.loopEnd = wave.length;
        EXPECT_EQ(driver.CreateAudioData(&wave), kAudioOk);
        wave.data = bytes.data();
        EXPECT_EQ(driver.WriteAudioData(&wave, 0, wave.length), kAudioOk);
        // The bytes still belong to the caller's vector, so the wave keeps no pointer to them.
        wave.data = nullptr;
        return wave;
    }

    // Volume 64 and panning 128 both stand for 0 in the tables, so a 16-bit wave renders with its
    // sample values unchanged.
    void StartAtFullVolume(const u32 voice, AudioWave& wave)
    {
        ASSERT_EQ(driver.PrimeVoice(voice, &wave), kAudioOk);
        ASSERT_EQ(driver.SetVoiceVolume(voice, 64), kAudioOk);
        ASSERT_EQ(driver.SetVoicePanning(voice, 128), kAudioOk);
        ASSERT_EQ(driver.StartVoice(voice), kAudioOk);
    }

    static Frames Render(const u32 frames)
    {
        // Each frame is a left and a right sample.
        Frames out(frames * 2);
        EXPECT_TRUE(RenderDirectSoundOffline(out.data(), frames));
        return out;
    }

    bool Stopped(const u32 voice)
    {
        bool stopped = false;
        EXPECT_EQ(driver.GetVoiceStatus(voice, &stopped), kAudioOk);
        return stopped;
    }

    std::vector<u8> StereoBytes(const Frames& samples)
    {
        std::vector<u8> bytes(samples.size() * 2);
        std::memcpy(bytes.data(), samples.data(), bytes.size());
        return bytes;
    }

    DirectSoundDriver driver;
    // MakeWave returns references into this vector. Growing past the reserved room would move the
    // waves and leave those references dangling.
    std::vector<AudioWave> waves = [] {
        std::vector<AudioWave> reserved;
        reserved.reserve(8);
        return reserved;
    }();
};

TEST_F(DirectSoundDriverTest, VolumeTableInHundredthsOfADecibel)
{
    Open();
    // A straight line with 0 set apart as silence: volume 1 gives -63 * 3000 / 64 = -2953.125 and
    // volume 63 gives -46.875, both cut towards zero.
    const std::pair<u32, i32> cases[] = {{0, -10000}, {1, -2953}, {32, -1500}, {63, -46}, {64, 0}};
    for (const auto& [volume, decibels] : cases) {
        EXPECT_EQ(driver.VolumeTableEntry(volume), decibels) << volume;
    }
}

TEST_F(DirectSoundDriverTest, PanTableRisesFromLeftOnlyToRightOnly)
{
    Open();
    // The hundredth step from the centre, 28 or 228, stands at 2000; one step further jumps to
    // 10000. The first step is only 8, where a straight line would give 20.
    const std::pair<u32, i32> cases[] = {{0, -10000}, {27, -10000}, {28, -2000}, {127, -8}, {128, 0},
        {129, 8}, {227, 2000}, {228, 2000}, {229, 10000}, {254, 10000}};
    for (const auto& [pan, decibels] : cases) {
        EXPECT_EQ(driver.PanTableEntry(pan), decibels) << pan;
    }
    // Looks for a dip between the entries pinned above; equal neighbours such as 227 and 228 are
    // allowed.
    for (u32 pan = 1; pan < 255; ++pan) {
        EXPECT_LE(driver.PanTableEntry(pan - 1), driver.PanTableEntry(pan)) << pan;
    }
}

TEST_F(DirectSoundDriverTest, PrimaryFormatFallsBackByHalvingTheRate)
{
    struct Case {
        u32 maxRate;
        AudioError result;
        u16 rate;
    };
    // One halving fits a cap of 22050, two fit 11025. A third, to about 5512, would fit under
    // 8000, but the driver gives up before it.
    const Case cases[] = {{0, kAudioOk, 44100}, {22050, kAudioOk, 22050}, {11025, kAudioOk, 11025},
        {8000, kAudioNoDevice, 44100}};
    for (const Case& c : cases) {
        UseOptions(DirectSoundTestOptions{true, false, c.maxRate});
        DirectSoundDriver fresh;
        // The open overwrites this 8000 with the rate it obtained.
        AudioInfo info{0, 0x101, 8000};
        EXPECT_EQ(fresh.OpenAudio(&info), c.result) << c.maxRate;
        if (c.result == kAudioOk) {
            EXPECT_EQ(info.rate, c.rate) << c.maxRate;
            EXPECT_EQ(info.format, 0x101) << c.maxRate;
        }
        AudioWave wave;
        wave.format = 0x101;
        wave.rate = 44100;
        wave.length = 64;
        // A driver whose open failed makes no buffers. The destroy and close below run in that
        // case too.
        EXPECT_EQ(fresh.CreateAudioData(&wave), c.result == kAudioOk ? kAudioOk : kAudioInvalidCall);
        fresh.DestroyAudioData(&wave);
        fresh.CloseAudio();
    }
}

TEST_F(DirectSoundDriverTest, UnavailableDirectSoundOpensTheNullDriver)
{
    UseOptions(DirectSoundTestOptions{true, true, 0});
    AudioSystem audio(nullptr);
    EXPECT_TRUE(audio.OpenDevice(0, 0x101, 44100));
    EXPECT_EQ(audio.GetOpenDevice(), 1u);
    audio.CloseAudio();
}

TEST_F(DirectSoundDriverTest, LoopFlagOfTheWavePlaysLoopingElseOnce)
{
    Open();
    std::vector<u8> bytes = StereoBytes({100, -100, 200, -200});
    AudioWave& once = MakeWave(bytes, 0x101);
    // 0x111 is 0x101 with the loop bit 0x10 added.
    AudioWave& looping = MakeWave(bytes, 0x111);
    StartAtFullVolume(0, once);
    StartAtFullVolume(1, looping);
    // The first two frames are sums of both voices, 100 + 100 and 200 + 200. Then only the looping
    // voice is left and wraps after two frames, so the fifth frame is 100 again.
    EXPECT_EQ(Render(5), (Frames{200, -200, 400, -400, 100, -100, 200, -200, 100, -100}));
    EXPECT_TRUE(Stopped(0));
    EXPECT_FALSE(Stopped(1));
}

TEST_F(DirectSoundDriverTest, EightBitDataHaveTheirTopBitFlipped)
{
    Open();
    std::vector<u8> bytes = {0x00, 0x7F, 0x80, 0xFF};
    AudioWave& wave = MakeWave(bytes, 0x000);
    StartAtFullVolume(0, wave);
    // Flipping 0x7F gives 0xFF, which plays as 127 * 256 = 32512; 0x80 becomes 0x00 and plays as
    // -32768. The mono sample goes to both sides.
    EXPECT_EQ(Render(4), (Frames{0, 0, 32512, 32512, -32768, -32768, -256, -256}));
}

TEST_F(DirectSoundDriverTest, PositionAnywhereInsideALongBufferIsAccepted)
{
    Open();
    const u32 frames = 300000;
    std::vector<u8> bytes(frames * 4);
    const u32 resumeAt = 290000;
    // The rest of the buffer is zero, so the marker is heard first only if playing starts at
    // exactly this frame.
    const i16 marker[2] = {1234, -4321};
    std::memcpy(bytes.data() + resumeAt * 4, marker, 4);
    AudioWave& wave = MakeWave(bytes, 0x101);
    ASSERT_EQ(driver.PrimeVoice(0, &wave), kAudioOk);
    driver.SetVoiceVolume(0, 64);
    driver.SetVoicePanning(0, 128);
    EXPECT_EQ(driver.SetVoicePosition(0, resumeAt * 4), kAudioOk);
    // The length itself is one past the last byte. The refusal leaves the earlier position in
    // place, as the next read shows.
    EXPECT_EQ(driver.SetVoicePosition(0, frames * 4), kAudioInvalidParameter);
    u32 position = 0;
    EXPECT_EQ(driver.GetVoicePosition(0, &position), kAudioOk);
    EXPECT_EQ(position, resumeAt * 4);
    ASSERT_EQ(driver.StartVoice(0), kAudioOk);
    EXPECT_EQ(Render(1), (Frames{1234, -4321}));
}

TEST_F(DirectSoundDriverTest, WriteRangeCheckCannotWrap)
{
    Open();
    std::vector<u8> bytes(64);
    AudioWave& wave = MakeWave(bytes, 0x101);
    wave.data = bytes.data();
    // In 32 bits 0xFFFFFFF0 + 0x20 wraps to 0x10, which a plain sum check would accept for 64
    // bytes. Below, 60 + 8 passes the end by 4, while 60 + 4 ends exactly on it.
    EXPECT_EQ(driver.WriteAudioData(&wave, 0xFFFFFFF0u, 0x20), kAudioInvalidParameter);
    EXPECT_EQ(driver.WriteAudioData(&wave, 60, 8), kAudioInvalidParameter);
    EXPECT_EQ(driver.WriteAudioData(&wave, 60, 4), kAudioOk);
    wave.data = nullptr;
}

TEST_F(DirectSoundDriverTest, DestroyedBufferLeavesThePlayingVoiceOnItsOwnCopy)
{
    Open();
    std::vector<u8> bytes = StereoBytes({500, -500, 600, -600});
    AudioWave& wave = MakeWave(bytes, 0x101);
    StartAtFullVolume(0, wave);
    ASSERT_EQ(driver.DestroyAudioData(&wave), kAudioOk);
    // Overwrites the caller's bytes as well, so the rendered frames can come neither from them nor
    // depend on the destroyed wave.
    bytes.assign(bytes.size(), 0xEE);
    EXPECT_EQ(Render(3), (Frames{500, -500, 600, -600, 0, 0}));
}

TEST_F(DirectSoundDriverTest, VoiceArgumentChecks)
{
    Open();
    u32 value = 0;
    // Driver voices run from 0 to 49, unlike the layer's handles.
    EXPECT_EQ(driver.StartVoice(50), kAudioBadHandle);
    EXPECT_EQ(driver.PrimeVoice(0, nullptr), kAudioBadHandle);
    EXPECT_EQ(driver.SetVoiceFrequency(0, 511), kAudioInvalidParameter);
    EXPECT_EQ(driver.SetVoiceFrequency(0, 524289), kAudioInvalidParameter);
    // One past full volume, 64; the panning below is one past the last entry, 254.
    EXPECT_EQ(driver.SetVoiceVolume(0, 65), kAudioInvalidParameter);
    EXPECT_EQ(driver.SetVoicePanning(0, 255), kAudioInvalidParameter);
    EXPECT_EQ(driver.GetVoicePosition(0, nullptr), kAudioInvalidParameter);
    // Voice 3 has no wave primed, yet keeps its frequency for the read that follows.
    EXPECT_EQ(driver.SetVoiceFrequency(3, 22050), kAudioOk);
    EXPECT_EQ(driver.GetVoiceFrequency(3, &value), kAudioOk);
    EXPECT_EQ(value, 22050u);
    EXPECT_EQ(driver.OpenVoices(51), kAudioInvalidParameter);
    // A voice never started reports stopped, not an error.
    EXPECT_TRUE(Stopped(7));
}

} // namespace
