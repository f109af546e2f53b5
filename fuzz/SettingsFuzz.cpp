// The settings file beside the program, read as the program starts.
#include "fuzz/FuzzHarness.h"
#include "platform/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* const data, const std::size_t size)
{
    FuzzHarness::Get().WriteProgramFile("Caldrevin.ini", data, size);
    Settings settings;
    settings.Read();
    return 0;
}
