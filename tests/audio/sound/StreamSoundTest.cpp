#include "audio/StreamSound.h"

#include "audio/NullAudioDriver.h"
#include "compat/win32/Win32Time.h"
#include "tests/audio/sound/SoundTestSupport.h"
#include "tests/support/FakeClock.h"
#include "tests/support/HangGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using namespace sound_test;

class StreamSoundNullDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(audio.OpenDevice(0, 0x101, 44100));
        audio.OpenVoices(50);
    }
    void TearDown() override { audio.CloseAudio(); }

    FakeClock clock;
    AudioDriverPair null[1] = {{&g_nullAudioDriver, &g_nullAudioDriver}};
    AudioSystem audio{null, 1};
};

// Moves the fake clock on in steps of 50 ms until the sound ends or the seconds given have passed
// on the clock; the seconds it took. After each step it waits until the decode thread has read the
// clock, so the thread sees every step however late a loaded machine runs it.
f64 AdvanceUntilEnded(FakeClock& clock, const StreamSound& sound, const f64 seconds)
{
    f64 passed = 0.0;
    while (sound.IsPlaying() && passed < seconds) {
        clock.Advance(0.05);
        passed += 0.05;
        const i64 reads = FakeClock::Reads();
        for (const HangGuard guard; sound.IsPlaying() && FakeClock::Reads() == reads && !guard.Expired();) {
            Sleep(1);
        }
    }
    return passed;
}

TEST_F(StreamSoundNullDeviceTest, PlaysForItsDurationOnTheEngineClockThenEnds)
{
    StreamSound sound(audio);
    ASSERT_EQ(sound.Load(FixturePath("tone44s.mp3").c_str(), false), kAudioOk);
    EXPECT_NEAR(sound.GetDuration(), static_cast<f32>(DecodeReference("tone44s.mp3").size() / 2) / 44100.0f,
        1e-4f);
    ASSERT_GT(sound.GetDuration(), 1.0f) << "the sound crosses a half of the ring";
    EXPECT_FALSE(sound.IsPlaying());
    sound.Play(false);
    EXPECT_TRUE(sound.IsPlaying());
    ASSERT_TRUE(WaitUntilVoiceActive(sound)) << "the decode thread started the voice";
    const f64 heard = AdvanceUntilEnded(clock, sound, 10.0);
    EXPECT_FALSE(sound.IsPlaying());
    EXPECT_GE(heard, sound.GetDuration() - 0.05);
    EXPECT_LE(heard, sound.GetDuration() + 0.2);

    sound.Play(true);
    AdvanceUntilEnded(clock, sound, 3.0 * sound.GetDuration());
    EXPECT_TRUE(sound.IsPlaying()) << "a loop never ends";
    sound.Stop();
    EXPECT_FALSE(sound.IsPlaying());
}

TEST_F(StreamSoundNullDeviceTest, LoadsFromAStreamAndFailsWithCode11WithoutAudio)
{
    FilePipe reader;
    std::vector<u8> bytes(20000);
    ASSERT_EQ(reader.Open(FixturePath("tone32m.mp3").c_str(), false), 0);
    bytes.resize(reader.Read(bytes.data(), static_cast<u32>(bytes.size())));
    BytesStream stream(bytes);
    StreamSound sound(audio);
    ASSERT_EQ(sound.LoadFromStream(stream), kAudioOk);
    EXPECT_GT(sound.GetDuration(), 0.6f);

    BytesStream junk(std::vector<u8>(300, 0x11));
    EXPECT_EQ(sound.LoadFromStream(junk), kAudioBadFileFormat);
    sound.Play(false);
    EXPECT_FALSE(sound.IsPlaying());
    EXPECT_EQ(sound.Load(FixturePath("missing.mp3").c_str(), false), kAudioBadFileFormat);
}

// A stream on the offline mixer, whose output the test renders itself.
class StreamSoundOfflineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DirectSoundTestOptions options;
        options.offline = true;
        SetDirectSoundTestOptions(options);
        ASSERT_TRUE(audio.OpenDevice(0, 0x101, 44100));
        audio.OpenVoices(50);
    }
    void TearDown() override
    {
        audio.CloseAudio();
        SetDirectSoundTestOptions(DirectSoundTestOptions{});
    }

    // The loudest sample of the next tenth of a second.
    static int Peak()
    {
        std::vector<std::int16_t> out(4410 * 2);
        RenderDirectSoundOffline(out.data(), 4410);
        int peak = 0;
        for (const std::int16_t sample : out) {
            peak = std::max(peak, std::abs(static_cast<int>(sample)));
        }
        return peak;
    }

    AudioSystem audio{nullptr};
};

TEST_F(StreamSoundOfflineTest, PauseSilencesTheStreamAndResumeBringsItBack)
{
    StreamSound sound(audio);
    ASSERT_EQ(sound.Load(FixturePath("tone44s.mp3").c_str(), false), kAudioOk);
    sound.Play(true);
    ASSERT_TRUE(WaitUntilVoiceActive(sound));
    Peak();
    EXPECT_GT(Peak(), 1000);
    EXPECT_TRUE(sound.IsVoiceActive());

    sound.Pause();
    EXPECT_FALSE(sound.IsVoiceActive());
    EXPECT_TRUE(sound.IsPlaying());
    Peak();
    EXPECT_EQ(Peak(), 0);
    EXPECT_EQ(Peak(), 0);

    sound.Resume();
    EXPECT_TRUE(sound.IsVoiceActive());
    Peak();
    EXPECT_GT(Peak(), 1000);
    // A second resume and a pause of a stopped stream change nothing.
    sound.Resume();
    EXPECT_GT(Peak(), 1000);
    sound.Stop();
    sound.Pause();
    EXPECT_FALSE(sound.IsPlaying());
    Peak();
    EXPECT_EQ(Peak(), 0);
}

} // namespace
