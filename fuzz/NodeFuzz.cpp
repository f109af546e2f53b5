// A node file (stand or panorama node with its hotspots, functions and scripts) as a scene loads it.
#include "fuzz/FuzzHarness.h"
#include "fuzz/LoadScene.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* const data, const std::size_t size)
{
    const FuzzHarness& harness = FuzzHarness::Get();
    harness.WriteData("level_00/scene_01/scene.xml",
                      "<scene><nodes><node name=\"a\" file=\"a.xml\"/></nodes><start node=\"a\"/></scene>");
    harness.WriteData("level_00/scene_01/a.xml", data, size);
    fuzz::LoadScene();
    return 0;
}
