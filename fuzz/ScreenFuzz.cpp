// A screen file with its controls and hints, as a screens list loads it.
#include "fuzz/FuzzHarness.h"
#include "fuzz/LoadScreens.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* const data, const std::size_t size)
{
    const FuzzHarness& harness = FuzzHarness::Get();
    harness.WriteData("System/screens/fuzz.xml", "<screens><screen name=\"s\" file=\"s.xml\"/></screens>");
    harness.WriteData("System/screens/s.xml", data, size);
    fuzz::LoadScreens();
    return 0;
}
