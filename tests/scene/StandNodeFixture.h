#pragma once

#include "game/IGame.h"
#include "gui/GuiRoot.h"
#include "platform/InputDevice.h"
#include "platform/Xml.h"
#include "scene/StandNode.h"
#include "tests/support/FakeGame.h"
#include "tests/support/FakeInputDevice.h"
#include "tests/support/FakeScene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace stand_test {

using Journal = std::vector<std::string>;

// A stand node that writes its commands, with the level variable "a" at that moment, and the
// keys its page hands on. A "walk" statement gives the node to SceneNode::DeleteLater.
class RecordingStand : public StandNode {
public:
    explicit RecordingStand(Journal& journal) : journal(journal) {}

    void OnCommand(const i32 id, const i32 code) override
    {
        const i32 a = g_game != nullptr ? g_game->GetVariable("a") : 0;
        journal.push_back("OnCommand(" + std::to_string(id) + "," + std::to_string(code) + ") a=" + std::to_string(a));
    }
    void OnChar(const i32 ch) override { journal.push_back("OnChar(" + std::to_string(ch) + ")"); }
    void OnKey(const i32 key) override { journal.push_back("OnKey(" + std::to_string(key) + ")"); }
    void ExecuteAction(const ScriptAction& /*action*/) override { SceneNode::DeleteLater(this); }

private:
    Journal& journal;
};

// A stand node read from node-file text, current in a fake scene of a fake game, on a fake input
// device.
class StandNodeTest : public testing::Test {
protected:
    StandNodeTest()
    {
        g_game = &game;
        g_inputDevice = &input;
        game.DeclareVariable("a", 0);
    }

    ~StandNodeTest() override
    {
        node.reset();
        SceneNode::DeletePending();
        g_inputDevice = nullptr;
        g_game = nullptr;
    }

    // Reads the children text into a fresh node and enters it.
    void LoadNode(const std::string& children)
    {
        TiXmlDocument document;
        document.Parse(("<node type=\"stand\">" + children + "</node>").c_str());
        node = std::make_unique<RecordingStand>(journal);
        node->SetScene(&scene);
        scene.SetCurrentNode(node.get());
        node->Load(document.RootElement());
        node->Enter();
    }

    // One update with the mouse at (x, y) and the left button as given.
    void Frame(const i32 x, const i32 y, const bool down)
    {
        input.MoveTo(x, y);
        input.SetButton(1, down);
        node->Update();
    }

    // One update of a slow frame: the left button went down (or came up) at (x, y), and the
    // pointer had moved on to (awayX, awayY) by the time the frame read it.
    void LateFrame(const i32 x, const i32 y, const bool down, const i32 awayX, const i32 awayY)
    {
        input.MoveTo(x, y);
        input.SetButton(1, down);
        input.MoveTo(awayX, awayY);
        node->Update();
    }

    // Press at one point and release at another, each its own update.
    void PressAndRelease(const i32 pressX, const i32 pressY, const i32 releaseX, const i32 releaseY)
    {
        Frame(pressX, pressY, false);
        Frame(pressX, pressY, true);
        Frame(releaseX, releaseY, false);
    }

    FakeGame game;
    FakeScene scene;
    FakeInputDevice input;
    Journal journal;
    std::unique_ptr<RecordingStand> node;
};

}  // namespace stand_test
