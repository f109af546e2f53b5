// The shoreline file of a scene's ocean, read while the scene loads.
#include "fuzz/FuzzHarness.h"
#include "fuzz/LoadScene.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* const data, const std::size_t size)
{
    const FuzzHarness& harness = FuzzHarness::Get();
    harness.WriteData("level_00/scene_01/a.xml", "<node type=\"stand\"/>");
    harness.WriteData("level_00/scene_01/scene.xml",
                      "<scene><nodes><node name=\"a\" file=\"a.xml\"/></nodes>"
                      "<particles><ocean shoreline=\"shore.xml\"/></particles></scene>");
    harness.WriteData("level_00/scene_01/shore.xml", data, size);
    fuzz::LoadScene();
    return 0;
}
