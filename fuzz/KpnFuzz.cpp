// "KPN13" panoramas with their layers.
#include "fuzz/FuzzHarness.h"
#include "graphics/Panorama.h"
#include "tests/platform/files/StringStream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* const data, const std::size_t size)
{
    FuzzHarness::Get();
    StringStream stream(std::string(FuzzHarness::AsText(data, size)));
    Panorama panorama;
    // Nothing uses the panorama after this, so it is simply destroyed, however far the read got.
    panorama.Read(stream);
    return 0;
}
