// Sounds played on the real output under SDL's disk driver and compared with the capture.

#include "audio/MemorySound.h"
#include "audio/StreamSound.h"
#include "compat/win32/Win32Time.h"
#include "tests/audio/sound/SoundTestSupport.h"
#include "tests/support/HangGuard.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

using namespace sound_test;

// The index of the first sample that is not 0; the size when there is none.
std::size_t FirstLoud(const Samples& samples)
{
    return std::find_if(samples.begin(), samples.end(), [](const std::int16_t sample) { return sample != 0; }) -
           samples.begin();
}

class SoundCaptureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        capturePath = (TestScratchFolder() / "capture.raw").string();
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", capturePath.c_str(), 1);
        SetDirectSoundTestOptions(DirectSoundTestOptions{});
        ASSERT_TRUE(audio.OpenDevice(0, 0x101, 44100));
        ASSERT_EQ(audio.GetOpenDevice(), 0u);
        audio.OpenVoices(50);
    }

    // What the capture file holds so far.
    Samples ReadCapture() const
    {
        std::ifstream file(capturePath, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        Samples samples(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        return samples;
    }

    // Closes the device, which ends the capture file.
    Samples FinishCapture()
    {
        audio.CloseAudio();
        return ReadCapture();
    }

    static void WaitForEnd(const Sound& sound)
    {
        const HangGuard guard;
        while (sound.IsPlaying() && !guard.Expired()) {
            Sleep(5);
        }
        Sleep(200);
    }

    // Waits until the device has written count samples past the first one that is not 0: the disk
    // driver writes at its own pace, later than real time on a loaded machine. The file is written
    // through a buffer, so what it shows may lag behind what was played; the wait asks for a second
    // more than count.
    void WaitForCaptured(const std::size_t count) const
    {
        const std::size_t withLag = count + 44100 * 2;
        const HangGuard guard;
        while (!guard.Expired()) {
            const Samples capture = ReadCapture();
            const std::size_t loud = FirstLoud(capture);
            if (loud < capture.size() && capture.size() - loud >= withLag) {
                return;
            }
            Sleep(20);
        }
    }

    // Where the sound's first sample lies in the capture, aligned on the first sample that is not 0.
    static std::size_t SoundStart(const Samples& capture, const Samples& reference)
    {
        const std::size_t inCapture = FirstLoud(capture);
        const std::size_t inReference = FirstLoud(reference);
        EXPECT_LT(inCapture, capture.size());
        EXPECT_GE(inCapture, inReference);
        EXPECT_EQ(inCapture % 2, inReference % 2);
        return inCapture - inReference;
    }

    static void ExpectPlayedOnce(const Samples& capture, const Samples& reference)
    {
        ASSERT_FALSE(reference.empty());
        const std::size_t start = SoundStart(capture, reference);
        ASSERT_LE(start + reference.size(), capture.size());
        EXPECT_TRUE(std::equal(reference.begin(), reference.end(), capture.begin() + start));
        const auto after = capture.begin() + start + reference.size();
        EXPECT_TRUE(std::all_of(after, capture.end(), [](const std::int16_t sample) { return sample == 0; }));
    }

    AudioSystem audio{nullptr};
    std::string capturePath;
};

TEST_F(SoundCaptureTest, MemorySoundIsCapturedAsDecoded)
{
    const Samples reference = DecodeReference("tone44s.mp3");
    {
        MemorySound sound(audio);
        ASSERT_EQ(sound.Load(FixturePath("tone44s.mp3").c_str(), false), kAudioOk);
        sound.Play(false);
        WaitForEnd(sound);
    }
    ExpectPlayedOnce(FinishCapture(), reference);
}

TEST_F(SoundCaptureTest, StreamSoundIsCapturedAsDecoded)
{
    const Samples reference = DecodeReference("tone44s.mp3");
    {
        StreamSound sound(audio);
        ASSERT_EQ(sound.Load(FixturePath("tone44s.mp3").c_str(), false), kAudioOk);
        sound.Play(false);
        EXPECT_TRUE(WaitUntilPlaying(sound));
        WaitForEnd(sound);
        EXPECT_FALSE(sound.IsPlaying());
    }
    ExpectPlayedOnce(FinishCapture(), reference);
}

TEST_F(SoundCaptureTest, LoopedStreamShorterThanAHalfRepeatsWithoutGap)
{
    const Samples reference = DecodeReference("short44s.mp3");
    const Samples rewound = DecodeReference("short44s.mp3", true);
    ASSERT_EQ(rewound.size(), reference.size());
    ASSERT_LT(reference.size(), 44100u * 2);
    {
        StreamSound sound(audio);
        ASSERT_EQ(sound.Load(FixturePath("short44s.mp3").c_str(), false), kAudioOk);
        sound.Play(true);
        WaitForCaptured(2 * reference.size());
        EXPECT_TRUE(sound.IsPlaying());
        sound.Stop();
    }
    const Samples capture = FinishCapture();
    const std::size_t start = SoundStart(capture, reference);
    const std::size_t periods = 2;
    ASSERT_LE(start + periods * reference.size(), capture.size());
    for (std::size_t k = 0; k < periods * reference.size(); ++k) {
        const Samples& period = k < reference.size() ? reference : rewound;
        ASSERT_EQ(capture[start + k], period[k % reference.size()]) << "sample " << k;
    }
}

} // namespace
