/*
 * Checks that WaitUntilPlaying polls a sound until it reports playing, and returns false once the
 * bound it was given runs out. A stub sound counts its polls and turns to playing after a chosen
 * number.
 */
#include "audio/Sound.h"

#include <gtest/gtest.h>

namespace {

class CountingSound : public Sound {
public:
    explicit CountingSound(const int playsAfter) : playsAfter(playsAfter) {}
    AudioError LoadFromStream(Stream&) override { return kAudioOk; }
    AudioError Load(const char*, bool) override { return kAudioOk; }
    void Unload() override {}
    void Play(bool) override {}
    void Stop() override {}
    void SetVolume(i32) override {}
    void Pause() override {}
    void Resume() override {}
    bool IsPlaying() const override { return ++polls > playsAfter; }
    bool IsVoiceActive() const override { return false; }
    f32 GetDuration() const override { return 0.0f; }
    void SetPanning(i32) override {}

    const int playsAfter;
    mutable int polls = 0;
};

TEST(SoundWaitTest, WaitEndsWhenTheSoundPlaysOrAfterItsBound)
{
    CountingSound soon(3);
    EXPECT_TRUE(WaitUntilPlaying(soon));
    // Polls 1 to 3 answer false and the fourth true, so a fifth would mean the wait asked again
    // after its answer.
    EXPECT_EQ(soon.polls, 4);
    CountingSound never(1 << 30);
    EXPECT_FALSE(WaitUntilPlaying(never, 3));
}

} // namespace
