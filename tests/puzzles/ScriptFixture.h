#pragma once

#include "audio/Sound.h"
#include "audio/SoundManager.h"
#include "compat/dsound/DSoundTest.h"
#include "game/IGame.h"
#include "game/LevelContent.h"
#include "platform/Xml.h"
#include "scene/SceneScript.h"
#include "scene/StandNode.h"
#include "scene/TimedCallbackList.h"
#include "tests/audio/sound/OfflineMix.h"
#include "tests/support/EngineHarness.h"
#include "tests/support/FakeGame.h"
#include "tests/support/FakeScene.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace script_test {

// A stand node that logs what level scripts do to it: "layer NAME on|off", "play NAME",
// "stop NAME", "hotspots off|on FROM-TO".
class LoggingStand final : public StandNode {
public:
    void SetLayerActive(const char* name, const bool on) override
    {
        log.push_back("layer " + std::string(name) + (on ? " on" : " off"));
        StandNode::SetLayerActive(name, on);
    }
    void PlayLayer(const char* name, const bool loop) override
    {
        log.push_back("play " + std::string(name) + (loop ? " loop" : ""));
        StandNode::PlayLayer(name, loop);
    }
    void StopLayer(const char* name) override { log.push_back("stop " + std::string(name)); }
    void DisableHotspots(const i32 from, const i32 to) override
    {
        log.push_back("hotspots off " + std::to_string(from) + "-" + std::to_string(to));
        StandNode::DisableHotspots(from, to);
    }
    void EnableHotspots(const i32 from, const i32 to) override
    {
        log.push_back("hotspots on " + std::to_string(from) + "-" + std::to_string(to));
        StandNode::EnableHotspots(from, to);
    }

    std::vector<std::string> log;
};

// A level script on a logging stand node of "level_00\scene_04\", with a recording game, the
// timer list on the harness's fake clock and a sound manager on the offline mixer, whose time
// moves only when the test renders.
class ScriptTest : public testing::Test, protected EngineHarness {
protected:
    // Functions of the node set "called_<name>" so the recording game shows them.
    static constexpr const char* kNodeFile =
        R"(<node type="stand"><functions>
             <function name="tv_turned_off"><cmd name="set_var" var="called_tv_turned_off" val="1"/></function>
             <function name="ready"><cmd name="set_var" var="called_ready" val="1"/></function>
             <function name="bad_code"><cmd name="set_var" var="called_bad_code" val="1"/></function>
           </functions></node>)";

    ScriptTest()
    {
        DirectSoundTestOptions offline;
        offline.offline = true;
        SetDirectSoundTestOptions(offline);
        harnessSounds = g_soundManager;
        sounds = std::make_unique<SoundManager>(nullptr, (ProgramFolder() / "offline.ini").string().c_str());
        g_soundManager = sounds.get();
        g_game = &game;
        g_timedCallbacks = &timers;
        TiXmlDocument document;
        document.Parse(kNodeFile);
        node.SetName("node");
        node.SetDirFromPath("level_00\\scene_04\\node.xml");
        node.SetScene(&scene);
        scene.SetCurrentNode(&node);
        node.Load(document.RootElement());
    }

    ~ScriptTest() override
    {
        node.AdoptScript(nullptr);
        g_levelContent.Clear();
        timers.CancelAll();
        g_timedCallbacks = nullptr;
        g_game = nullptr;
        sounds.reset();
        g_soundManager = harnessSounds;
    }

    // The script made by level_00's factory for a node of that scene, given to the node.
    SceneScript* Adopt(SceneScript* script)
    {
        node.AdoptScript(script);
        return script;
    }

    void UseContent(const std::string& text) const
    {
        TiXmlDocument document;
        document.Parse(text.c_str());
        g_levelContent.Clear();
        g_levelContent.Parse(document.RootElement());
    }

    // A short tone of the audio fixtures as a file of the node's folder.
    void WriteSpeech(const std::string& name) const
    {
        std::ifstream tone(std::string(CALDREVIN_BINARY_DIR) + "/fixtures/audio/sound/short44s.mp3", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(tone)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(bytes.empty());
        data.Write("level_00/scene_04/" + name, bytes);
    }

    // Mixes a second, then on until every speech has ended, polling completions as the game frame
    // does.
    void PlayOut()
    {
        EXPECT_TRUE(sound_test::OfflineMix().Until(
            [this] {
                g_soundManager->PollCompletions();
                return FreeSpeechSlots() == kSoundSlotsPerCategory;
            },
            1.0))
            << "every speech ends";
    }

    i32 FreeSpeechSlots() const
    {
        std::vector<SoundSlot*> taken;
        for (SoundSlot* slot = g_soundManager->CreateSlot(kSoundSpeech, false); slot != nullptr;
             slot = g_soundManager->CreateSlot(kSoundSpeech, false)) {
            taken.push_back(slot);
        }
        for (SoundSlot* slot : taken) {
            g_soundManager->ReleaseSlot(slot);
        }
        return static_cast<i32>(taken.size());
    }

    void Advance(const double seconds)
    {
        clock.Advance(seconds);
        timers.Update();
    }

    std::vector<std::string> TakeLog()
    {
        std::vector<std::string> taken;
        taken.swap(node.log);
        return taken;
    }

    FakeGame game;
    FakeScene scene;
    TimedCallbackList timers;
    LoggingStand node;

private:
    SoundManager* harnessSounds = nullptr;
    std::unique_ptr<SoundManager> sounds;
};

}  // namespace script_test
