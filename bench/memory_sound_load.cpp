// bench-libs: audio
// Long sounds loaded as memory sounds on the null device: 17 minutes at 128 kbit/s and 13 minutes
// at 32 kbit/s (44100 Hz stereo), whose frames decode to more than a memory sound may hold and
// are refused; and 6 minutes at 128 kbit/s, which is loaded whole although its bytes alone could
// give more. The files are silent MPEG-1 layer III frames, written once below the temporary
// folder ("caldrevin_bench_memory_sound"). Each refusal is named on standard error.
#include "audio/AudioSystem.h"
#include "audio/NullAudioDriver.h"
#include "audio/Sound.h"
#include "tools/common/SoundHeads.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct LongSound {
    const char* benchmark;
    const char* file;
    int kbps;
    int seconds;
    AudioError expected;
};

constexpr LongSound kLongSounds[] = {
    {"refused/17min_128kbps_44kHz_stereo", "17min_128k.mp3", 128, 17 * 60, kAudioNoMemory},
    {"refused/13min_32kbps_44kHz_stereo", "13min_32k.mp3", 32, 13 * 60, kAudioNoMemory},
    {"loaded/6min_128kbps_44kHz_stereo", "6min_128k.mp3", 128, 6 * 60, kAudioOk},
};

constexpr int kSamplesPerFrame = 1152;
constexpr int kRate = 44100;

fs::path Folder()
{
    return fs::temp_directory_path() / "caldrevin_bench_memory_sound";
}

void WriteFiles()
{
    fs::create_directories(Folder());
    for (const LongSound& sound : kLongSounds) {
        const fs::path path = Folder() / sound.file;
        const sound_heads::FrameKind kind{sound_heads::FrameVersion::kMpeg1, 3, sound.kbps, kRate};
        const int frames = sound.seconds * kRate / kSamplesPerFrame;
        const std::size_t bytes = sound_heads::FrameBytes(kind) * static_cast<std::size_t>(frames);
        if (fs::exists(path) && fs::file_size(path) == bytes) {
            continue;
        }
        const sound_heads::Bytes content = sound_heads::SilentFrames(kind, frames);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
    }
}

void BenchLoad(benchmark::State& state, const LongSound& sound)
{
    const AudioDriverPair null[] = {{&g_nullAudioDriver, &g_nullAudioDriver}};
    AudioSystem audio(null, 1);
    if (!audio.OpenDevice(0, 0x101, 44100)) {
        state.SkipWithError("the null device did not open");
        return;
    }
    audio.OpenVoices(50);
    const std::string path = (Folder() / sound.file).string();
    for (auto _ : state) {
        Sound* const loaded = audio.CreateSound(kSoundInMemory);
        const AudioError result = loaded->Load(path.c_str(), false);
        AudioSystem::DestroySound(loaded);
        if (result != sound.expected) {
            state.SkipWithError("unexpected result");
            break;
        }
    }
    audio.CloseAudio();
}

}  // namespace

int main(int argc, char** argv)
{
    WriteFiles();
    for (const LongSound& sound : kLongSounds) {
        benchmark::RegisterBenchmark(sound.benchmark, BenchLoad, sound)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
