// bench-libs: compat_dsound
// The mixer's cost per voice: eight looping voices of one source rate (16-bit, stereo or mono,
// a few seconds of a sum of tones) rendered offline in blocks of 1024 frames, as the sound
// device's callback asks for them. The counter "per_voice_sample" is the time of one output
// frame of one voice; "per_voice_sample_quiet" renders the same block with no voice playing, so
// their difference is the voice's own work.
#include "compat/dsound/DSound.h"
#include "compat/dsound/DSoundTest.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Renders blocks through the offline DirectSound device with eight buffers loaded, and turns the
// time of a block into the time of one voice's frame. main registers a run for each source format
// and one more with the voices stopped. A run asks for offline mode before it creates the device,
// loads the same tones into its buffers, and after the timed loop releases the buffers ahead of
// the device.
constexpr int kVoices = 8;
constexpr std::uint32_t kBlockFrames = 1024;

struct Source {
    std::uint32_t rate;
    int channels;
};

// Samples are interleaved: channel 0 carries 440 Hz and channel 1 550 Hz, each with a second tone
// at 0.37 of the source rate (2960 Hz at 8000), which stays under the half where it would alias.
std::vector<std::int16_t> Tones(const Source& source, const std::uint32_t frames)
{
    std::vector<std::int16_t> samples;
    samples.reserve(static_cast<std::size_t>(frames) * source.channels);
    for (std::uint32_t frame = 0; frame < frames; ++frame) {
        const double t = static_cast<double>(frame) / source.rate;
        for (int channel = 0; channel < source.channels; ++channel) {
            const double value = 6000.0 * std::sin(2.0 * std::numbers::pi * (440.0 + 110.0 * channel) * t)
                + 3000.0 * std::sin(2.0 * std::numbers::pi * 0.37 * source.rate * t);
            // The two tones reach 6000 + 3000 = 9000 at most, so the sum fits 16 bits without a
            // clamp.
            samples.push_back(static_cast<std::int16_t>(std::lrint(value)));
        }
    }
    return samples;
}

// Returns a filled buffer that the caller must Release, or null; a buffer that cannot be locked is
// released here.
IDirectSoundBuffer* MakeBuffer(IDirectSound8& device, const Source& source, const std::vector<std::int16_t>& samples)
{
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<WORD>(source.channels);
    format.nSamplesPerSec = source.rate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = static_cast<WORD>(source.channels * 2);
    // Needs the block size set just above: 22050 Hz stereo has 4 bytes a frame, so 88200 bytes a
    // second.
    format.nAvgBytesPerSec = source.rate * format.nBlockAlign;
    DSBUFFERDESC description{};
    description.dwSize = sizeof(description);
    description.dwBufferBytes = static_cast<DWORD>(samples.size() * 2);
    description.lpwfxFormat = &format;
    IDirectSoundBuffer* buffer = nullptr;
    if (device.CreateSoundBuffer(&description, &buffer, nullptr) != DS_OK) {
        return nullptr;
    }
    void* region = nullptr;
    DWORD bytes = 0;
    // The lock starts at 0 and spans the whole buffer, so it cannot wrap and the second region is
    // left out.
    if (buffer->Lock(0, description.dwBufferBytes, &region, &bytes, nullptr, nullptr, 0) != DS_OK) {
        buffer->Release();
        return nullptr;
    }
    std::memcpy(region, samples.data(), bytes);
    buffer->Unlock(region, bytes, nullptr, 0);
    return buffer;
}

void BenchMix(benchmark::State& state, const Source source, const bool playing)
{
    DirectSoundTestOptions options;
    options.offline = true;
    SetDirectSoundTestOptions(options);
    IDirectSound8* device = nullptr;
    if (DirectSoundCreate8(nullptr, &device, nullptr) != DS_OK) {
        state.SkipWithError("the offline device did not open");
        return;
    }
    const std::vector<std::int16_t> samples = Tones(source, source.rate * 3);
    std::vector<IDirectSoundBuffer*> voices;
    for (int i = 0; i < kVoices; ++i) {
        IDirectSoundBuffer* voice = MakeBuffer(*device, source, samples);
        if (voice == nullptr) {
            // The error keeps the timed loop below from running, while the break still leads to
            // the release of the voices already made.
            state.SkipWithError("a buffer was refused");
            break;
        }
        voice->SetVolume(-600);
        voice->SetPan(-1000 + 250 * i);
        voice->SetCurrentPosition(static_cast<DWORD>(i * 4001 * source.channels * 2));
        if (playing) {
            voice->Play(0, 0, DSBPLAY_LOOPING);
        }
        voices.push_back(voice);
    }
    std::vector<std::int16_t> out(kBlockFrames * 2);
    for (auto _ : state) {
        RenderDirectSoundOffline(out.data(), kBlockFrames);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // A block is 1024 x 8 = 8192 voice frames. The rate flag multiplies this by the iterations and
    // divides by the time, and the invert flag turns the result into seconds per frame: a block of
    // 81.92 us gives 10 ns.
    const double voiceFrames = static_cast<double>(kBlockFrames) * kVoices;
    state.counters[playing ? "per_voice_sample" : "per_voice_sample_quiet"] =
        benchmark::Counter(voiceFrames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    for (IDirectSoundBuffer* voice : voices) {
        voice->Release();
    }
    device->Release();
    SetDirectSoundTestOptions(DirectSoundTestOptions{});
}

}  // namespace

int main(int argc, char** argv)
{
    const Source sources[] = {{8000, 1}, {11025, 1}, {16000, 1}, {22050, 1}, {22050, 2}, {24000, 1}, {32000, 2},
        {44100, 2}, {44100, 1}, {48000, 2}};
    for (const Source& source : sources) {
        const std::string name = "mix/" + std::to_string(source.rate) + (source.channels == 2 ? "_stereo" : "_mono");
        benchmark::RegisterBenchmark(name.c_str(), BenchMix, source, true);
    }
    // The quiet run divides by the same eight voices although none plays, so its figure can be
    // subtracted directly from the others.
    benchmark::RegisterBenchmark("mix/quiet", BenchMix, Source{22050, 1}, false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
