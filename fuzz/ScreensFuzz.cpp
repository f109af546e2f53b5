// A screens list; the screen files it may name exist.
#include "fuzz/FuzzHarness.h"
#include "fuzz/LoadScreens.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* const data, const std::size_t size)
{
    const FuzzHarness& harness = FuzzHarness::Get();
    harness.WriteData("System/screens/s.xml", "<screen><static/></screen>");
    harness.WriteData("System/screens/fuzz.xml", data, size);
    fuzz::LoadScreens();
    return 0;
}
