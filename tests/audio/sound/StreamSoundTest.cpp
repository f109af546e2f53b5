#include "audio/StreamSound.h"

#include "audio/NullAudioDriver.h"
#include "tests/audio/sound/SoundTestSupport.h"

#include <gtest/gtest.h>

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

    AudioDriverPair null[1] = {{&g_nullAudioDriver, &g_nullAudioDriver}};
    AudioSystem audio{null, 1};
};

TEST_F(StreamSoundNullDeviceTest, PlaysFromPlayUntilStoppedSinceTheCursorNeverMoves)
{
    StreamSound sound(audio);
    ASSERT_EQ(sound.Load(FixturePath("short44s.mp3").c_str(), false), kAudioOk);
    EXPECT_NEAR(sound.GetDuration(), static_cast<f32>(DecodeReference("short44s.mp3").size() / 2) / 44100.0f,
        1e-4f);
    EXPECT_FALSE(sound.IsPlaying());
    sound.Play(false);
    EXPECT_TRUE(sound.IsPlaying());
    EXPECT_TRUE(WaitUntilPlaying(sound, 5));
    sound.Pause();
    sound.Resume();
    sound.Play(true);
    EXPECT_TRUE(sound.IsPlaying());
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

} // namespace
