// bench-libs: audio
// Decodes the same MPEG-1 layer III stereo files with the engine's decoder and with libmpg123
// (16-bit output, whole file in memory) and reports the time ratio.
#include "audio/mpeg/MpegAudioPipe.h"
#include "audio/pipe/FilePipe.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#if __has_include(<mpg123.h>)
#include <mpg123.h>
#define CALDREVIN_HAVE_MPG123 1
#endif

namespace {

class BytesStream : public Stream {
public:
    explicit BytesStream(const std::vector<u8>& content) : bytes(content) {}
    bool Open(const char*, i32) override { return true; }
    void Close() override {}
    u32 Read(void* buffer, u32 count) override
    {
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

std::vector<Input> g_inputs;

void WriteWav(const std::string& path, const int rate, const double seconds)
{
    std::vector<i16> samples;
    const long frames = static_cast<long>(rate * seconds);
    unsigned noise = 1;
    for (long i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        noise = noise * 1664525u + 1013904223u;
        const double hiss = (static_cast<double>(noise >> 9) / 4194304.0 - 1.0) * 0.05;
        const double left = 0.3 * std::sin(2 * std::numbers::pi * 440 * t) + 0.2 * std::sin(2 * std::numbers::pi * (300 + 3000 * std::fmod(t, 1.0)) * t) + hiss;
        const double right = 0.3 * std::sin(2 * std::numbers::pi * 550 * t + 1) + hiss;
        samples.push_back(static_cast<i16>(left * 32767));
        samples.push_back(static_cast<i16>(right * 32767));
    }
    const u32 dataBytes = static_cast<u32>(samples.size() * 2);
    std::ofstream out(path, std::ios::binary);
    auto u32le = [&out](u32 v) { out.put(static_cast<char>(v)).put(static_cast<char>(v >> 8)).put(static_cast<char>(v >> 16)).put(static_cast<char>(v >> 24)); };
    auto u16le = [&out](u32 v) { out.put(static_cast<char>(v)).put(static_cast<char>(v >> 8)); };
    out.write("RIFF", 4);
    u32le(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32le(16);
    u16le(1);
    u16le(2);
    u32le(static_cast<u32>(rate));
    u32le(static_cast<u32>(rate * 4));
    u16le(4);
    u16le(16);
    out.write("data", 4);
    u32le(dataBytes);
    out.write(reinterpret_cast<const char*>(samples.data()), dataBytes);
}

void PrepareInputs()
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "caldrevin_bench_mpeg";
    std::filesystem::create_directories(dir);
    const std::string wav = (dir / "source.wav").string();
    WriteWav(wav, 44100, 20.0);
    for (const int kbps : {128, 192, 320}) {
        const std::string mp3 = (dir / ("stereo_" + std::to_string(kbps) + ".mp3")).string();
        const std::string command = "lame --quiet -t -m s -b " + std::to_string(kbps) + " '" + wav + "' '" + mp3 + "'";
        if (std::system(command.c_str()) != 0) {
            continue;
        }
        std::ifstream in(mp3, std::ios::binary);
        g_inputs.push_back({"l3_stereo_" + std::to_string(kbps) + "k",
                            std::vector<u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>())});
    }
}

size_t DecodeOurs(const std::vector<u8>& bytes, std::vector<u8>& out)
{
    BytesStream stream(bytes);
    FilePipe file;
    file.OpenStream(&stream);
    MpegAudioPipe decoder;
    i32 rate = 0;
    bool stereo = false;
    if (decoder.Open(&file, &rate, &stereo, 1, 0, 0) != 0) {
        return 0;
    }
    size_t total = 0;
    for (u32 got = 0; (got = decoder.Read(out.data(), static_cast<u32>(out.size()))) > 0;) {
        total += got;
    }
    return total;
}

#ifdef CALDREVIN_HAVE_MPG123
size_t DecodeMpg123(const std::vector<u8>& bytes, std::vector<u8>& out)
{
    int error = 0;
    mpg123_handle* handle = mpg123_new(nullptr, &error);
    mpg123_param(handle, MPG123_FLAGS, MPG123_IGNORE_INFOFRAME | MPG123_QUIET, 0.0);
    mpg123_open_feed(handle);
    mpg123_feed(handle, bytes.data(), bytes.size());
    size_t total = 0;
    for (;;) {
        size_t done = 0;
        const int result = mpg123_read(handle, out.data(), out.size(), &done);
        total += done;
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

template <typename Decode>
double BestSeconds(Decode decode, const std::vector<u8>& bytes)
{
    std::vector<u8> out(1 << 16);
    double best = 1e9;
    for (int run = 0; run < 7; ++run) {
        const auto start = std::chrono::steady_clock::now();
        decode(bytes, out);
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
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
    for (const Input& input : g_inputs) {
        const double ours = BestSeconds(DecodeOurs, input.bytes);
        const double theirs = BestSeconds(DecodeMpg123, input.bytes);
        std::printf("%s: ours %.2f ms, libmpg123 %.2f ms, ratio %.2f\n", input.name.c_str(), ours * 1e3,
                    theirs * 1e3, ours / theirs);
    }
#endif
    return 0;
}
