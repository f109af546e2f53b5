#pragma once

// Loads "level_00\scene_01" as the game enters a scene, on a fake game.
#include "scene/Scene.h"
#include "scene/SceneNode.h"
#include "scene/TimedCallbackList.h"
#include "tests/support/FakeGame.h"

namespace fuzz {

inline void LoadScene()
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

}  // namespace fuzz
