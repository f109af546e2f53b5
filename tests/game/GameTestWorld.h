#pragma once

#include "compat/win32/Win32Report.h"
#include "game/AdventureCatalogue.h"
#include "game/Game.h"
#include "gui/GuiHandler.h"
#include "gui/GuiRoot.h"
#include "gui/GuiManager.h"
#include "gui/GuiScreen.h"
#include "scene/Scene.h"
#include "scene/SceneNode.h"
#include "scene/SceneScript.h"
#include "tests/support/EngineHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// The catalogue of one adventure, "level_00".
class TestCatalogue final : public IAdventureCatalogue {
public:
    i32 GetLevelCount() const override { return 1; }
    const char* GetLevelName(i32) const override { return "Caldrevin"; }
    const char* GetLevelDir(i32) const override { return "level_00"; }
    bool GetEndFlag() const override { return false; }
};

// A screen handler that logs "show name", "hide name" and "name:message", and knows the controls
// named in knownIds by their place there.
class LoggingHandler final : public IGuiHandler {
public:
    LoggingHandler(std::string screenName, std::vector<std::string>& log, const std::vector<std::string>& knownIds)
        : name(std::move(screenName)), log(log), knownIds(knownIds)
    {
    }

    bool OnShow() override
    {
        log.push_back("show " + name);
        return true;
    }
    void OnHide() override { log.push_back("hide " + name); }
    i32 OnMessage(const i32 msg, intptr_t, intptr_t) override
    {
        log.push_back(name + ":" + std::to_string(msg));
        return 0;
    }
    i32 IdOf(const char* const control) override
    {
        const auto known = std::find(knownIds.begin(), knownIds.end(), control);
        return known != knownIds.end() ? static_cast<i32>(known - knownIds.begin()) : -1;
    }

private:
    std::string name;
    std::vector<std::string>& log;
    const std::vector<std::string>& knownIds;
};

class LoggingHandlerFactory final : public IGuiHandlerFactory {
public:
    bool Create(const char* screenName, IGuiHandler*& out) override
    {
        out = new LoggingHandler(screenName, log, knownIds);
        return true;
    }

    std::vector<std::string> log;
    // The control names every screen's handler knows.
    std::vector<std::string> knownIds;
};

// What the scene scripts of the tests saw.
inline std::vector<std::string>& SceneScriptLog()
{
    static std::vector<std::string> log;
    return log;
}

// A scene-level script that logs "enter <scene>" and, when its scene is deleted, "delete <scene>"
// followed by whether the GUI root still existed.
class LoggingSceneScript final : public SceneScript {
public:
    explicit LoggingSceneScript(std::string sceneName) : scene(std::move(sceneName)) {}
    ~LoggingSceneScript() override
    {
        SceneScriptLog().push_back("delete " + scene + (g_guiRoot != nullptr ? " with gui" : " without gui"));
    }
    void OnEnter() override { SceneScriptLog().push_back("enter " + scene); }

private:
    std::string scene;
};

inline bool MakeLoggingSceneScript(const char* sceneName, const char*, SceneScript** out, const bool forNode)
{
    *out = forNode ? nullptr : new LoggingSceneScript(sceneName);
    return !forNode;
}

inline SceneScriptFactory FindLoggingSceneScripts(const char*)
{
    return &MakeLoggingSceneScript;
}

// A game on the engine harness, with the standard fixture adventure written before Init.
class GameTest : public testing::Test, protected EngineHarness {
protected:
    GameTest() { SceneScriptLog().clear(); }
    ~GameTest() override { game.reset(); }

    void StartGame()
    {
        GamePlugins plugins;
        plugins.screenHandlers = &screens;
        plugins.findSceneScriptFactory = &FindLoggingSceneScripts;
        game = std::make_unique<Game>(catalogue, plugins);
        ASSERT_TRUE(game->Init());
    }

    // The name of the top screen of the manager; "" when none is open.
    static std::string TopScreen(const GuiManager* manager)
    {
        return manager != nullptr && manager->Current() != nullptr ? manager->Current()->Name() : "";
    }

    bool Logged(const std::string& entry) const
    {
        return std::find(screens.log.begin(), screens.log.end(), entry) != screens.log.end();
    }
    static bool ScriptLogged(const std::string& entry)
    {
        const std::vector<std::string>& log = SceneScriptLog();
        return std::find(log.begin(), log.end(), entry) != log.end();
    }
    bool SaveFileExists(const std::string& name) const
    {
        return std::filesystem::exists(ProgramFolder() / "Data" / "Save" / name);
    }

    void Frames(const int count)
    {
        for (int frame = 0; frame < count; ++frame) {
            game->Frame();
        }
    }

    TestCatalogue catalogue;
    LoggingHandlerFactory screens;
    std::unique_ptr<Game> game;
};

// A game test that keeps the message boxes the game shows instead of showing them.
class GameBoxesTest : public GameTest {
protected:
    GameBoxesTest()
        : previousPresenter(Win32SetModalBoxPresenter([this](const Win32ModalBox& box) { boxes.push_back(box); }))
    {
    }
    ~GameBoxesTest() override { Win32SetModalBoxPresenter(previousPresenter); }

    std::string CurrentNodeName() const
    {
        const Scene* const current = game->CurrentScene();
        return current != nullptr && current->CurrentNode() != nullptr ? current->CurrentNode()->Name() : "";
    }

    std::vector<Win32ModalBox> boxes;
    Win32ModalBoxPresenter previousPresenter;
};

// A node file nested past what the XML reader takes.
inline std::string TooDeepNode()
{
    std::string text = "<node type=\"stand\">";
    for (int level = 0; level < 300; ++level) {
        text += "<a>";
    }
    return text + "</node>";
}
