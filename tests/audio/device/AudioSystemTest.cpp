/*
 * Checks the layer that sits between callers and the audio drivers: which device it opens, what it
 * refuses before a driver is called, and what state a failure leaves behind. The fixture gives it
 * two recording drivers as devices 0 and 1. A test sets a result field on a recorder, calls the
 * layer, then compares the recorder's ordered call list. Callers count voice handles from 1, the
 * drivers count voices from 0. The last tests need no open device.
 */
#include "audio/AudioSystem.h"

#include "tests/audio/device/RecordingDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

class AudioSystemTest : public ::testing::Test {
protected:
    AudioSystemTest()
    {
        // Each recorder fills both places of its pair, wave and synth, so one full open logs
        // "OpenAudio()" twice in the same list.
        const AudioDriverPair pairs[2] = {{&first, &first}, {&second, &second}};
        audio = std::make_unique<AudioSystem>(pairs, 2);
    }

    // Clears the log after opening, so a test's expected list holds only its own calls. A failed
    // ASSERT here returns from this helper, not from the test.
    void OpenFirstWithVoices(const u32 voices)
    {
        AudioInfo info{0, 0x101, 44100};
        ASSERT_EQ(audio->OpenAudio(&info), kAudioOk);
        ASSERT_EQ(audio->OpenVoices(voices), kAudioOk);
        first.calls.clear();
    }

    // Declared before the layer, hence destroyed after it: the layer is given pointers to both
    // recorders.
    RecordingDriver first;
    RecordingDriver second;
    std::unique_ptr<AudioSystem> audio;
};

TEST_F(AudioSystemTest, OpenAnyDevicePicksTheFirstThatAnswersItsPing)
{
    // Device 0 fails its ping and is never opened. Device 1 answers, then gets one open for each
    // side of its pair.
    first.pingResult = kAudioNoDevice;
    AudioInfo info{kAudioAnyDevice, 0x101, 44100};
    EXPECT_EQ(audio->OpenAudio(&info), kAudioOk);
    EXPECT_EQ(audio->GetOpenDevice(), 1u);
    EXPECT_EQ(first.calls, (Calls{"PingAudio()"}));
    EXPECT_EQ(second.calls, (Calls{"PingAudio()", "OpenAudio()", "OpenAudio()"}));
}

TEST_F(AudioSystemTest, OpenWhileOpenAnswers3AndKeepsTheDevice)
{
    OpenFirstWithVoices(4);
    // The refused open names the other device, so a layer that switched anyway would show 1 below.
    AudioInfo info{1, 0x101, 44100};
    EXPECT_EQ(audio->OpenAudio(&info), kAudioInvalidCall);
    EXPECT_EQ(audio->GetOpenDevice(), 0u);
    EXPECT_EQ(audio->StartVoice(1), kAudioOk);
    EXPECT_EQ(first.calls, (Calls{"StartVoice(0)"}));
}

TEST_F(AudioSystemTest, FailedSynthOpenClosesTheWaveDriverAndLeavesTheLayerClosed)
{
    // The first open succeeds and the second fails; the single close undoes the first. Without it
    // a driver would stay open while the layer reports none.
    first.synthOpenResult = kAudioNoDevice;
    AudioInfo info{0, 0x101, 44100};
    EXPECT_EQ(audio->OpenAudio(&info), kAudioNoDevice);
    EXPECT_EQ(first.calls, (Calls{"OpenAudio()", "OpenAudio()", "CloseAudio()"}));
    EXPECT_EQ(audio->GetOpenDevice(), kAudioNoOpenDevice);
}

TEST_F(AudioSystemTest, OpenDeviceFallsBackToTheNextDevice)
{
    // OpenAudio returns this error when given a device number; OpenDevice goes on to the next
    // device instead.
    first.openResult = kAudioNoDevice;
    EXPECT_TRUE(audio->OpenDevice(0, 0x101, 44100));
    EXPECT_EQ(audio->GetOpenDevice(), 1u);
}

TEST_F(AudioSystemTest, BadDeviceIdentifiers)
{
    // With two devices, 2 is the first number past the end.
    AudioInfo info{5, 0x101, 44100};
    EXPECT_EQ(audio->OpenAudio(&info), kAudioBadDevice);
    EXPECT_EQ(audio->OpenAudio(nullptr), kAudioInvalidParameter);
    AudioCaps caps;
    EXPECT_EQ(audio->GetAudioDevCaps(2, &caps), kAudioBadDevice);
    EXPECT_EQ(audio->GetAudioDevCaps(1, &caps), kAudioOk);
    EXPECT_EQ(caps.productId, 7);
}

TEST_F(AudioSystemTest, FiftyFirstVoiceAnswers8AndLeavesTheOutValue)
{
    OpenFirstWithVoices(50);
    for (u32 expected = 1; expected <= 50; ++expected) {
        u32 handle = 0;
        ASSERT_EQ(audio->CreateAudioVoice(&handle), kAudioOk);
        EXPECT_EQ(handle, expected);
    }
    // 77 is no handle given out here, so finding it unchanged shows that the failed create wrote
    // nothing.
    u32 handle = 77;
    EXPECT_EQ(audio->CreateAudioVoice(&handle), kAudioNoMemory);
    EXPECT_EQ(handle, 77u);

    // Freeing 20 leaves exactly one free voice, and the next create gives that number out again.
    EXPECT_EQ(audio->DestroyAudioVoice(20), kAudioOk);
    EXPECT_EQ(audio->CreateAudioVoice(&handle), kAudioOk);
    EXPECT_EQ(handle, 20u);
}

TEST_F(AudioSystemTest, HandlesOutsideTheOpenedVoicesNeverReachTheDriver)
{
    OpenFirstWithVoices(50);
    AudioWave wave;
    u32 position = 0;
    bool stopped = false;
    // The handles just below and just above 1 to 50. Without the check, subtracting 1 would wrap 0
    // to 4294967295 and turn 51 into index 50, one past the last.
    for (const u32 handle : {0u, 51u}) {
        EXPECT_EQ(audio->PrimeVoice(handle, &wave), kAudioBadHandle) << handle;
        EXPECT_EQ(audio->PlayVoice(handle, &wave), kAudioBadHandle) << handle;
        EXPECT_EQ(audio->StartVoice(handle), kAudioBadHandle) << handle;
        EXPECT_EQ(audio->StopVoice(handle), kAudioBadHandle) << handle;
        EXPECT_EQ(audio->SetVoicePosition(handle, 0), kAudioBadHandle) << handle;
        EXPECT_EQ(audio->SetVoiceVolume(handle, 64), kAudioBadHandle) << handle;
        EXPECT_EQ(audio->GetVoicePosition(handle, &position), kAudioBadHandle) << handle;
        EXPECT_EQ(audio->GetVoiceStatus(handle, &stopped), kAudioBadHandle) << handle;
        EXPECT_EQ(audio->DestroyAudioVoice(handle), kAudioBadHandle) << handle;
    }
    EXPECT_TRUE(first.calls.empty());
    // The last valid handle does reach the driver, so the empty log above is due to the check.
    EXPECT_EQ(audio->StopVoice(50), kAudioOk);
    EXPECT_EQ(first.calls, (Calls{"StopVoice(49)"}));
}

TEST_F(AudioSystemTest, VoiceAndDataCallsAfterCloseOrFailedOpenAnswer3)
{
    OpenFirstWithVoices(4);
    ASSERT_EQ(audio->CloseAudio(), kAudioOk);
    // An open that fails after a close must not bring back the earlier driver or its voices.
    first.openResult = kAudioNoDevice;
    AudioInfo info{0, 0x101, 44100};
    EXPECT_EQ(audio->OpenAudio(&info), kAudioNoDevice);
    first.calls.clear();

    AudioWave wave;
    u8 byte = 0;
    // Null data would be refused even on an open layer, so the write gets real data.
    wave.data = &byte;
    EXPECT_EQ(audio->OpenVoices(4), kAudioInvalidCall);
    EXPECT_EQ(audio->WriteAudioData(&wave, 0, 1), kAudioInvalidCall);
    // A failed create frees the attached data; byte lives on the stack and must be detached first.
    wave.data = nullptr;
    EXPECT_EQ(audio->CreateAudioData(&wave), kAudioInvalidCall);
    EXPECT_EQ(audio->DestroyAudioData(&wave), kAudioInvalidCall);
    EXPECT_EQ(audio->StartVoice(1), kAudioInvalidCall);
    EXPECT_EQ(audio->PlayVoice(1, &wave), kAudioInvalidCall);
    u32 handle = 0;
    // With no voices opened there is none to give, so the answer is the one for a full set.
    EXPECT_EQ(audio->CreateAudioVoice(&handle), kAudioNoMemory);
    EXPECT_TRUE(first.calls.empty());
}

TEST_F(AudioSystemTest, CloseCallsSynthThenWaveAndForgetsTheVoices)
{
    OpenFirstWithVoices(4);
    EXPECT_EQ(audio->CloseAudio(), kAudioOk);
    EXPECT_EQ(first.calls, (Calls{"CloseAudio()", "CloseAudio()"}));
    EXPECT_EQ(audio->GetOpenDevice(), kAudioNoOpenDevice);
    EXPECT_EQ(audio->GetVoiceCount(), 0u);
}

TEST_F(AudioSystemTest, PlayVoicePrimesSetsTheWaveRateAndStartsStoppingAtTheFirstError)
{
    OpenFirstWithVoices(4);
    AudioWave wave;
    // Differs from the device's 44100, so the logged frequency must come from the wave.
    wave.rate = 22050;
    EXPECT_EQ(audio->PlayVoice(3, &wave), kAudioOk);
    EXPECT_EQ(first.calls, (Calls{"PrimeVoice(2)", "SetVoiceFrequency(2,22050)", "StartVoice(2)"}));

    first.calls.clear();
    // A failed prime ends the sequence, so the voice is not started on a wave it did not take.
    first.primeResult = kAudioNoMemory;
    EXPECT_EQ(audio->PlayVoice(3, &wave), kAudioNoMemory);
    EXPECT_EQ(first.calls, (Calls{"PrimeVoice(2)"}));
    EXPECT_EQ(audio->PlayVoice(3, nullptr), kAudioBadHandle);
}

TEST_F(AudioSystemTest, WriteChecksItsArgumentsBeforeTheDriver)
{
    OpenFirstWithVoices(4);
    AudioWave wave;
    EXPECT_EQ(audio->WriteAudioData(nullptr, 0, 4), kAudioBadHandle);
    // A new AudioWave has null data, which is answered like a null wave; a length of 0 is a bad
    // parameter instead.
    EXPECT_EQ(audio->WriteAudioData(&wave, 0, 4), kAudioBadHandle);
    u8 bytes[4] = {};
    wave.data = bytes;
    EXPECT_EQ(audio->WriteAudioData(&wave, 0, 0), kAudioInvalidParameter);
    EXPECT_TRUE(first.calls.empty());
    EXPECT_EQ(audio->WriteAudioData(&wave, 2, 2), kAudioOk);
    EXPECT_EQ(first.calls, (Calls{"WriteAudioData(2)"}));
}

TEST_F(AudioSystemTest, FailedCreateFreesTheAttachedData)
{
    OpenFirstWithVoices(4);
    first.createResult = kAudioNoMemory;
    AudioWave wave;
    // The layer frees this array when the create fails, so the test must not delete it.
    wave.data = new u8[16];
    EXPECT_EQ(audio->CreateAudioData(&wave), kAudioNoMemory);
    EXPECT_EQ(wave.data, nullptr);
}

TEST(AudioErrorTextTest, EveryCodeHasItsText)
{
    // Indexed by error code: a new code needs its text at its own place and a higher loop bound
    // below.
    const char* const texts[] = {
        "Unknown audio system error",
        "Bad channel or sample handle",
        "Invalid parameter passed",
        "Invalid audio system call",
        "Bad audio device identifier",
        "No audio device found",
        "Audio device is busy",
        "Bad audio data format",
        "Not enough memory",
        "Not enough device memory",
        "File not found",
        "Bad file format",
    };
    for (u32 code = 0; code < 12; ++code) {
        char buffer[64] = {};
        EXPECT_EQ(AudioSystem::GetErrorText(code, buffer, sizeof(buffer)), kAudioOk);
        EXPECT_STREQ(buffer, texts[code]);
    }
    char buffer[64] = {};
    // An unknown code still fills the buffer, with the text of code 0, while the result reports
    // the error.
    EXPECT_EQ(AudioSystem::GetErrorText(42, buffer, sizeof(buffer)), kAudioInvalidParameter);
    EXPECT_STREQ(buffer, "Unknown audio system error");
    EXPECT_EQ(AudioSystem::GetErrorText(1, nullptr, 10), kAudioInvalidParameter);
}

TEST(AudioErrorTextTest, ShortBufferIsTruncatedAndTerminated)
{
    // Five bytes hold four characters and the terminator, so "Bad file format" is cut after the
    // space. The x fill means the call itself must write the terminator.
    char buffer[5] = {'x', 'x', 'x', 'x', 'x'};
    EXPECT_EQ(AudioSystem::GetErrorText(11, buffer, sizeof(buffer)), kAudioOk);
    EXPECT_STREQ(buffer, "Bad ");
}

TEST(AudioSystemSoundTest, OnlyTypesOneAndTwoMakeSounds)
{
    EXPECT_EQ(AudioSystem(nullptr).CreateSound(3), nullptr);
    // Null is accepted, so the result of a refused create can be passed on.
    AudioSystem::DestroySound(nullptr);
}

} // namespace
