// bench-libs: audio
// Decodes the same 60-second streams (layer III stereo at three bitrates, layer III mono at
// 22.05 kHz, layer II stereo and mono) with the engine's decoder and with libmpg123 (16-bit
// output, whole file in memory), checks that our float output keeps its signal-to-noise ratio
// against libmpg123's, and reports the time ratios.
#include "audio/mpeg/MpegAudioPipe.h"
#include "audio/pipe/FilePipe.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#if __has_include(<mpg123.h>)
#include <mpg123.h>
// Gates every use of libmpg123 below. Without its header the program still times the engine's
// decoder, but main returns 0 with no accuracy check and no ratios.
#define CALDREVIN_HAVE_MPG123 1
#endif

namespace {

// A read-only stream over a byte vector it borrows, so the vector must outlive it and keep its
// contents. Open leaves the position as it is, and Write takes nothing and reports 0 bytes.
class BytesStream : public Stream {
public:
    explicit BytesStream(const std::vector<u8>& content) : bytes(content) {}
    bool Open(const char*, i32) override { return true; }
    void Close() override {}
    u32 Read(void* buffer, u32 count) override
    {
        // The subtraction cannot wrap, since Seek clamps the position to the size and Read
        // advances it by no more than what is left. With 10 bytes and the position at 8, a request
        // for 4 gives 2, and the next gives 0.
        const u32 n = std::min<u32>(count, static_cast<u32>(bytes.size()) - position);
        if (n > 0) {
            std::memcpy(buffer, bytes.data() + position, n);
        }
        position += n;
        return n;
    }
    u32 Write(const void*, u32) override { return 0; }
    u32 Tell() const override { return position; }
    u32 GetSize() const override { return static_cast<u32>(bytes.size()); }
    u32 Seek(i32 offset, i32 origin) override
    {
        // An origin other than current or end counts from the start. With 1000 bytes, -10 from the
        // end gives 990, while -2000 gives -1000, which the clamp turns into 0.
        i64 target = offset + (origin == kSeekFromCurrent ? position : (origin == kSeekFromEnd ? bytes.size() : 0));
        position = static_cast<u32>(std::clamp<i64>(target, 0, static_cast<i64>(bytes.size())));
        return position;
    }

private:
    const std::vector<u8>& bytes;
    u32 position = 0;
};

struct Input {
    std::string name;
    std::vector<u8> bytes;
};

// Filled by PrepareInputs before main registers the benchmarks, which keep pointers to its
// elements. Adding an input after that could move the elements and leave those pointers dangling.
std::vector<Input> g_inputs;

constexpr double kSeconds = 60.0;
constexpr double kLeastSnrDb = 55.0;

// Writes a 16-bit PCM WAV of tones and noise. The noise starts from a fixed seed, so equal
// arguments give the same signal on each run.
void WriteWav(const std::string& path, const int rate, const int channels, const double seconds)
{
    std::vector<i16> samples;
    const long frames = static_cast<long>(rate * seconds);
    unsigned noise = 1;
    for (long i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        noise = noise * 1664525u + 1013904223u;
        // The shift leaves 23 bits, 0 to 8388607. Divided by 4194304 and lowered by 1 they span -1
        // to just under 1, so the hiss stays within 0.05.
        const double hiss = (static_cast<double>(noise >> 9) / 4194304.0 - 1.0) * 0.05;
        // The amplitudes add up to at most 0.3 + 0.2 + 0.05 = 0.55, about 18022 after scaling, so
        // the conversion to i16 cannot overflow. The second tone's factor climbs from 300 towards
        // 3300 and drops back at each whole second.
        const double left = 0.3 * std::sin(2 * std::numbers::pi * 440 * t) + 0.2 * std::sin(2 * std::numbers::pi * (300 + 3000 * std::fmod(t, 1.0)) * t) + hiss;
        const double right = 0.3 * std::sin(2 * std::numbers::pi * 550 * t + 1) + hiss;
        samples.push_back(static_cast<i16>(left * 32767));
        if (channels == 2) {
            samples.push_back(static_cast<i16>(right * 32767));
        }
    }
    const u32 dataBytes = static_cast<u32>(samples.size() * 2);
    const u32 blockAlign = static_cast<u32>(2 * channels);
    std::ofstream out(path, std::ios::binary);
    // The header fields go out low byte first, as WAV requires, whatever the byte order of the
    // machine.
    auto u32le = [&out](u32 v) { out.put(static_cast<char>(v)).put(static_cast<char>(v >> 8)).put(static_cast<char>(v >> 16)).put(static_cast<char>(v >> 24)); };
    auto u16le = [&out](u32 v) { out.put(static_cast<char>(v)).put(static_cast<char>(v >> 8)); };
    out.write("RIFF", 4);
    // The RIFF size leaves out its own 8-byte header: 4 bytes of "WAVE", 24 of the format chunk
    // and 8 of the data chunk's header make the 36.
    u32le(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32le(16);
    u16le(1);
    u16le(static_cast<u32>(channels));
    u32le(static_cast<u32>(rate));
    u32le(static_cast<u32>(rate) * blockAlign);
    u16le(blockAlign);
    u16le(16);
    out.write("data", 4);
    u32le(dataBytes);
    out.write(reinterpret_cast<const char*>(samples.data()), dataBytes);
}

struct StreamRecipe {
    const char* name;
    int rate;
    int channels;
    const char* encoder;  // the command before the input and output paths
};

// Encodes each recipe anew on every run. A recipe whose encoder fails is reported and left out, so
// the others can still be measured.
void PrepareInputs()
{
    const StreamRecipe recipes[] = {
        {"l3_stereo_128k", 44100, 2, "lame --quiet -t -m s -b 128"},
        {"l3_stereo_192k", 44100, 2, "lame --quiet -t -m s -b 192"},
        {"l3_stereo_320k", 44100, 2, "lame --quiet -t -m s -b 320"},
        {"l3_mono_22k", 22050, 1, "lame --quiet -t -m m -b 64"},
        {"l2_stereo_192k", 44100, 2, "twolame --quiet -b 192 -m s"},
        {"l2_mono_64k", 44100, 1, "twolame --quiet -b 64 -m m"},
    };
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "caldrevin_bench_mpeg";
    std::filesystem::create_directories(dir);
    for (const StreamRecipe& recipe : recipes) {
        const std::string wav =
            (dir / ("source_" + std::to_string(recipe.rate) + "_" + std::to_string(recipe.channels) + ".wav")).string();
        // The name carries only the rate and the channels, so the four 44100 Hz stereo recipes
        // share one source. A source left by an earlier run is reused too: after a change to
        // kSeconds or to the signal, delete it for the change to take effect.
        if (!std::filesystem::exists(wav)) {
            WriteWav(wav, recipe.rate, recipe.channels, kSeconds);
        }
        const std::string encoded = (dir / (std::string(recipe.name) + ".mpa")).string();
        // The quotes keep a space in the temporary folder's path from splitting the argument.
        const std::string command = std::string(recipe.encoder) + " '" + wav + "' '" + encoded + "'";
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "mpeg_decode: %s failed\n", command.c_str());
            continue;
        }
        std::ifstream in(encoded, std::ios::binary);
        g_inputs.push_back({recipe.name, std::vector<u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())});
    }
}

// The buffer is scratch space that each read overwrites, and its size sets how much is asked for
// at once. Without a float vector the result is the count of bytes. With one, the output is taken
// as f32, appended to it, and the result is the vector's length, so the caller must pick the
// format to match. A failed open gives 0.
size_t DecodeOurs(const std::vector<u8>& bytes, std::vector<u8>& out, const i32 format = 1,
                  std::vector<f32>* const floats = nullptr)
{
    // Locals are destroyed in reverse order, so the decoder goes before the pipe it reads from,
    // and the pipe before the stream.
    BytesStream stream(bytes);
    FilePipe file;
    file.OpenStream(&stream);
    MpegAudioPipe decoder;
    i32 rate = 0;
    bool stereo = false;
    if (decoder.Open(&file, &rate, &stereo, format, 0, 0) != 0) {
        return 0;
    }
    if (floats != nullptr) {
        for (u32 got = 0; (got = decoder.Read(out.data(), static_cast<u32>(out.size()))) > 0;) {
            const std::size_t first = floats->size();
            // Only whole floats are kept: 10 bytes would add 2 floats and drop the last 2 bytes.
            floats->resize(first + got / 4);
            std::memcpy(floats->data() + first, out.data(), (got / 4) * 4);
        }
        return floats->size();
    }
    size_t total = 0;
    for (u32 got = 0; (got = decoder.Read(out.data(), static_cast<u32>(out.size()))) > 0;) {
        total += got;
    }
    return total;
}

#ifdef CALDREVIN_HAVE_MPG123
size_t DecodeMpg123(const std::vector<u8>& bytes, std::vector<u8>& out, std::vector<f32>* const floats = nullptr)
{
    int error = 0;
    mpg123_handle* handle = mpg123_new(nullptr, &error);
    const long floatFlag = floats != nullptr ? MPG123_FORCE_FLOAT : 0;
    mpg123_param(handle, MPG123_FLAGS, MPG123_IGNORE_INFOFRAME | MPG123_QUIET | floatFlag, 0.0);
    if (floats != nullptr) {
        // Gapless decoding would trim the encoder's delay and padding, and the samples would no
        // longer line up index by index with ours in SnrDb.
        mpg123_param(handle, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0);
    }
    mpg123_open_feed(handle);
    mpg123_feed(handle, bytes.data(), bytes.size());
    size_t total = 0;
    for (;;) {
        size_t done = 0;
        const int result = mpg123_read(handle, out.data(), out.size(), &done);
        // Counted before the result is looked at, because the call that ends the loop may still
        // have delivered samples.
        total += done;
        if (floats != nullptr) {
            const std::size_t first = floats->size();
            floats->resize(first + done / 4);
            std::memcpy(floats->data() + first, out.data(), (done / 4) * 4);
        }
        // A new format is announced before the first samples, so it must not end the loop. Once
        // the fed bytes are used up, the read asks for more, and that ends it.
        if (result != MPG123_OK && result != MPG123_NEW_FORMAT) {
            break;
        }
    }
    mpg123_delete(handle);
    return total;
}
#endif

void BenchOurs(benchmark::State& state, const Input* input)
{
    // Allocated outside the loop, so its cost is not timed. Opening and tearing down a decoder is,
    // as each iteration calls DecodeOurs afresh.
    std::vector<u8> out(1 << 16);
    for (auto _ : state) {
        benchmark::DoNotOptimize(DecodeOurs(input->bytes, out));
    }
}

#ifdef CALDREVIN_HAVE_MPG123
void BenchMpg123(benchmark::State& state, const Input* input)
{
    std::vector<u8> out(1 << 16);
    for (auto _ : state) {
        benchmark::DoNotOptimize(DecodeMpg123(input->bytes, out));
    }
}
#endif

#ifdef CALDREVIN_HAVE_MPG123
// Signal-to-noise ratio in dB of our float output against libmpg123's (in 16-bit units).
double SnrDb(const std::vector<u8>& bytes)
{
    std::vector<u8> out(1 << 16);
    std::vector<f32> ours;
    std::vector<f32> reference;
    DecodeOurs(bytes, out, 0, &ours);
    DecodeMpg123(bytes, out, &reference);
    // Only the common length is compared. If either decoder gave nothing, the 0 dB returned fails
    // the limit in main.
    const std::size_t count = std::min(ours.size(), reference.size());
    if (count == 0) {
        return 0.0;
    }
    double signal = 0.0;
    double noise = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        // libmpg123's floats have full scale at 1.0, so they are brought to the 16-bit units of
        // ours.
        const double expected = static_cast<double>(reference[i]) * 32768.0;
        signal += expected * expected;
        noise += (expected - ours[i]) * (expected - ours[i]);
    }
    // A noise power of a millionth of the signal's gives 60 dB. Identical outputs would divide by
    // zero, so they count as 200 dB.
    return noise == 0.0 ? 200.0 : 10.0 * std::log10(signal / noise);
}
#endif

struct BestPair {
    double ours;
    double theirs;
};

// The best processor time of several runs of each decoder, the runs taking turns so that a
// change in the load of the machine weighs on both alike; on a loaded machine processor time
// leaves out the waits for a core.
template <typename Ours, typename Theirs>
BestPair BestSeconds(Ours ours, Theirs theirs, const std::vector<u8>& bytes)
{
    constexpr int kRuns = 9;
    std::vector<u8> out(1 << 16);
    BestPair best{1e9, 1e9};
    const auto time = [&](const auto& decode) {
        const std::clock_t start = std::clock();
        // No float vector is passed, so copying samples out is not part of the time.
        decode(bytes, out, nullptr);
        return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    };
    for (int run = 0; run < kRuns; ++run) {
        // The smallest time is kept, since disturbances only add to a run.
        best.ours = std::min(best.ours, time(ours));
        best.theirs = std::min(best.theirs, time(theirs));
    }
    return best;
}

}  // namespace

int main(int argc, char** argv)
{
    PrepareInputs();
    if (g_inputs.empty()) {
        std::fprintf(stderr, "mpeg_decode: lame is needed to make the inputs\n");
        return 1;
    }
#ifdef CALDREVIN_HAVE_MPG123
    mpg123_init();
#endif
    for (const Input& input : g_inputs) {
        benchmark::RegisterBenchmark(("ours/" + input.name).c_str(), BenchOurs, &input)->Unit(benchmark::kMillisecond);
#ifdef CALDREVIN_HAVE_MPG123
        benchmark::RegisterBenchmark(("mpg123/" + input.name).c_str(), BenchMpg123, &input)->Unit(benchmark::kMillisecond);
#endif
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
#ifdef CALDREVIN_HAVE_MPG123
    bool accurate = true;
    for (const Input& input : g_inputs) {
        const double snr = SnrDb(input.bytes);
        std::printf("%s: SNR against libmpg123 %.1f dB (at least %.0f)\n", input.name.c_str(), snr, kLeastSnrDb);
        // A stream below the limit does not stop the run: the remaining figures and the time
        // ratios are still printed before the program returns 1.
        accurate = accurate && snr >= kLeastSnrDb;
    }
    // BestSeconds passes a float vector third, where DecodeOurs takes its format, so this wrapper
    // drops it and leaves the format at its default.
    const auto ours = [](const std::vector<u8>& bytes, std::vector<u8>& out, std::vector<f32>*) {
        return DecodeOurs(bytes, out);
    };
    const auto theirs = [](const std::vector<u8>& bytes, std::vector<u8>& out, std::vector<f32>* const floats) {
        return DecodeMpg123(bytes, out, floats);
    };
    for (const Input& input : g_inputs) {
        const BestPair best = BestSeconds(ours, theirs, input.bytes);
        // A ratio below 1 means the engine's decoder was faster: 30 ms against 40 ms prints 0.75.
        std::printf("%s: ours %.2f ms, libmpg123 %.2f ms, ratio %.2f\n", input.name.c_str(), best.ours * 1e3,
                    best.theirs * 1e3, best.ours / best.theirs);
    }
    if (!accurate) {
        std::fprintf(stderr, "mpeg_decode: a stream lost accuracy against libmpg123\n");
        return 1;
    }
#endif
    return 0;
}
