#pragma once

#include "game/ItemTable.h"
#include "game/NarrationTable.h"
#include "platform/Xml.h"
#include "scene/CommandList.h"
#include "scene/ScriptParser.h"
#include "scene/TimedCallbackList.h"
#include "tests/scene/RecordingNode.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeGame.h"
#include "tests/support/FakeScene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// A node of a fake scene in a fake game, with the timer list on a fake clock and the item and
// narration tables current. The node is the scene's current node.
class ScriptFixture : public testing::Test {
protected:
    ScriptFixture()
    {
        g_game = &game;
        g_timedCallbacks = timers.get();
        g_itemTable = &items;
        g_narrationTable = &narrations;
        node->SetScene(&scene);
        scene.SetCurrentNode(node.get());
    }

    ~ScriptFixture() override
    {
        node.reset();
        timers.reset();
        g_timedCallbacks = nullptr;
        g_itemTable = nullptr;
        g_narrationTable = nullptr;
        g_game = nullptr;
    }

    // The list of the children of a <list> element.
    static CommandList Parse(const std::string& statements)
    {
        TiXmlDocument document;
        document.Parse(("<list>" + statements + "</list>").c_str());
        CommandList list;
        ParseBlock(list, document.RootElement());
        return list;
    }

    // Loads the node's functions from <functions> text.
    void LoadFunctions(const std::string& functions)
    {
        TiXmlDocument document;
        document.Parse(("<node><functions>" + functions + "</functions></node>").c_str());
        node->Load(document.RootElement());
    }

    void Run(const std::string& statements)
    {
        const CommandList list = Parse(statements);
        node->RunCommands(&list);
    }

    // Items from <items> text.
    void LoadItems(const std::string& itemElements)
    {
        TiXmlDocument document;
        document.Parse(("<items>" + itemElements + "</items>").c_str());
        items.Parse(document.RootElement());
    }

    FakeClock clock;
    FakeGame game;
    FakeScene scene;
    ItemTable items;
    NarrationTable narrations;
    std::unique_ptr<TimedCallbackList> timers = std::make_unique<TimedCallbackList>();
    std::unique_ptr<RecordingNode> node = std::make_unique<RecordingNode>();
};
