// A puzzle's node file (the secret writing's letters, the piano's page) as a scene loads it.
#include "fuzz/FuzzHarness.h"
#include "fuzz/LoadScene.h"
#include "puzzles/PuzzleFactory.h"
#include "scene/NodeFactory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* const data, const std::size_t size)
{
    const FuzzHarness& harness = FuzzHarness::Get();
    harness.WriteData("level_00/scene_01/scene.xml",
                      "<scene><nodes><node name=\"a\" file=\"a.xml\"/></nodes><start node=\"a\"/></scene>");
    harness.WriteData("level_00/scene_01/a.xml", data, size);
    SetPuzzleFactory(&CreatePuzzle);
    fuzz::LoadScene();
    SetPuzzleFactory(nullptr);
    return 0;
}
