/*
 * Plays MemorySound objects and compares what is heard with a separate decoding of the same file.
 * With OfflineAudio a test pulls output by the frame, so time advances only as far as it renders
 * and the end of a sound can be placed exactly. The fixture loads one stereo sound and its
 * reference before each test; the standalone tests load their own, some of them built from
 * generated frames. The last test uses the null driver instead, where a fake clock moves playback
 * and no samples are examined.
 */
#include "audio/MemorySound.h"

#include "audio/NullAudioDriver.h"
#include "tests/audio/sound/SoundTestSupport.h"
#include "tests/support/FakeClock.h"
#include "platform/WholeFile.h"
#include "tests/support/ScratchFolder.h"
#include "tools/common/SoundHeads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

using namespace sound_test;

class MemorySoundTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(offline.opened);
        // The cast relies on kSoundInMemory yielding a MemorySound; the pointer then owns it.
        sound.reset(static_cast<MemorySound*>(offline.audio.CreateSound(kSoundInMemory)));
        ASSERT_EQ(sound->Load(FixturePath("tone44s.mp3").c_str(), false), kAudioOk);
        reference = DecodeReference("tone44s.mp3");
        ASSERT_FALSE(reference.empty());
    }

    // Samples are interleaved in stereo, so two of them make one frame.
    u32 ReferenceFrames() const { return static_cast<u32>(reference.size() / 2); }

    // Declared before sound so that it is destroyed after it; the sound was created by this audio
    // system.
    OfflineAudio offline;
    std::unique_ptr<MemorySound> sound;
    Samples reference;
};

Samples Join(const Samples& first, const Samples& second)
{
    Samples joined = first;
    joined.insert(joined.end(), second.begin(), second.end());
    return joined;
}

TEST_F(MemorySoundTest, PlaysTheDecodedSamplesOnceAndThenReportsTheEnd)
{
    EXPECT_NEAR(sound->GetDuration(), static_cast<f32>(ReferenceFrames()) / 44100.0f, 1e-4f);
    sound->Play(false);
    EXPECT_TRUE(sound->IsPlaying());
    // The comparison is exact, sample for sample, so the sound has to pass the mixer unscaled and
    // without resampling.
    EXPECT_EQ(OfflineAudio::Render(ReferenceFrames()), reference);
    EXPECT_FALSE(sound->IsPlaying());
    EXPECT_FALSE(sound->IsVoiceActive());
    EXPECT_EQ(OfflineAudio::Render(16), Samples(32, 0));
}

TEST_F(MemorySoundTest, LoopAskedOnceStaysOn)
{
    sound->Play(true);
    sound->Stop();
    // Playing without a loop does not withdraw the earlier request, so the sound goes on past its
    // length.
    sound->Play(false);
    const Samples out = OfflineAudio::Render(ReferenceFrames() + 100);
    EXPECT_TRUE(sound->IsPlaying());
    // The 100 extra frames are 200 samples and must repeat the beginning without a gap.
    EXPECT_EQ(Samples(out.begin() + reference.size(), out.end()), Samples(reference.begin(), reference.begin() + 200));
}

TEST_F(MemorySoundTest, PauseAndResumeContinueWhereItWas)
{
    sound->Play(false);
    // Stops 2000 frames before the end, so the part after the pause both finishes the reference
    // and ends the sound.
    const u32 before = ReferenceFrames() - 2000;
    const Samples first = OfflineAudio::Render(before);
    sound->Pause();
    EXPECT_FALSE(sound->IsPlaying());
    // The 500 silent frames must not use up any of the sound; otherwise the joined halves would
    // not match.
    EXPECT_EQ(OfflineAudio::Render(500), Samples(1000, 0));
    sound->Resume();
    EXPECT_TRUE(sound->IsPlaying());
    EXPECT_EQ(Join(first, OfflineAudio::Render(2000)), reference);
    EXPECT_FALSE(sound->IsPlaying());
}

TEST_F(MemorySoundTest, VolumeAndPanApplyFromTheFirstFrame)
{
    // Set before Play, so even the first frame must already be silent.
    sound->SetVolume(0);
    sound->Play(false);
    EXPECT_EQ(OfflineAudio::Render(ReferenceFrames()), Samples(reference.size(), 0));
    // Volume 64 leaves the left channel at its decoded values while panning 0 moves the sound
    // fully left.
    sound->SetVolume(64);
    sound->SetPanning(0);
    sound->Play(false);
    const Samples out = OfflineAudio::Render(ReferenceFrames());
    for (std::size_t i = 0; i < out.size(); i += 2) {
        ASSERT_EQ(out[i], reference[i]) << i;
        // The right channel may keep a remainder of one step, so it isn't required to be exactly
        // zero.
        ASSERT_LE(std::abs(out[i + 1]), 1) << i;
    }
}

TEST_F(MemorySoundTest, StreamLoadsAndFailedLoadsLeaveItEmpty)
{
    BytesStream stream({});
    EXPECT_EQ(sound->LoadFromStream(stream), kAudioInvalidCall);
    // The failed load also drops the sound loaded in SetUp, which the checks on playing and
    // duration confirm.
    EXPECT_EQ(sound->Load(FixturePath("nosync.bin").c_str(), false), kAudioBadFileFormat);
    sound->Play(false);
    EXPECT_FALSE(sound->IsPlaying());
    EXPECT_EQ(sound->GetDuration(), 0.0f);
}

TEST_F(MemorySoundTest, OtherRatesAndMonoPlayResampledForTheirDuration)
{
    struct Case {
        const char* name;
        u32 rate;
    };
    for (const Case& c : {Case{"tone48s.mp3", 48000}, Case{"tone32m.mp3", 32000}}) {
        ASSERT_EQ(sound->Load(FixturePath(c.name).c_str(), false), kAudioOk) << c.name;
        // Output runs at 44100 frames a second whatever the file's rate, so half a second is 22050
        // frames for either case.
        const u32 outputFrames = static_cast<u32>(sound->GetDuration() * 44100.0f);
        sound->Play(false);
        // Rendering stops 10 frames short and then goes 10 past the end, which leaves room for
        // rounding in the resampler.
        const Samples out = OfflineAudio::Render(outputFrames - 10);
        EXPECT_TRUE(sound->IsPlaying()) << c.name;
        OfflineAudio::Render(20);
        EXPECT_FALSE(sound->IsPlaying()) << c.name;
        std::size_t loud = 0;
        for (const std::int16_t sample : out) {
            loud += std::abs(sample) > 3000 ? 1 : 0;
        }
        // More than a quarter of the samples must be louder than 3000, so silence or a nearly lost
        // signal fails even though the length is right.
        EXPECT_GT(loud, out.size() / 4) << c.name;
    }
}

// A sound whose decoding gives no sample (a "data" chunk holding a frame cut short) plays nothing;
// asked to loop, it says so once for each load, and a play that is no loop says nothing.
TEST(MemorySoundLoopTest, ALoopOfNoSampleSaysSoOncePerLoad)
{
    OfflineAudio offline;
    ASSERT_TRUE(offline.opened);
    const std::string path = WriteCutFrameRiff(TestScratchFolder());
    MemorySound sound(offline.audio);
    ASSERT_EQ(sound.Load(path.c_str(), false), kAudioOk);
    testing::internal::CaptureStderr();
    sound.Play(false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    testing::internal::CaptureStderr();
    // The first looping play is the one that reports. The plain play and second loop after it must
    // add nothing, so the captured text holds a single line.
    sound.Play(true);
    EXPECT_FALSE(sound.IsPlaying());
    sound.Play(false);
    sound.Play(true);
    EXPECT_FALSE(sound.IsPlaying());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("\"" + path + "\""), std::string::npos) << said;

    // Loading again, even from the same path, allows the message once more.
    ASSERT_EQ(sound.Load(path.c_str(), false), kAudioOk);
    testing::internal::CaptureStderr();
    sound.Play(true);
    sound.Play(true);
    const std::string saidAgain = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(saidAgain.begin(), saidAgain.end(), '\n'), 1) << saidAgain;
}

// Every frame of a stream whose length estimate from its first frames is short is held: heard
// once, and whole on every pass of a loop.
TEST(MemorySoundWholeTest, HoldsEveryFrameOfAStreamWhoseLengthEstimateIsShort)
{
    OfflineAudio offline;
    ASSERT_TRUE(offline.opened);
    const Samples reference = DecodeReference("genvbr3s44s.mp3");
    const u32 frames = static_cast<u32>(reference.size() / 2);
    ASSERT_GE(frames, 3u * 44100);
    MemorySound sound(offline.audio);
    ASSERT_EQ(sound.Load(FixturePath("genvbr3s44s.mp3").c_str(), false), kAudioOk);
    EXPECT_NEAR(sound.GetDuration(), static_cast<f32>(frames) / 44100.0f, 1e-4f);
    sound.Play(false);
    EXPECT_EQ(OfflineAudio::Render(frames), reference);
    EXPECT_FALSE(sound.IsPlaying());
    sound.Play(true);
    // Each pass renders exactly one length, so a frame lost or added at the loop point would shift
    // every later pass and fail the comparison.
    for (int pass = 0; pass < 3; ++pass) {
        EXPECT_EQ(OfflineAudio::Render(frames), reference) << "pass " << pass;
    }
    EXPECT_TRUE(sound.IsPlaying());
}

// At the lowest bitrate of its version a file's frames are its smallest: the samples they can
// give are all held, and heard whole.
TEST(MemorySoundWholeTest, HoldsEveryFrameOfAStreamAtItsVersionsLowestBitrate)
{
    OfflineAudio offline;
    ASSERT_TRUE(offline.opened);
    struct Case {
        const char* name;
        i32 rate;
    };
    for (const Case& c : {Case{"low32k44m.mp3", 44100}, Case{"low8k22m.mp3", 22050}}) {
        const Samples reference = DecodeReference(c.name);
        // Guards the reference itself: at 44100 Hz at least 39690 samples, or 0.9 seconds, must
        // have been decoded.
        ASSERT_GE(reference.size(), static_cast<std::size_t>(c.rate) * 9 / 10) << c.name;
        MemorySound sound(offline.audio);
        ASSERT_EQ(sound.Load(FixturePath(c.name).c_str(), false), kAudioOk) << c.name;
        // The sample count isn't halved here because these sounds are mono, with one sample to a
        // frame.
        EXPECT_NEAR(sound.GetDuration(), static_cast<f32>(reference.size()) / static_cast<f32>(c.rate), 1e-4f)
            << c.name;
        const u32 outputFrames = static_cast<u32>(sound.GetDuration() * 44100.0f);
        sound.Play(false);
        OfflineAudio::Render(outputFrames - 10);
        EXPECT_TRUE(sound.IsPlaying()) << c.name;
        OfflineAudio::Render(20);
        EXPECT_FALSE(sound.IsPlaying()) << c.name;
    }
}

// A sound whose output passes the bound only after a break in its frames (a byte between two of
// them) is read up to the bound and refused there, named once. Its first frames are its richest,
// as VBR encoders write them: the length guessed from them is 70% of the bound, and its output
// 105% of it.
TEST(MemorySoundWholeTest, ASoundPastTheBoundBeyondABreakInItsFramesIsRefusedAtTheBoundAndNamedOnce)
{
    OfflineAudio offline;
    ASSERT_TRUE(offline.opened);
    // MPEG-2 layer III at 24000 Hz, stereo: 2304 output bytes from a frame of 24 bytes at 8 kbit/s.
    const sound_heads::FrameKind poorest{sound_heads::FrameVersion::kMpeg2, 3, 8, 24000};
    const sound_heads::FrameKind richer{sound_heads::FrameVersion::kMpeg2, 3, 16, 24000};
    // 576 samples, two channels and two bytes a sample make 2304 bytes.
    const std::size_t frameOutput = 576 * 2 * 2;
    // With a bound of 134217728 bytes, 58254 whole frames fit, and 105% of them is 61166 frames,
    // or 140926464 bytes of output.
    const int frames = static_cast<int>(kLargestWholeFile / frameOutput * 105 / 100);
    sound_heads::Bytes bytes = sound_heads::SilentFrames(richer, 4);
    const sound_heads::Bytes poor = sound_heads::SilentFrames(poorest, 96);
    bytes.insert(bytes.end(), poor.begin(), poor.end());
    // The stray byte follows 4 + 96 = 100 frames. A count of unbroken frames from the start ends
    // here at 230400 bytes, far below the bound, so the excess shows only as decoding goes on.
    bytes.push_back(0);
    const sound_heads::Bytes rest = sound_heads::SilentFrames(poorest, frames - 100);
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    const std::filesystem::path path = TestScratchFolder() / "break.mp3";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // Load opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

    MemorySound sound(offline.audio);
    testing::internal::CaptureStderr();
    EXPECT_EQ(sound.Load(path.string().c_str(), false), kAudioNoMemory);
    const std::string said = testing::internal::GetCapturedStderr();
    std::filesystem::remove(path);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    std::string named = "\"";
    named += path.string();
    // The number is spelled out, so a change of the bound has to be followed here.
    named += "\" decodes to more than the 134217728 bytes";
    EXPECT_NE(said.find(named), std::string::npos) << said;
    // A refused load keeps none of the samples decoded up to the bound.
    EXPECT_EQ(sound.GetDuration(), 0.0f);
    sound.Play(false);
    EXPECT_FALSE(sound.IsPlaying());
}

TEST(MemorySoundNullDeviceTest, PlaysForItsDurationOnTheEngineClockAndPausesWithIt)
{
    FakeClock clock;
    const AudioDriverPair null[] = {{&g_nullAudioDriver, &g_nullAudioDriver}};
    AudioSystem audio(null, 1);
    ASSERT_TRUE(audio.OpenDevice(0, 0x101, 44100));
    audio.OpenVoices(50);
    MemorySound sound(audio);
    ASSERT_EQ(sound.Load(FixturePath("short44s.mp3").c_str(), false), kAudioOk);
    const f64 duration = sound.GetDuration();
    // Half the duration has to be well above the margins of 0.01 seconds used below.
    ASSERT_GT(duration, 0.5);
    sound.Play(false);
    EXPECT_TRUE(sound.IsPlaying());
    clock.Advance(duration / 2);
    sound.Pause();
    // Ten seconds go by while paused; if they counted, the sound would be over when it is resumed.
    clock.Advance(10.0);
    EXPECT_FALSE(sound.IsPlaying()) << "paused";
    sound.Resume();
    // The two halves add up to 0.01 seconds less than the duration, and the next step ends 0.01
    // seconds beyond it, so the end is caught from both sides.
    clock.Advance(duration / 2 - 0.01);
    EXPECT_TRUE(sound.IsPlaying()) << "it went on from where it was paused";
    clock.Advance(0.02);
    EXPECT_FALSE(sound.IsPlaying()) << "its length has passed";

    sound.Play(true);
    clock.Advance(duration * 3);
    EXPECT_TRUE(sound.IsPlaying()) << "a loop never ends";
    audio.CloseAudio();
}

} // namespace
