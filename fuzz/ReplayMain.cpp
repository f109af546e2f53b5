// Runs a fuzz target's entry point once on every file of the folders or files given, for builds
// without libFuzzer: the seed corpus and the saved reproducers replay under the test sanitizers.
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

}  // namespace

int main(const int argc, char** const argv)
{
    int replayed = 0;
    bool readable = true;
    for (int index = 1; index < argc; ++index) {
        const std::filesystem::path path(argv[index]);
        if (std::filesystem::is_directory(path)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(path)) {
                if (entry.is_regular_file()) {
                    readable = Replay(entry.path()) && readable;
                    ++replayed;
                }
            }
        } else if (std::filesystem::exists(path)) {
            readable = Replay(path) && readable;
            ++replayed;
        }
    }
    std::printf("%d inputs replayed\n", replayed);
    return readable ? 0 : 1;
}
