#pragma once

#include "game/IGame.h"
#include "scene/Scene.h"
#include "scene/SceneNode.h"
#include "scene/TimedCallbackList.h"
#include "tests/support/EngineHarness.h"
#include "tests/support/FakeGame.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// A scene of a fake game on the engine harness, with the timer list; scene files are written
// below "Data\level_00\scene_01".
class SceneTest : public testing::Test, protected EngineHarness {
protected:
    SceneTest()
    {
        g_game = &game;
        g_timedCallbacks = &timers;
    }
    ~SceneTest() override
    {
        scene.reset();
        SceneNode::DeletePending();
        g_timedCallbacks = nullptr;
        g_game = nullptr;
    }

    void WriteScene(const std::string& body) const
    {
        data.Write("level_00/scene_01/scene.xml", "<scene>" + body + "</scene>");
    }
    void WriteNode(const std::string& file, const std::string& text) const
    {
        data.Write("level_00/scene_01/" + file, text);
    }
    // A stand node whose function "who" sets the variable "runner" to the value.
    static std::string NodeNamedBy(const int value)
    {
        return "<node type=\"stand\"><functions><function name=\"who\"><cmd name=\"set_var\" var=\"runner\" val=\"" +
               std::to_string(value) + "\"/></function></functions></node>";
    }
    // The scene, with the scripts the factory makes, when one is given.
    bool LoadScene(const SceneScriptFactory factory = nullptr)
    {
        scene = std::make_unique<Scene>(&game);
        scene->SetScriptFactory(factory);
        return scene->Load("level_00\\scene_01");
    }
    bool GameWasCalled(const std::string& call) const { return game.WasCalled(call); }

    FakeGame game;
    TimedCallbackList timers;
    std::unique_ptr<Scene> scene;
};
