// tool-libs:
// tonegen OUTPUT.wav RATE CHANNELS SECONDS: writes a 16-bit PCM WAV of a tone, a sweep and short
// noise bursts (transients that make encoders switch to short blocks).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace {

// Appends the low 16 bits of value, low byte first as WAV requires: 0x1234 becomes 34 12. Higher
// bits are dropped by the casts.
void PutU16(std::vector<unsigned char>& out, const unsigned value)
{
    out.push_back(static_cast<unsigned char>(value));
    out.push_back(static_cast<unsigned char>(value >> 8));
}

// The low half goes first, so all four bytes end up little-endian.
void PutU32(std::vector<unsigned char>& out, const unsigned value)
{
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: tonegen OUTPUT.wav RATE CHANNELS SECONDS\n");
        return 1;
    }
    const int rate = std::atoi(argv[2]);
    const int channels = std::atoi(argv[3]);
    const double seconds = std::atof(argv[4]);
    // Text that isn't a number parses as 0 and is rejected here. The upper limits cap the samples
    // at 600 * 96000 * 2 * 2 = 230,400,000 bytes, which fits the 32-bit size fields.
    if (rate < 8000 || rate > 96000 || channels < 1 || channels > 2 || seconds <= 0.0 || seconds > 600.0) {
        std::fprintf(stderr, "tonegen: bad rate, channel count or length\n");
        return 1;
    }
    const long frames = static_cast<long>(seconds * rate);
    // The fixed seed makes the noise sequence repeat on every run.
    std::uint32_t noise = 12345;
    auto nextNoise = [&noise]() {
        noise = noise * 1664525u + 1013904223u;
        // The top 24 bits, divided by 2^23 and shifted down by 1, give a value in [-1, 1).
        return static_cast<double>(noise >> 8) / 8388608.0 - 1.0;
    };
    std::vector<unsigned char> data;
    data.reserve(static_cast<size_t>(frames) * channels * 2);
    const double pi = std::numbers::pi;
    for (long i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double phaseInBurst = std::fmod(t * 4.0, 2.0);
        // True for 12.5 ms in every half second, first at t = 0.25; at 48000 Hz that is 600
        // frames.
        const bool burst = phaseInBurst >= 1.0 && phaseInBurst < 1.05;
        const double sweepTop = 0.4 * rate;
        const double sweep = 200.0 + (sweepTop - 200.0) * std::fmod(t, 2.0) / 2.0;
        for (int ch = 0; ch < channels; ++ch) {
            double value = ch == 0 ? 0.3 * std::sin(2.0 * pi * 440.0 * t) + 0.15 * std::sin(2.0 * pi * sweep * t)
                                   : 0.25 * std::sin(2.0 * pi * 660.0 * t + 1.0) + 0.1 * std::sin(2.0 * pi * sweep * 0.7 * t);
            if (burst) {
                // Each channel draws its own value, so stereo bursts differ between left and
                // right.
                value += 0.4 * nextNoise();
            }
            // Channel 0 peaks at 0.3 + 0.15 + 0.4 = 0.85, so the clamp matters only if the
            // amplitudes are raised.
            const long sample = std::lround(std::clamp(value, -1.0, 1.0) * 32767.0);
            // Negative samples wrap to two's complement: -1 is stored as FF FF.
            PutU16(data, static_cast<unsigned>(sample) & 0xFFFF);
        }
    }
    std::vector<unsigned char> out;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size excludes its own first 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8 for the
    // data header make 36.
    PutU32(out, 36 + static_cast<unsigned>(data.size()));
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutU32(out, 16);
    PutU16(out, 1);
    PutU16(out, static_cast<unsigned>(channels));
    PutU32(out, static_cast<unsigned>(rate));
    PutU32(out, static_cast<unsigned>(rate * channels * 2));
    PutU16(out, static_cast<unsigned>(channels * 2));
    PutU16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    PutU32(out, static_cast<unsigned>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    FILE* file = std::fopen(argv[1], "wb");
    // fclose is checked too, because buffered bytes may fail to be written only then.
    if (file == nullptr || std::fwrite(out.data(), 1, out.size(), file) != out.size() || std::fclose(file) != 0) {
        std::fprintf(stderr, "tonegen: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
