// A scene file with the nodes, sounds and lights it lists; its node files exist.
#include "fuzz/FuzzHarness.h"
#include "scene/Scene.h"
#include "scene/SceneNode.h"
#include "scene/TimedCallbackList.h"
#include "tests/support/FakeGame.h"

#include <memory>

namespace {

// A scene of a fake game, loaded as the game enters it.
void LoadScene()
{
    FakeGame game;
    TimedCallbackList timers;
    g_game = &game;
    g_timedCallbacks = &timers;
    {
        Scene scene(&game);
        scene.Load("level_00\\scene_01");
    }
    SceneNode::DeletePending();
    g_timedCallbacks = nullptr;
    g_game = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* const data, const std::size_t size)
{
    const FuzzHarness& harness = FuzzHarness::Get();
    harness.WriteData("level_00/scene_01/a.xml", "<node type=\"stand\"/>");
    harness.WriteData("level_00/scene_01/b.xml", "<node type=\"pano\"/>");
    harness.WriteData("level_00/scene_01/scene.xml", data, size);
    LoadScene();
    return 0;
}
