// Runs a fuzz target's entry point once on every file of the folders or files given, for builds
// without libFuzzer: the seed corpus and the saved reproducers replay under the test sanitizers. A
// folder or file that gives no input fails the replay.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

bool Replay(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        return false;
    }
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::printf("%s (%zu bytes)\n", file.c_str(), bytes.size());
    std::fflush(stdout);
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return true;
}

// Replays the file, or every file below the folder; answers how many were replayed and clears
// sound when one could not be read.
int ReplayPath(const std::filesystem::path& path, bool& sound)
{
    if (!std::filesystem::is_directory(path)) {
        if (!std::filesystem::exists(path)) {
            return 0;
        }
        sound = Replay(path) && sound;
        return 1;
    }
    int replayed = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path)) {
        if (entry.is_regular_file()) {
            sound = Replay(entry.path()) && sound;
            ++replayed;
        }
    }
    return replayed;
}

}  // namespace

// Every folder or file named must give at least one input: seeds that were not gathered, or a
// corpus gone, would otherwise replay nothing and pass.
int main(const int argc, char** const argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "no folder or file of inputs named\n");
        return 1;
    }
    int replayed = 0;
    bool sound = true;
    for (int index = 1; index < argc; ++index) {
        const std::filesystem::path path(argv[index]);
        const int found = ReplayPath(path, sound);
        if (found == 0) {
            std::fprintf(stderr, "no input in %s\n", path.c_str());
            sound = false;
        }
        replayed += found;
    }
    std::printf("%d inputs replayed\n", replayed);
    return sound ? 0 : 1;
}
