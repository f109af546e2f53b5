#pragma once

#include "audio/Sound.h"
#include "audio/SoundManager.h"
#include "game/IGame.h"
#include "platform/InputDevice.h"
#include "platform/Xml.h"
#include "puzzles/PuzzleFactory.h"
#include "scene/StandNode.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeGame.h"
#include "tests/support/FakeInputDevice.h"
#include "tests/support/FakeScene.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace puzzle_test {

using Journal = std::vector<std::string>;

// One update of a slow frame: the left button went down (or came up) at (x, y), and the pointer
// had moved on to (awayX, awayY) by the time the frame read it.
inline void LateFrame(FakeInputDevice& input, SceneNode& node, const i32 x, const i32 y, const bool down,
                      const i32 awayX, const i32 awayY)
{
    input.MoveTo(x, y);
    input.SetButton(1, down);
    input.MoveTo(awayX, awayY);
    node.Update();
}

// A sound that writes "play <name>" when played; it reports playing only when told to.
class RecordingSound final : public Sound {
public:
    RecordingSound(std::string name, Journal& journal) : name(std::move(name)), journal(journal) {}

    AudioError LoadFromStream(Stream&) override { return kAudioOk; }
    AudioError Load(const char*, bool) override { return kAudioOk; }
    void Unload() override {}
    void Play(bool) override { journal.push_back("play " + name); }
    void Stop() override {}
    void SetVolume(i32) override {}
    void Pause() override {}
    void Resume() override {}
    bool IsPlaying() const override { return startsPlaying; }
    bool IsVoiceActive() const override { return startsPlaying; }
    f32 GetDuration() const override { return 1.0f; }
    void SetPanning(i32) override {}

    bool startsPlaying = true;

private:
    std::string name;
    Journal& journal;
};

// A fake game whose level sound effects are recording sounds, one per name (file name without
// ".mp3"), kept for the game's lifetime. Names in `missingFx` cannot be opened.
class PuzzleGame final : public FakeGame {
public:
    SoundSlot* OpenFxSound(const char* const sound) override
    {
        FakeGame::OpenFxSound(sound);
        std::string name = sound != nullptr ? sound : "";
        opened.push_back(name);
        if (name.ends_with(".mp3")) {
            name.resize(name.size() - 4);
        }
        if (missingFx.contains(name)) {
            return nullptr;
        }
        Fx& fx = effects[name];
        if (fx.sound == nullptr) {
            fx.sound = std::make_unique<RecordingSound>(name, played);
            fx.slot.sound = fx.sound.get();
        }
        return &fx.slot;
    }

    RecordingSound* FxSound(const std::string& name)
    {
        const auto found = effects.find(name);
        return found != effects.end() ? found->second.sound.get() : nullptr;
    }

    Journal played;
    Journal opened;
    std::map<std::string, bool> missingFx;

private:
    struct Fx {
        std::unique_ptr<RecordingSound> sound;
        SoundSlot slot;
    };
    std::map<std::string, Fx> effects;
};

// A puzzle made by the factory from node-file text, current in a fake scene of a fake game, on
// a fake input device and a fake clock.
class PuzzleTest : public testing::Test {
protected:
    PuzzleTest()
    {
        g_game = &game;
        g_inputDevice = &input;
    }

    ~PuzzleTest() override
    {
        node.reset();
        SceneNode::DeletePending();
        g_inputDevice = nullptr;
        g_game = nullptr;
    }

    // Reads "<node type=...>children</node>" into a node made by the factory for the key; false
    // when the factory makes none.
    bool LoadPuzzle(const std::string& key, const std::string& children)
    {
        node.reset(static_cast<StandNode*>(CreatePuzzle(key.c_str())));
        if (node == nullptr) {
            return false;
        }
        TiXmlDocument document;
        document.Parse(("<node type=\"puzzle_" + key + "\">" + children + "</node>").c_str());
        node->SetName("gate");
        node->SetScene(&scene);
        scene.SetCurrentNode(node.get());
        node->Load(document.RootElement());
        return true;
    }

    // One update with the mouse at (x, y) and the left button as given.
    void Frame(const i32 x, const i32 y, const bool down)
    {
        input.MoveTo(x, y);
        input.SetButton(1, down);
        node->Update();
    }

    void Click(const i32 x, const i32 y)
    {
        Frame(x, y, false);
        Frame(x, y, true);
        Frame(x, y, false);
    }

    FakeClock clock;
    PuzzleGame game;
    FakeScene scene;
    FakeInputDevice input;
    std::unique_ptr<StandNode> node;
};

}  // namespace puzzle_test
