// A scene file with the nodes, sounds and lights it lists; its node files exist.
#include "fuzz/FuzzHarness.h"
#include "fuzz/LoadScene.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* const data, const std::size_t size)
{
    const FuzzHarness& harness = FuzzHarness::Get();
    harness.WriteData("level_00/scene_01/a.xml", "<node type=\"stand\"/>");
    harness.WriteData("level_00/scene_01/b.xml", "<node type=\"pano\"/>");
    harness.WriteData("level_00/scene_01/scene.xml", data, size);
    fuzz::LoadScene();
    return 0;
}
