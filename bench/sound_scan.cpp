// bench-libs: audio
// Sound files that hold no MPEG frame, opened as a sound opens them: 16 MiB of zeros packed as
// the main menu's music, 4 GiB of zeros (a sparse file) read from disk, a RIFF header before
// 16 MiB of zeros, and two frames before 16 MiB of zeros decoded to its end; and 16 MiB of MPEG-2
// frames, which the three second bytes of MPEG-1 layer III do not find, opened. And 3 s of sound
// behind what other writers leave before the first frame (an encoder's tag with a cover, a tag of
// 1.5 MiB, a false sync, 900 KiB of random bytes), and 3 s of MPEG-2 layer III and of layer II
// behind a cover tag, opened and looped four times through. Each reports its time and, per open,
// the reads of the file and the bytes they gave. The files are written once below the temporary
// folder ("caldrevin_bench_scan").
#include "audio/MpegLocator.h"
#include "audio/pipe/DataPipe.h"
#include "platform/DiskFile.h"
#include "platform/FileHandle.h"
#include "platform/FileSystem.h"
#include "platform/PackageWriter.h"
#include "tools/common/SoundHeads.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr u32 kMenuBytes = 16u << 20;
constexpr u64 kHugeBytes = 4ull << 30;
constexpr const char* kMenuPath = "System\\screens\\menu.mp3";
constexpr const char* kRiffPath = "System\\screens\\riff.wav";
// Two frames, the first followed by the second as a sound's first frame must be.
constexpr const char* kFramesPath = "Headed\\frames.mp3";
// 3 s of silent frames behind heads, in a package of their own.
constexpr u32 kHeadedFrames = 115;
constexpr i32 kLoopPasses = 4;
struct HeadedSound {
    const char* benchmark;
    const char* path;
};
constexpr HeadedSound kHeadedSounds[] = {
    {"loop/packed_cover_tag_120KB", "Headed\\cover.mp3"},
    {"loop/packed_tag_1_5MiB", "Headed\\bigtag.mp3"},
    {"loop/packed_false_sync", "Headed\\falsesync.mp3"},
    {"loop/packed_random_900KiB", "Headed\\random.mp3"},
    {"loop/packed_mpeg2_22kHz_cover_tag_120KB", "Kinds\\mpeg2.mp3"},
    {"loop/packed_layer2_cover_tag_120KB", "Kinds\\layer2.mp2"},
};
constexpr const char* kMpeg2Path = "Kinds\\mpeg2_16MiB.mp3";
// Silent MPEG-2 layer III frames at 32 kbit/s and 22050 Hz, as speech is written (104 bytes,
// 26 ms), and layer II frames at 192 kbit/s and 48000 Hz (576 bytes, 24 ms).
const sound_heads::FrameKind kMpeg2Speech{sound_heads::FrameVersion::kMpeg2, 3, 32, 22050, true};
const sound_heads::FrameKind kLayer2{sound_heads::FrameVersion::kMpeg1, 2, 192, 48000};
constexpr int kThreeSecondsOf26Ms = 115;
constexpr int kThreeSecondsOf24Ms = 125;

// Counts the reads of the stream it wraps.
class CountingStream final : public Stream {
public:
    explicit CountingStream(Stream& wrapped) : inner(wrapped) {}

    bool Open(const char*, i32) override { return true; }
    void Close() override {}
    u32 Read(void* buffer, const u32 count) override
    {
        const u32 got = inner.Read(buffer, count);
        ++reads;
        bytes += got;
        return got;
    }
    u32 Write(const void*, u32) override { return 0; }
    u32 Tell() const override { return inner.Tell(); }
    u32 GetSize() const override { return inner.GetSize(); }
    u64 GetFullSize() const override { return inner.GetFullSize(); }
    u32 Seek(const i32 offset, const i32 origin) override { return inner.Seek(offset, origin); }

    u64 reads = 0;
    u64 bytes = 0;

private:
    Stream& inner;
};

// A mono MPEG-1 layer III frame at 128 kbit/s and 44100 Hz whose side information is all zero:
// it decodes to silence.
std::vector<u8> SilentFrame()
{
    std::vector<u8> frame(417, 0);
    frame[0] = 0xFF;
    frame[1] = 0xFB;
    frame[2] = 0x90;
    frame[3] = 0xC0;
    return frame;
}

std::vector<u8> Then(std::vector<u8> head, const u32 zeros)
{
    head.resize(head.size() + zeros, 0);
    return head;
}

std::vector<u8> Then(const sound_heads::Bytes& head, const sound_heads::Bytes& tail)
{
    std::vector<u8> file(head.begin(), head.end());
    file.insert(file.end(), tail.begin(), tail.end());
    return file;
}

std::vector<u8> Behind(const sound_heads::Bytes& head)
{
    std::vector<u8> file(head.begin(), head.end());
    const std::vector<u8> frame = SilentFrame();
    for (u32 i = 0; i < kHeadedFrames; ++i) {
        file.insert(file.end(), frame.begin(), frame.end());
    }
    return file;
}

const std::vector<u8> kRiffHead = {'R', 'I', 'F', 'F', 0xF0, 0xFF, 0xFF, 0x7F, 'W', 'A', 'V', 'E'};

fs::path Folder()
{
    return fs::temp_directory_path() / "caldrevin_bench_scan";
}

std::string WindowsForm(const fs::path& path)
{
    std::string text = path.string();
    std::replace(text.begin(), text.end(), '/', '\\');
    return text;
}

void WriteFiles()
{
    const fs::path data = Folder() / "Data";
    fs::create_directories(data / "System");
    const fs::path package = data / "System" / "system.kfl";
    if (!fs::exists(package)) {
        PackageWriter writer("system");
        writer.AddFile("screens\\menu.mp3", std::vector<u8>(kMenuBytes, 0));
        writer.AddFile("screens\\riff.wav", Then(kRiffHead, kMenuBytes));
        const std::vector<u8> bytes = writer.Build().Serialize();
        std::ofstream(package, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                       static_cast<std::streamsize>(bytes.size()));
    }
    const fs::path headed = data / "Headed" / "headed.kfl";
    if (!fs::exists(headed)) {
        fs::create_directories(data / "Headed");
        PackageWriter writer("headed");
        writer.AddFile("cover.mp3", Behind(sound_heads::CoverTag(120000, false)));
        writer.AddFile("bigtag.mp3", Behind(sound_heads::CoverTag(3u << 19, false)));
        writer.AddFile("falsesync.mp3", Behind(sound_heads::FalseSyncHead()));
        writer.AddFile("random.mp3", Behind(sound_heads::RandomHead(900u << 10)));
        const std::vector<u8> frame = SilentFrame();
        std::vector<u8> frames = frame;
        frames.insert(frames.end(), frame.begin(), frame.end());
        writer.AddFile("frames.mp3", Then(frames, kMenuBytes));
        const std::vector<u8> bytes = writer.Build().Serialize();
        std::ofstream(headed, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                      static_cast<std::streamsize>(bytes.size()));
    }
    const fs::path kinds = data / "Kinds" / "kinds.kfl";
    if (!fs::exists(kinds)) {
        fs::create_directories(data / "Kinds");
        PackageWriter writer("kinds");
        const sound_heads::Bytes cover = sound_heads::CoverTag(120000, false);
        writer.AddFile("mpeg2.mp3", Then(cover, sound_heads::SilentFrames(kMpeg2Speech, kThreeSecondsOf26Ms)));
        writer.AddFile("layer2.mp2", Then(cover, sound_heads::SilentFrames(kLayer2, kThreeSecondsOf24Ms)));
        const int mpeg2Frames = static_cast<int>(kMenuBytes / sound_heads::FrameBytes(kMpeg2Speech));
        writer.AddFile("mpeg2_16MiB.mp3", Then({}, sound_heads::SilentFrames(kMpeg2Speech, mpeg2Frames)));
        const std::vector<u8> bytes = writer.Build().Serialize();
        std::ofstream(kinds, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                     static_cast<std::streamsize>(bytes.size()));
    }
    const fs::path huge = Folder() / "zeros4g.mp3";
    if (!fs::exists(huge) || fs::file_size(huge) != kHugeBytes) {
        std::ofstream(huge, std::ios::binary).close();
        fs::resize_file(huge, kHugeBytes);
    }
}

void Report(benchmark::State& state, const CountingStream& counted)
{
    state.counters["reads"] = static_cast<double>(counted.reads) / static_cast<double>(state.iterations());
    state.counters["bytes"] = static_cast<double>(counted.bytes) / static_cast<double>(state.iterations());
}

// Opens the stream as a sound opens its file, and reads the output to its end in the pieces a
// streamed sound reads as many times as passes asks, from its start each time, as a loop does;
// fails the benchmark when the open's result is not the expected one.
void Locate(benchmark::State& state, Stream& file, const AudioError expected, const i32 passes = 0)
{
    CountingStream counted(file);
    std::vector<u8> piece(8820);
    for (auto _ : state) {
        file.Seek(0, kSeekFromStart);
        MpegLocator locator;
        if (locator.OpenStream(counted) != expected) {
            state.SkipWithError("unexpected result");
            return;
        }
        u64 decoded = 0;
        for (i32 pass = 0; pass < passes; ++pass) {
            locator.Decoder().Seek(0);
            for (u32 got = 1; got != 0; decoded += got) {
                got = locator.Decoder().Read(piece.data(), static_cast<u32>(piece.size()));
            }
        }
        benchmark::DoNotOptimize(decoded);
    }
    Report(state, counted);
}

void BenchPackedFile(benchmark::State& state, const char* const path, const AudioError expected, const i32 passes)
{
    FileHandle file;
    if (!file.Open(path, kModeRead)) {
        state.SkipWithError("the package did not open");
        return;
    }
    Locate(state, file, expected, passes);
}

void BenchHugeDiskFile(benchmark::State& state)
{
    DiskFile file;
    if (!file.Open((Folder() / "zeros4g.mp3").c_str(), kModeRead)) {
        state.SkipWithError("the file did not open");
        return;
    }
    Locate(state, file, kAudioBadFileFormat);
}

}  // namespace

int main(int argc, char** argv)
{
    WriteFiles();
    const std::string data = WindowsForm(Folder() / "Data") + "\\";
    std::unique_ptr<FileSystem> files = std::make_unique<FileSystem>(data.c_str());
    if (!files->Mount("System\\system.kfl") || !files->Mount("Headed\\headed.kfl") ||
        !files->Mount("Kinds\\kinds.kfl")) {
        std::fprintf(stderr, "sound_scan: the package did not mount\n");
        return 1;
    }
    g_fileSystem = files.get();
    benchmark::RegisterBenchmark("locate/packed_zeros_16MiB", BenchPackedFile, kMenuPath, kAudioBadFileFormat, 0)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("locate/packed_riff_then_zeros_16MiB", BenchPackedFile, kRiffPath,
                                 kAudioBadFileFormat, 0)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("locate/disk_zeros_4GiB", BenchHugeDiskFile)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("decode/packed_frames_then_zeros_16MiB", BenchPackedFile, kFramesPath, kAudioOk, 1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("locate/packed_mpeg2_16MiB", BenchPackedFile, kMpeg2Path, kAudioOk, 0)
        ->Unit(benchmark::kMillisecond);
    for (const HeadedSound& sound : kHeadedSounds) {
        benchmark::RegisterBenchmark(sound.benchmark, BenchPackedFile, sound.path, kAudioOk, kLoopPasses)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_fileSystem = nullptr;
    return 0;
}
