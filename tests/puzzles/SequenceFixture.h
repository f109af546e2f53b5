#pragma once

#include "audio/SoundManager.h"
#include "graphics/Sprite.h"
#include "platform/Xml.h"
#include "puzzles/PuzzleFactory.h"
#include "scene/StandNode.h"
#include "tests/gui/GuiTestFiles.h"
#include "tests/support/EngineHarness.h"
#include "tests/support/FakeGame.h"
#include "tests/support/FakeScene.h"
#include "tests/support/OfflineSoundManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace puzzle_test {

// A node sequence (slideshow, credits, demo end) made by the factory in "level_00\credits\", on
// the engine harness with a sound manager over an offline device (voices play until stopped),
// current in a fake scene of a recording game.
class SequenceTest : public testing::Test, protected EngineHarness {
protected:
    SequenceTest()
    {
        g_game = &game;
    }
    ~SequenceTest() override
    {
        if (node != nullptr) {
            node->Unload();
        }
        node.reset();
        SceneNode::DeletePending();
        g_game = nullptr;
    }

    // Reads "<node type="puzzle_<key>">children</node>" from the node folder; any earlier node is
    // unloaded first.
    bool LoadSequence(const std::string& key, const std::string& children)
    {
        if (node != nullptr) {
            node->Unload();
        }
        node.reset(static_cast<StandNode*>(CreatePuzzle(key.c_str())));
        if (node == nullptr) {
            return false;
        }
        TiXmlDocument document;
        document.Parse(("<node type=\"puzzle_" + key + "\">" + children + "</node>").c_str());
        node->SetName("sequence");
        node->SetDirFromPath("level_00\\credits\\node.xml");
        node->SetScene(&scene);
        scene.SetCurrentNode(node.get());
        node->Load(document.RootElement());
        device.ClearDraws();
        return true;
    }

    // A picture of one colour in the node folder; of one tile at the default size.
    void WritePicture(const std::string& name, const u32 rgb, const i32 width = 64, const i32 height = 64) const
    {
        data.Write("level_00/credits/" + name, gui_test::KimBytes(width, height, rgb));
    }

    // A track of the fixtures of that test folder copied into the node folder.
    void WriteTrack(const std::string& name, const std::string& fixture, const std::string& folder = "puzzles") const
    {
        std::ifstream file(std::string(CALDREVIN_BINARY_DIR) + "/fixtures/" + folder + "/" + fixture, std::ios::binary);
        data.Write("level_00/credits/" + name,
                   std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
    }

    // The alpha of each textured draw since the last clear, in order; the draws are cleared.
    std::vector<i32> DrawnAlphas()
    {
        std::vector<i32> alphas;
        for (const DrawRecord& draw : device.Draws()) {
            if (draw.texture == nullptr || draw.vertexCount == 0) {
                continue;
            }
            const std::vector<SpriteVertex> vertices = draw.VerticesAs<SpriteVertex>();
            alphas.push_back(static_cast<i32>(vertices.front().colour >> 24));
        }
        device.ClearDraws();
        return alphas;
    }

    i32 CallCount(const std::string& call) const
    {
        return static_cast<i32>(std::count(game.Calls().begin(), game.Calls().end(), call));
    }

    FakeGame game;
    FakeScene scene;
    std::unique_ptr<StandNode> node;

private:
    OfflineSoundManager sounds{ProgramFolder()};
};

}  // namespace puzzle_test
