#include "audio/StreamSound.h"

#include "audio/NullAudioDriver.h"
#include "compat/win32/Win32Time.h"
#include "tests/audio/sound/SoundTestSupport.h"
#include "tests/audio/sound/SteppedDriver.h"
#include "tests/support/AwaitedStarts.h"
#include "tests/support/FakeClock.h"
#include "tests/support/HangGuard.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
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
f64 AdvanceWhile(FakeClock& clock, const StreamSound& sound, const std::function<bool()>& goOn)
{
    f64 passed = 0.0;
    for (const HangGuard hang; sound.IsPlaying() && goOn() && !hang.Expired();) {
        clock.Advance(0.05);
        passed += 0.05;
        const i64 reads = FakeClock::Reads();
        for (const HangGuard guard; sound.IsPlaying() && FakeClock::Reads() == reads && !guard.Expired();) {
            Sleep(1);
        }
    }
    return passed;
}

f64 AdvanceUntilEnded(FakeClock& clock, const StreamSound& sound, const f64 seconds)
{
    f64 passed = 0.0;
    return AdvanceWhile(clock, sound, [&passed, seconds] {
        passed += 0.05;
        return passed <= seconds + 0.025;
    });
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

// A play leaves its start awaited, named as a stream of its file, until the decode thread has started
// the voice, however long the reads before it take.
TEST_F(StreamSoundNullDeviceTest, ItsStartIsAwaitedUntilItsVoicePlays)
{
    ReadHold hold("tone44s.mp3");
    StreamSound sound(audio);
    const std::string path = FixturePath("tone44s.mp3");
    ASSERT_EQ(sound.Load(path.c_str(), false), kAudioOk);
    ExpectStartAwaitedWhileReadsAreHeld(hold, [&sound] {
        sound.Play(false);
        EXPECT_FALSE(sound.IsVoiceActive()) << "no voice while its reads are held";
    }, "the stream", "stream " + path);
    EXPECT_TRUE(sound.IsVoiceActive());
    sound.Stop();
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

// A looped sound reads what lies before its first frame once, when it loads: every pass from its
// start begins at that frame. Behind 900 KiB of random bytes, and behind an encoder's tag with a
// cover (3 s of sound).
TEST_F(StreamSoundNullDeviceTest, ALoopReadsWhatLiesBeforeItsFirstFrameOnce)
{
    struct Case {
        const char* name;
        const char* alone;
    };
    for (const Case& c : {Case{"genjunk900k44s.mp3", "gen44s.mp3"}, Case{"gencover3s44s.mp3", "gen3s44s.mp3"}}) {
        const std::vector<u8> bytes = FixtureBytes(c.name);
        const u64 streamBytes = FixtureBytes(c.alone).size();
        ASSERT_GT(bytes.size(), streamBytes) << c.name;
        const u32 headBytes = static_cast<u32>(bytes.size() - streamBytes);
        BytesStream stream(bytes, headBytes);
        StreamSound sound(audio);
        ASSERT_EQ(sound.LoadFromStream(stream), kAudioOk) << c.name;
        sound.Play(true);
        // Three passes, on the engine clock, which moves on once the decode thread has read it.
        AdvanceWhile(clock, sound, [&stream, streamBytes] { return stream.bodyBytesRead < 3 * streamBytes; });
        sound.Stop();
        EXPECT_GE(stream.bodyBytesRead.load(), 3 * streamBytes) << c.name;
        EXPECT_LT(stream.headBytesRead.load(), 2ull * headBytes) << c.name;
    }
}

// A looped sound whose pass from its start gives no sample (a "data" chunk holding a frame cut
// short) is not started again and again: it ends, and says so once for each load.
TEST_F(StreamSoundNullDeviceTest, ALoopWhosePassGivesNoSampleEndsAndSaysSoOncePerLoad)
{
    const std::string path = WriteCutFrameRiff(TestScratchFolder());
    StreamSound sound(audio);
    for (int load = 0; load < 2; ++load) {
        ASSERT_EQ(sound.Load(path.c_str(), false), kAudioOk);
        testing::internal::CaptureStderr();
        for (int play = 0; play < 2; ++play) {
            sound.Play(true);
            for (const HangGuard guard; sound.IsPlaying() && !guard.Expired();) {
                Sleep(1);
            }
            EXPECT_FALSE(sound.IsPlaying()) << play;
        }
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << "load " << load << ": " << said;
        EXPECT_NE(said.find("\"" + path + "\""), std::string::npos) << said;
    }
}

// A stream on a device that the test steps, waiting after each step until the decode thread has
// seen it: what the voice passes over is what is heard, however late the thread runs.
class StreamSoundSteppedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(audio.OpenDevice(0, 0x101, 44100));
        audio.OpenVoices(50);
    }
    void TearDown() override { audio.CloseAudio(); }

    // Waits until the decode thread has read the voice's position twice after the count given, or
    // has ended.
    void WaitForThread(const Sound& sound, const i64 reads) const
    {
        for (const HangGuard guard; sound.IsPlaying() && device.PositionReads() < reads + 2 && !guard.Expired();) {
            Sleep(1);
        }
    }

    // Plays the sound in steps until bytes were heard or it ended; the samples heard.
    Samples Hear(const StreamSound& sound, const u64 bytes, const u32 step)
    {
        EXPECT_TRUE(WaitUntilVoiceActive(sound));
        WaitForThread(sound, device.PositionReads());
        std::vector<u8> heard;
        for (const HangGuard guard; heard.size() < bytes && sound.IsPlaying() && !guard.Expired();) {
            WaitForThread(sound, device.Step(step));
            const std::vector<u8> more = device.TakeHeard();
            heard.insert(heard.end(), more.begin(), more.end());
        }
        Samples samples(heard.size() / 2);
        std::memcpy(samples.data(), heard.data(), samples.size() * 2);
        return samples;
    }

    SteppedDriver device;
    AudioDriverPair pair[1] = {{&device, &device}};
    AudioSystem audio{pair, 1};
};

// Every frame is heard, once or on every pass of a loop, and nothing after the last: of a stream
// whose length estimate from its first frames is short, of one whose estimate is long, and of one
// whose length fills three halves of the ring exactly.
TEST_F(StreamSoundSteppedTest, EveryFrameIsHeardOnceAndOnEveryPassOfALoop)
{
    struct Case {
        const char* name;
        u32 bytesPerSecond;
        bool loop;
    };
    const auto check = [this](const Case& c) {
        SCOPED_TRACE(std::string(c.name) + (c.loop ? " looped" : " once"));
        const Samples first = DecodeReference(c.name);
        const Samples again = DecodeReference(c.name, true);
        ASSERT_EQ(again.size(), first.size());
        ASSERT_GE(first.size() * 2, 3ull * c.bytesPerSecond);
        StreamSound sound(audio);
        ASSERT_EQ(sound.Load(FixturePath(c.name).c_str(), false), kAudioOk);
        const u32 step = c.bytesPerSecond / 20;
        sound.Play(c.loop);
        const Samples heard = Hear(sound, 3 * first.size() * 2 + step, step);
        if (c.loop) {
            ASSERT_GE(heard.size(), 3 * first.size());
            EXPECT_TRUE(sound.IsPlaying());
            for (std::size_t k = 0; k < 3 * first.size(); ++k) {
                const Samples& pass = k < first.size() ? first : again;
                ASSERT_EQ(heard[k], pass[k % first.size()]) << "pass " << k / first.size() << " sample "
                                                            << k % first.size();
            }
        } else {
            EXPECT_FALSE(sound.IsPlaying());
            ASSERT_GE(heard.size(), first.size());
            EXPECT_TRUE(std::equal(first.begin(), first.end(), heard.begin()));
            EXPECT_LT(heard.size() - first.size(), step / 2);
            EXPECT_TRUE(std::all_of(heard.begin() + static_cast<std::ptrdiff_t>(first.size()), heard.end(),
                [](const std::int16_t sample) { return sample == 0; }));
        }
        sound.Stop();
    };
    for (const Case& c : {Case{"genvbr3s44s.mp3", 176400, false}, Case{"genvbr3s44s.mp3", 176400, true},
                          Case{"genvbrpoor3s44s.mp3", 176400, false}, Case{"genvbrpoor3s44s.mp3", 176400, true},
                          Case{"gen3s48m.mp3", 96000, false}, Case{"gen3s48m.mp3", 96000, true}}) {
        check(c);
    }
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
