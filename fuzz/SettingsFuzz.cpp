// The settings file beside the program, read as the program starts: the settings, then the sound
// volumes from the copy held in memory, and the volumes written back into that copy.
#include "compat/win32/Win32Profile.h"
#include "fuzz/FuzzHarness.h"
#include "platform/Settings.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* const data, const std::size_t size)
{
    FuzzHarness::Get().WriteProgramFile("Caldrevin.ini", data, size);
    Settings settings;
    settings.Read();
    for (const char* const key : {"Music", "Noise", "Speech", "Movie"}) {
        i32 volume = 48;
        ReadIniIntInRange("SOUND", key, volume, 0, 64, SettingsFilePath());
        WritePrivateProfileStringA("SOUND", key, std::to_string(volume).c_str(), SettingsFilePath());
    }
    return 0;
}
