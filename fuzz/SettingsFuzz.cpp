// The settings file beside the program, read as the program starts: the settings, then the sound
// volumes from the copy held in memory, and the volumes written back into that copy. What the game
// writes at the end is read at the next start, every value as it was read.
#include "compat/win32/Win32Profile.h"
#include "fuzz/FuzzHarness.h"
#include "platform/Settings.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// Every value the game reads, with the four volumes last; writeVolumes puts them back as the sound
// manager does.
std::vector<double> ReadValues(const Settings& settings, const bool writeVolumes)
{
    std::vector<double> values = {
        static_cast<double>(settings.fullScreen), static_cast<double>(settings.fullDepth),
        static_cast<double>(settings.display.bitsPerPixel), static_cast<double>(settings.display.depthBits),
        static_cast<double>(settings.display.refreshRate), static_cast<double>(settings.display.multiSampleType),
        static_cast<double>(settings.dynamicShadow), static_cast<double>(settings.shadowDetail),
        static_cast<double>(settings.softShadow), static_cast<double>(settings.lowQuality),
        static_cast<double>(settings.subtitle), static_cast<double>(settings.showNodeName),
        static_cast<double>(settings.transSpeed),
    };
    for (const char* const key : {"Music", "Noise", "Speech", "Movie"}) {
        i32 volume = 48;
        ReadIniIntInRange("SOUND", key, volume, 0, 64, SettingsFilePath());
        if (writeVolumes) {
            WritePrivateProfileStringA("SOUND", key, std::to_string(volume).c_str(), SettingsFilePath());
        }
        values.push_back(volume);
    }
    return values;
}

// The transition speed is written with six decimals.
constexpr std::size_t kTransSpeed = 12;
constexpr double kTransSpeedStep = 1e-6;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* const data, const std::size_t size)
{
    FuzzHarness::Get().WriteProgramFile("Caldrevin.ini", data, size);
    std::vector<double> first;
    bool written = false;
    {
        Settings settings;
        settings.Read();
        first = ReadValues(settings, true);
        written = settings.Write();
    }
    if (!written) {
        return 0;
    }
    Settings next;
    next.Read();
    const std::vector<double> again = ReadValues(next, false);
    for (std::size_t index = 0; index < first.size(); ++index) {
        const double allowed = index == kTransSpeed ? kTransSpeedStep : 0.0;
        if (std::fabs(first[index] - again[index]) > allowed) {
            std::fprintf(stderr, "value %zu was read as %g and as %g after the game wrote the file\n", index,
                         first[index], again[index]);
            std::abort();
        }
    }
    return 0;
}
