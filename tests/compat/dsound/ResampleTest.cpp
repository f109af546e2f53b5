// Voices off the output rate, rendered offline and compared with the tones their samples were
// taken from, evaluated at the output's instants.
#include "tests/compat/dsound/OfflineMixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace {

using namespace dsound_test;

constexpr double kOutputRate = 44100.0;
// Source frames on either side of a voice's position that the filter reads, with a margin: the
// output there still hears the silence before the start or after the end.
constexpr double kReachFrames = 120.0;
constexpr double kFloorDb = 60.0;

struct Tone {
    double cycles;  // per source frame
    double amplitude;
    double phase;
};

using Tones = std::vector<Tone>;

double Wave(const Tones& tones, const double frame, const double phaseShift = 0.0)
{
    double sum = 0.0;
    for (const Tone& tone : tones) {
        sum += tone.amplitude * std::sin(2.0 * std::numbers::pi * tone.cycles * frame + tone.phase + phaseShift);
    }
    return sum;
}

// The right channel of a stereo source carries the same tones a little turned.
constexpr double kRightShift = 1.3;

std::vector<std::int16_t> SampleTones(const Tones& tones, const int channels, const int first, const int frames)
{
    std::vector<std::int16_t> samples;
    for (int frame = first; frame < first + frames; ++frame) {
        for (int channel = 0; channel < channels; ++channel) {
            const double value = Wave(tones, frame, channel == 1 ? kRightShift : 0.0);
            samples.push_back(static_cast<std::int16_t>(std::lrint(value)));
        }
    }
    return samples;
}

Tones Joined(Tones first, const Tones& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Signal to error, in dB, of out's frames [from, to) against the expected left and right values.
double SnrDb(const Frames& out, const std::vector<double>& expected, const std::size_t from, const std::size_t to)
{
    double signal = 0.0;
    double error = 0.0;
    for (std::size_t at = from * 2; at < to * 2; ++at) {
        signal += expected[at] * expected[at];
        error += (out[at] - expected[at]) * (out[at] - expected[at]);
    }
    return 10.0 * std::log10(signal / std::max(error, 1e-9));
}

struct RateCase {
    DWORD bufferRate;
    DWORD frequency;  // 0 plays the buffer's rate
    WORD channels;
    LONG volume;
    LONG pan;
    Tones heard;
    Tones removed;  // above the output's band
};

// A stretch of a looping voice at one frequency, stopped for a while before it when asked.
struct Stretch {
    DWORD frequency;
    std::uint32_t frames;
    bool stoppedBefore = false;
};

// The mono tones at the output's instants through the stretches, from position on; position
// ends where the stretches leave the voice.
std::vector<double> TonesAlong(const Tones& tones, const std::vector<Stretch>& stretches, double& position)
{
    std::vector<double> expected;
    for (const Stretch& stretch : stretches) {
        for (std::uint32_t n = 0; n < stretch.frames; ++n) {
            expected.push_back(Wave(tones, position));
            expected.push_back(Wave(tones, position));
            position += stretch.frequency / kOutputRate;
        }
    }
    return expected;
}

class ResampleTest : public OfflineMixerTest {
protected:
    IDirectSoundBuffer* MakeSource(const std::vector<std::int16_t>& samples, const WORD channels, const DWORD rate)
    {
        return MakeBuffer(samples.data(), static_cast<DWORD>(samples.size() * 2), channels, 16, rate);
    }

    double PlayedSnrDb(const RateCase& c);
    // The output of the voice, looping, through the stretches; a stop between them is silent.
    Frames PlayStretches(IDirectSoundBuffer* voice, const std::vector<Stretch>& stretches);
    // A mono voice of the tones at 22.05 kHz played through the stretches ends at their position
    // and sounds as the tones along them.
    void ExpectTonesWholeThrough(const Tones& tones, const std::vector<Stretch>& stretches);
};

void ResampleTest::ExpectTonesWholeThrough(const Tones& tones, const std::vector<Stretch>& stretches)
{
    constexpr DWORD kRate = 22050;
    IDirectSoundBuffer* voice = MakeSource(SampleTones(tones, 1, 0, kRate), 1, kRate);
    ASSERT_NE(voice, nullptr);
    const Frames out = PlayStretches(voice, stretches);
    double position = 0.0;
    const std::vector<double> expected = TonesAlong(tones, stretches, position);
    EXPECT_EQ(Cursor(voice), static_cast<DWORD>(position) * 2);
    EXPECT_GE(SnrDb(out, expected, static_cast<std::size_t>(2 * kReachFrames), out.size() / 2), kFloorDb);
}

Frames ResampleTest::PlayStretches(IDirectSoundBuffer* voice, const std::vector<Stretch>& stretches)
{
    Frames out;
    for (const Stretch& stretch : stretches) {
        if (stretch.stoppedBefore) {
            EXPECT_EQ(voice->Stop(), DS_OK);
            EXPECT_EQ(Render(200), Frames(400, 0));
        }
        EXPECT_EQ(voice->SetFrequency(stretch.frequency), DS_OK);
        EXPECT_EQ(voice->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
        const Frames more = Render(stretch.frames);
        out.insert(out.end(), more.begin(), more.end());
    }
    return out;
}

// A quarter of a second of the case's tones played once; the output must carry the heard tones
// at their pitch, with the voice's gains, and nothing else.
double ResampleTest::PlayedSnrDb(const RateCase& c)
{
    const int frames = static_cast<int>(c.bufferRate / 4);
    const double playRate = c.frequency != 0 ? c.frequency : c.bufferRate;
    const std::vector<std::int16_t> samples = SampleTones(Joined(c.heard, c.removed), c.channels, 0, frames);
    IDirectSoundBuffer* voice = MakeSource(samples, c.channels, c.bufferRate);
    EXPECT_NE(voice, nullptr);
    if (voice == nullptr) {
        return 0.0;
    }
    EXPECT_EQ(voice->SetFrequency(c.frequency), DS_OK);
    EXPECT_EQ(voice->SetVolume(c.volume), DS_OK);
    EXPECT_EQ(voice->SetPan(c.pan), DS_OK);
    EXPECT_EQ(voice->Play(0, 0, 0), DS_OK);
    const double outputPerSource = kOutputRate / playRate;
    const auto rendered = static_cast<std::uint32_t>((frames - kReachFrames) * outputPerSource);
    const Frames out = Render(rendered);
    EXPECT_EQ(voice->Stop(), DS_OK);
    // Volume and pan in hundredths of a decibel; a positive pan lowers the left channel.
    const double gain = std::pow(10.0, c.volume / 2000.0);
    const double leftGain = gain * std::pow(10.0, -std::max<LONG>(c.pan, 0) / 2000.0);
    const double rightGain = gain * std::pow(10.0, std::min<LONG>(c.pan, 0) / 2000.0);
    std::vector<double> expected;
    for (std::uint32_t n = 0; n < rendered; ++n) {
        const double position = n / outputPerSource;
        expected.push_back(leftGain * Wave(c.heard, position));
        expected.push_back(rightGain * Wave(c.heard, position, c.channels == 2 ? kRightShift : 0.0));
    }
    return SnrDb(out, expected, static_cast<std::size_t>(kReachFrames * outputPerSource), rendered);
}

TEST_F(ResampleTest, SlowerSourcesKeepTheirBandUpToNineTenthsOfTheirNyquistFrequency)
{
    Tones speechBand;
    for (const double cycles : {0.013, 0.071, 0.152, 0.238, 0.317, 0.391, 0.449}) {
        speechBand.push_back(Tone{cycles, 2800.0, 7.0 * cycles});
    }
    const RateCase cases[] = {
        {8000, 0, 1, 0, 0, speechBand, {}},
        {11025, 0, 2, -600, 1500, speechBand, {}},
        {16000, 0, 1, 0, 0, speechBand, {}},
        {22050, 0, 2, 0, 0, speechBand, {}},
        {24000, 0, 1, -300, -800, speechBand, {}},
        {32000, 0, 2, 0, 0, speechBand, {}},
        {44100, 22050, 2, 0, 0, speechBand, {}},
    };
    for (const RateCase& c : cases) {
        EXPECT_GE(PlayedSnrDb(c), kFloorDb) << c.bufferRate << " Hz at " << c.frequency;
    }
}

TEST_F(ResampleTest, FasterSourcesLoseWhatLiesAboveTheOutputBand)
{
    const auto tones = [](const std::vector<double>& cycles) {
        Tones made;
        for (const double c : cycles) {
            made.push_back(Tone{c, 3000.0, 5.0 * c});
        }
        return made;
    };
    const RateCase cases[] = {
        {48000, 0, 2, 0, 0, tones({0.009, 0.083, 0.19, 0.29, 0.41}), {}},
        {96000, 0, 1, 0, 0, tones({0.0046, 0.05, 0.12, 0.2}), tones({0.3, 0.45})},
        {44100, 88200, 2, -400, 700, tones({0.01, 0.06, 0.11, 0.2}), tones({0.3, 0.42})},
        {22050, 66150, 1, 0, 0, tones({0.05, 0.2, 0.29}), tones({0.4})},
    };
    for (const RateCase& c : cases) {
        EXPECT_GE(PlayedSnrDb(c), kFloorDb) << c.bufferRate << " Hz at " << c.frequency;
    }
}

// A stream's ring: each half is rewritten with what follows once the voice has moved into the
// other half, a frame past the edge, so the frames the filter still reads behind the position
// are gone from the buffer. The output must go on as the continuous tones.
TEST_F(ResampleTest, RewrittenHalvesAndTheLoopPointLeaveTheSignalWhole)
{
    // No tone repeats itself over the ring: the frames written differ from those played.
    const Tones tones = {{0.0213, 5000.0, 0.4}, {0.2371, 4000.0, 1.1}, {0.4437, 3000.0, 2.0}};
    constexpr int kHalf = 1000;
    constexpr int kPast = 1;
    constexpr DWORD kRate = 22050;  // two output frames per source frame
    IDirectSoundBuffer* voice = MakeSource(SampleTones(tones, 2, 0, 2 * kHalf), 2, kRate);
    ASSERT_NE(voice, nullptr);
    ASSERT_EQ(voice->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    Frames out = Render(2 * (kHalf + kPast));
    for (int pass = 0; pass < 4; ++pass) {
        ASSERT_EQ(Cursor(voice), static_cast<DWORD>(((pass + 1) % 2 * kHalf + kPast) * 4));
        const int half = pass % 2;
        const std::vector<std::int16_t> next = SampleTones(tones, 2, (pass + 2) * kHalf, kHalf);
        Write(voice, static_cast<DWORD>(half * kHalf * 4), next.data(), static_cast<DWORD>(next.size() * 2));
        const Frames more = Render(2 * kHalf);
        out.insert(out.end(), more.begin(), more.end());
    }
    std::vector<double> expected;
    for (std::size_t n = 0; n < out.size() / 2; ++n) {
        expected.push_back(Wave(tones, n / 2.0));
        expected.push_back(Wave(tones, n / 2.0, kRightShift));
    }
    EXPECT_GE(SnrDb(out, expected, static_cast<std::size_t>(2 * kReachFrames), out.size() / 2), kFloorDb);
}

// The frequency changes while the voice plays, through a stretch at the output rate (the
// buffer's frames as they are), a stop and a start, and a rate above the output's. Every rate
// here steps a whole number of 32nds of a frame, so the positions are exact.
TEST_F(ResampleTest, FrequencyChangesStopsAndStartsKeepTheSignalWhole)
{
    const Tones tones = {{0.017, 6000.0, 0.2}, {0.12, 5000.0, 1.4}, {0.29, 4000.0, 2.5}};
    const std::vector<Stretch> stretches = {
        {22050, 1000, false}, {33075, 400, false}, {44100, 300, false}, {11025, 800, true},
        {66150, 400, true}, {22050, 1000, false},
    };
    ExpectTonesWholeThrough(tones, stretches);
}

// The output rate entered and left at half and quarter frames: a voice at 44.1 kHz off a whole
// frame is resampled, not played from the frame before it.
TEST_F(ResampleTest, FrequencyChangesAtFractionalPositionsKeepTheSignalWhole)
{
    const Tones tones = {{0.019, 6000.0, 0.7}, {0.13, 5000.0, 2.4}, {0.33, 4000.0, 1.5}};
    // From 500.5 frames, 951.25 and 1352.5 at the output rate.
    const std::vector<Stretch> stretches = {
        {22050, 1001}, {44100, 300}, {33075, 201}, {44100, 301}, {11025, 401}, {44100, 250}, {22050, 600},
    };
    ExpectTonesWholeThrough(tones, stretches);
}

// A change of frequency within a voice's first frames, to a resampled rate or through the
// output rate, hears the frames it played and silence before its start: it sounds as the same
// changes after the voice has played silence up to those frames.
TEST_F(ResampleTest, AChangeWithinTheFirstFramesHearsThePlayedFramesAndSilenceBeforeThem)
{
    const Tones tones = {{0.023, 7000.0, 1.3}, {0.27, 5000.0, 1.1}, {0.41, 3000.0, 1.6}};
    constexpr int kFrames = 3000;
    constexpr std::uint32_t kSilence = 300;
    constexpr DWORD kRate = 22050;
    const std::vector<std::int16_t> samples = SampleTones(tones, 2, 0, kFrames);
    std::vector<std::int16_t> afterSilence(2 * kSilence, 0);
    afterSilence.insert(afterSilence.end(), samples.begin(), samples.end());
    const std::vector<Stretch> cases[] = {
        {{44100, 1}, {22050, 400}},
        {{44100, 10}, {11025, 400}},
        {{44100, 60}, {33075, 400}},
        {{44100, 100}, {66150, 400}},
        {{22050, 3}, {44100, 20}, {22050, 400}},
    };
    for (const std::vector<Stretch>& stretches : cases) {
        IDirectSoundBuffer* fresh = MakeSource(samples, 2, kRate);
        IDirectSoundBuffer* late = MakeSource(afterSilence, 2, kRate);
        ASSERT_TRUE(fresh != nullptr && late != nullptr);
        const Frames heard = PlayStretches(fresh, stretches);
        ASSERT_EQ(fresh->Stop(), DS_OK);
        ASSERT_EQ(PlayStretches(late, {{44100, kSilence}}), Frames(2 * kSilence, 0));
        EXPECT_EQ(PlayStretches(late, stretches), heard)
            << stretches[0].frames << " frames at " << stretches[0].frequency;
        ASSERT_EQ(late->Stop(), DS_OK);
    }
}

// A voice played once to its end and started again sounds as it did the first time.
TEST_F(ResampleTest, AVoicePlayedToItsEndSoundsTheSameWhenPlayedAgain)
{
    const Tones tones = {{0.031, 6000.0, 0.4}, {0.22, 5000.0, 1.9}, {0.43, 4000.0, 0.8}};
    constexpr int kFrames = 500;
    for (const DWORD rate : {22050u, 11025u, 48000u}) {
        IDirectSoundBuffer* voice = MakeSource(SampleTones(tones, 1, 0, kFrames), 1, rate);
        ASSERT_NE(voice, nullptr);
        const auto frames = static_cast<std::uint32_t>(kFrames * kOutputRate / rate) + 50;
        ASSERT_EQ(voice->Play(0, 0, 0), DS_OK);
        const Frames first = Render(frames);
        EXPECT_FALSE(IsPlaying(voice)) << rate;
        ASSERT_EQ(voice->Play(0, 0, 0), DS_OK);
        EXPECT_EQ(Render(frames), first) << rate;
        EXPECT_FALSE(IsPlaying(voice)) << rate;
    }
}

// Nothing was played before a start: a looping buffer started at its first frame, or moved to
// another frame after it had played, sounds as a buffer that holds only what follows, played once.
TEST_F(ResampleTest, AStartHearsNothingBeforeItsFrame)
{
    const Tones tones = {{0.03, 6000.0, 0.5}, {0.31, 5000.0, 1.7}, {0.44, 4000.0, 0.9}};
    constexpr DWORD kRate = 22050;
    constexpr int kFrames = 600;
    constexpr int kMoved = 250;
    constexpr std::uint32_t kHeard = 300;
    const std::vector<std::int16_t> samples = SampleTones(tones, 2, 0, kFrames);
    IDirectSoundBuffer* looping = MakeSource(samples, 2, kRate);
    const std::vector<std::int16_t> following(samples.begin() + 2 * kMoved, samples.end());
    IDirectSoundBuffer* whole = MakeSource(samples, 2, kRate);
    IDirectSoundBuffer* rest = MakeSource(following, 2, kRate);
    ASSERT_TRUE(looping != nullptr && whole != nullptr && rest != nullptr);
    const auto playAlone = [](IDirectSoundBuffer* voice, const DWORD flags) {
        EXPECT_EQ(voice->Play(0, 0, flags), DS_OK);
        const Frames out = Render(kHeard);
        EXPECT_EQ(voice->Stop(), DS_OK);
        return out;
    };
    EXPECT_EQ(playAlone(looping, DSBPLAY_LOOPING), playAlone(whole, 0));
    ASSERT_EQ(looping->SetCurrentPosition(kMoved * 4), DS_OK);
    EXPECT_EQ(playAlone(looping, DSBPLAY_LOOPING), playAlone(rest, 0));
}

// A caller fills a looping buffer ahead of the voice from the write cursor on: what it writes
// there is heard as if the buffer had held it from the start, at the output rate and off it.
// The frame before the cursor is taken already, so a write from there is not.
TEST_F(ResampleTest, DataWrittenAtTheWriteCursorIsHeardInItsPlace)
{
    const Tones held = {{0.021, 6000.0, 0.3}, {0.17, 4000.0, 1.2}, {0.38, 2000.0, 2.2}};
    const Tones written = {{0.043, 5000.0, 2.1}, {0.31, 3000.0, 0.6}};
    constexpr int kFrames = 4000;
    constexpr int kWritten = 600;
    constexpr std::uint32_t kBefore = 701;  // output frames before the write
    constexpr std::uint32_t kAfter = 1500;
    const std::vector<std::int16_t> samples = SampleTones(held, 2, 0, kFrames);
    const std::vector<std::int16_t> news = SampleTones(written, 2, 0, kWritten);
    // The voice alone: kBefore frames, then news written at a frame (when given), then kAfter.
    const auto play = [this](const std::vector<std::int16_t>& source, const DWORD rate,
                          const std::vector<std::int16_t>* data, const int at, DWORD& writeCursor) {
        IDirectSoundBuffer* voice = MakeSource(source, 2, rate);
        EXPECT_NE(voice, nullptr);
        if (voice == nullptr) {
            return Frames{};
        }
        EXPECT_EQ(voice->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
        Frames out = Render(kBefore);
        DWORD playCursor = 0;
        EXPECT_EQ(voice->GetCurrentPosition(&playCursor, &writeCursor), DS_OK);
        if (data != nullptr) {
            Write(voice, static_cast<DWORD>(at * 4), data->data(), static_cast<DWORD>(data->size() * 2));
        }
        const Frames more = Render(kAfter);
        EXPECT_EQ(voice->Stop(), DS_OK);
        out.insert(out.end(), more.begin(), more.end());
        return out;
    };
    const auto spliced = [&](const int at) {
        std::vector<std::int16_t> made = samples;
        std::copy(news.begin(), news.end(), made.begin() + 2 * at);
        return made;
    };
    for (const DWORD rate : {22050u, 48000u, 11025u, 44100u}) {
        DWORD cursor = 0;
        play(samples, rate, nullptr, 0, cursor);
        ASSERT_EQ(cursor % 4, 0u);
        const auto at = static_cast<int>(cursor / 4);
        ASSERT_LT(at + kWritten, kFrames) << rate;
        DWORD unused = 0;
        EXPECT_EQ(play(samples, rate, &news, at, unused), play(spliced(at), rate, nullptr, 0, unused)) << rate;
        EXPECT_NE(play(samples, rate, &news, at - 1, unused), play(spliced(at - 1), rate, nullptr, 0, unused)) << rate;
    }
}

} // namespace
