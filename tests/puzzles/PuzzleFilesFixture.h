#pragma once

#include "game/LevelContent.h"
#include "platform/Xml.h"
#include "puzzles/PuzzleFactory.h"
#include "tests/puzzles/PuzzleFiles.h"
#include "tests/puzzles/PuzzleFixture.h"
#include "tests/support/EngineHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace puzzle_test {

// A puzzle on the headless engine (files below "Data", the recording renderer, the harness's input
// and clock), made by the factory, current in a fake scene of a fake game. Its folder is
// "level_00\<folder>\".
class PuzzleFilesTest : public testing::Test, protected EngineHarness {
protected:
    PuzzleFilesTest() { g_game = &game; }
    ~PuzzleFilesTest() override
    {
        if (node != nullptr) {
            node->Unload();
        }
        node.reset();
        SceneNode::DeletePending();
        g_game = nullptr;
        g_levelContent.Clear();
    }

    template <class PuzzleClass>
    PuzzleClass* LoadPuzzle(const std::string& key, const std::string& folder, const std::string& children)
    {
        node.reset(static_cast<StandNode*>(CreatePuzzle(key.c_str())));
        if (node == nullptr) {
            return nullptr;
        }
        TiXmlDocument document;
        document.Parse(("<node type=\"puzzle_" + key + "\">" + children + "</node>").c_str());
        node->SetName(key.c_str());
        node->SetDirFromPath(("level_00\\" + folder + "\\node").c_str());
        node->SetScene(&scene);
        scene.SetCurrentNode(node.get());
        node->Load(document.RootElement());
        return dynamic_cast<PuzzleClass*>(node.get());
    }

    static void SetContent(const std::string& entries)
    {
        TiXmlDocument document;
        document.Parse(("<content>" + entries + "</content>").c_str());
        g_levelContent.Clear();
        g_levelContent.Parse(document.RootElement());
    }

    void Frame(const i32 x, const i32 y, const bool down, const i32 button = 1)
    {
        input.MoveTo(x, y);
        input.SetButton(button, down);
        node->Update();
    }

    // Press at one point, release at another (a drag when they differ).
    void Drag(const i32 fromX, const i32 fromY, const i32 toX, const i32 toY, const i32 button = 1)
    {
        Frame(fromX, fromY, false, button);
        Frame(fromX, fromY, true, button);
        Frame(toX, toY, true, button);
        Frame(toX, toY, false, button);
    }

    void Click(const i32 x, const i32 y, const i32 button = 1) { Drag(x, y, x, y, button); }

    // Sound effects open nothing: the harness's sound manager would free recording sounds.
    FakeGame game;
    FakeScene scene;
    std::unique_ptr<StandNode> node;
};

}  // namespace puzzle_test
