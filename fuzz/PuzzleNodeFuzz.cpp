// A puzzle node file (the keypad, the node sequences, the coat of arms, the bench, the candle
// tower, the secret writing, the piano), made by the puzzle factory as a scene loads it, then
// entered, clicked through and left.
#include "fuzz/FuzzHarness.h"
#include "game/LevelContent.h"
#include "puzzles/PuzzleFactory.h"
#include "scene/NodeFactory.h"
#include "scene/SceneNode.h"
#include "scene/StandNode.h"
#include "tests/support/FakeGame.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* const data, const std::size_t size)
{
    const FuzzHarness& harness = FuzzHarness::Get();
    harness.WriteData("level_00/scene_05/a.xml", data, size);
    FakeGame game;
    g_game = &game;
    game.DeclareVariable("charcoal_phase", 3);
    SetPuzzleFactory(&CreatePuzzle);
    {
        std::unique_ptr<SceneNode> node(LoadSceneNode("a", "level_00\\scene_05\\a.xml"));
        auto* const stand = dynamic_cast<StandNode*>(node.get());
        if (stand != nullptr && stand->Enter()) {
            for (const int id : {14, 13, 2, 1, 200, 400, 600, 4, 6, 7, 3, 8, 99}) {
                stand->OnCommand(id, 0);
            }
            stand->Update();
            stand->Unload();
        }
    }
    SceneNode::DeletePending();
    SetPuzzleFactory(nullptr);
    g_levelContent.Clear();
    g_game = nullptr;
    return 0;
}
