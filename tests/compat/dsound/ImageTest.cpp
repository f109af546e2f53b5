// Slower sources resampled to the output rate leave nothing above their half rate: the spectrum
// of the output there stays 80 dB below the strongest line of the signal, for a tone just
// under the half rate, a sweep across the band and a speech-like sound with noise up to it.
#include "tests/compat/dsound/OfflineMixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <vector>

namespace {

using namespace dsound_test;

constexpr double kOutputRate = 44100.0;
constexpr std::size_t kBlock = 8192;
constexpr double kFloorDb = 80.0;
constexpr double kPeak = 20000.0;

using Signal = std::vector<double>;

// A tone at 0.48 of the source rate, a whole number of cycles long, for a seamless loop.
Signal ToneBelowHalfRate(const std::uint32_t)
{
    Signal made(1000);
    for (std::size_t n = 0; n < made.size(); ++n) {
        made[n] = kPeak * std::sin(2.0 * std::numbers::pi * 0.48 * static_cast<double>(n) + 0.3);
    }
    return made;
}

// A sweep from 0.01 to 0.49 of the source rate and back in about a second, a whole number of
// cycles long, for a seamless loop.
Signal Sweep(const std::uint32_t rate)
{
    Signal made(rate / 4 * 4);
    const double frames = static_cast<double>(made.size());
    for (std::size_t n = 0; n < made.size(); ++n) {
        const double t = static_cast<double>(n) / frames;
        const double rising = std::min(t, 0.5);
        const double falling = std::max(t - 0.5, 0.0);
        const double cycles = frames * (0.01 * t + 0.48 * (rising * rising - falling * falling + falling));
        made[n] = kPeak * std::sin(2.0 * std::numbers::pi * cycles);
    }
    return made;
}

// A two-pole resonance at hertz with a bandwidth, run over the signal in place.
void Resonate(Signal& signal, const double hertz, const double bandwidth, const double rate)
{
    const double radius = std::exp(-std::numbers::pi * bandwidth / rate);
    const double a1 = 2.0 * radius * std::cos(2.0 * std::numbers::pi * hertz / rate);
    const double a2 = -radius * radius;
    double y1 = 0.0;
    double y2 = 0.0;
    for (double& x : signal) {
        const double y = (1.0 - radius) * x + a1 * y1 + a2 * y2;
        y2 = y1;
        y1 = y;
        x = y;
    }
}

// Speech-like: a vowel of pulses at a gliding pitch through formants under 0.45 of the rate,
// then a hiss of differenced noise that is strongest at the half rate, then the vowel again,
// looped.
Signal SpeechLike(const std::uint32_t rate)
{
    const double frames = static_cast<double>(rate);
    Signal voiced(rate / 2, 0.0);
    double phase = 0.0;
    for (std::size_t n = 0; n < voiced.size(); ++n) {
        phase += (110.0 + 60.0 * static_cast<double>(n) / static_cast<double>(voiced.size())) / frames;
        if (phase >= 1.0) {
            phase -= 1.0;
            voiced[n] = 1.0;
        }
    }
    for (const double formant : {700.0, 1220.0, 2600.0, 3400.0, 4500.0, 6000.0}) {
        if (formant < 0.45 * frames) {
            Resonate(voiced, formant, 120.0, frames);
        }
    }
    Signal hiss(rate / 4, 0.0);
    std::uint32_t seed = 2024;
    double last = 0.0;
    for (double& sample : hiss) {
        seed = seed * 1664525u + 1013904223u;
        const double noise = static_cast<double>(seed >> 8) / 16777216.0 - 0.5;
        sample = noise - last;
        last = noise;
    }
    Signal made;
    for (const Signal* part : {&voiced, &hiss, &voiced}) {
        double largest = 0.0;
        for (const double sample : *part) {
            largest = std::max(largest, std::abs(sample));
        }
        for (const double sample : *part) {
            made.push_back(kPeak * sample / largest);
        }
    }
    return made;
}

void Transform(std::vector<std::complex<double>>& values)
{
    const std::size_t size = values.size();
    for (std::size_t i = 1, j = 0; i < size; ++i) {
        std::size_t bit = size >> 1;
        for (; (j & bit) != 0; bit >>= 1) {
            j ^= bit;
        }
        j |= bit;
        if (i < j) {
            std::swap(values[i], values[j]);
        }
    }
    for (std::size_t length = 2; length <= size; length <<= 1) {
        const std::complex<double> turn = std::polar(1.0, -2.0 * std::numbers::pi / static_cast<double>(length));
        for (std::size_t start = 0; start < size; start += length) {
            std::complex<double> w = 1.0;
            for (std::size_t k = 0; k < length / 2; ++k) {
                const std::complex<double> even = values[start + k];
                const std::complex<double> odd = values[start + k + length / 2] * w;
                values[start + k] = even + odd;
                values[start + k + length / 2] = even - odd;
                w *= turn;
            }
        }
    }
}

// The strongest bins of the left channel below and above a frequency, over blocks of the output
// under a Blackman-Harris window (its leakage lies 92 dB down).
struct Strongest {
    double below = 0.0;
    double above = 0.0;
    double aboveHertz = 0.0;
};

Strongest StrongestBins(const Frames& out, const double cutHertz)
{
    Strongest strongest;
    const double binHertz = kOutputRate / static_cast<double>(kBlock);
    // Past the window's main lobe of whatever lies at the cut.
    const auto firstAbove = static_cast<std::size_t>(std::ceil(cutHertz / binHertz)) + 4;
    for (std::size_t start = 0; start + kBlock <= out.size() / 2; start += kBlock / 2) {
        std::vector<std::complex<double>> values(kBlock);
        for (std::size_t n = 0; n < kBlock; ++n) {
            const double x = 2.0 * std::numbers::pi * static_cast<double>(n) / static_cast<double>(kBlock);
            const double window =
                0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2.0 * x) - 0.01168 * std::cos(3.0 * x);
            values[n] = window * out[2 * (start + n)];
        }
        Transform(values);
        for (std::size_t bin = 1; bin <= kBlock / 2; ++bin) {
            const double magnitude = std::abs(values[bin]);
            if (bin >= firstAbove && magnitude > strongest.above) {
                strongest.above = magnitude;
                strongest.aboveHertz = static_cast<double>(bin) * binHertz;
            }
            strongest.below = std::max(strongest.below, bin < firstAbove ? magnitude : 0.0);
        }
    }
    return strongest;
}

class ImageTest : public OfflineMixerTest {};

TEST_F(ImageTest, NothingAboveTheSourcesHalfRateComesOutWithinEightyDecibelsOfTheSignal)
{
    struct Kind {
        const char* name;
        Signal (*make)(std::uint32_t rate);
    };
    const Kind kinds[] = {{"tone at 0.48", ToneBelowHalfRate}, {"sweep", Sweep}, {"speech", SpeechLike}};
    for (const std::uint32_t rate : {8000u, 11025u, 16000u, 22050u, 32000u}) {
        for (const Kind& kind : kinds) {
            const Signal signal = kind.make(rate);
            std::vector<std::int16_t> samples;
            for (const double value : signal) {
                samples.push_back(static_cast<std::int16_t>(std::lrint(value)));
            }
            IDirectSoundBuffer* voice =
                MakeBuffer(samples.data(), static_cast<DWORD>(samples.size() * 2), 1, 16, rate);
            ASSERT_NE(voice, nullptr);
            // Looped, so that the voice's start lies before the blocks and it never ends.
            ASSERT_EQ(voice->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
            Render(kBlock / 4);
            const auto frames = std::max(4 * kBlock, static_cast<std::size_t>(signal.size() * kOutputRate / rate));
            const Frames out = Render(static_cast<std::uint32_t>(frames));
            ASSERT_EQ(voice->Stop(), DS_OK);
            const Strongest strongest = StrongestBins(out, rate / 2.0);
            EXPECT_GE(20.0 * std::log10(strongest.below / strongest.above), kFloorDb)
                << kind.name << " at " << rate << " Hz: strongest at " << strongest.aboveHertz << " Hz";
        }
    }
}

} // namespace
