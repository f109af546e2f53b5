#pragma once

#include "game/LevelContent.h"
#include "gui/GuiStaticText.h"
#include "platform/Xml.h"
#include "tests/screens/ScreenTestWorld.h"

#include <algorithm>
#include <string>

namespace screens_test {

// The options, map and encyclopedia screens on a manager of their own, with the screen files
// the test writes, over the menu world of ScreenTestWorld.h.
class OwnScreensWorld : public ScreenWorld {
public:
    ~OwnScreensWorld()
    {
        if (screens != nullptr) {
            screens->Release();
        }
        g_levelContent.Clear();
    }

    // Loads the screens; each file is "<page>" + controls + "</page>".
    void LoadScreens(const std::string& options, const std::string& map, const std::string& encyclopedia)
    {
        data.Write("System/screens/own.xml",
                   "<screens name=\"own\"><screen name=\"options\" file=\"options.xml\"/>"
                   "<screen name=\"map\" file=\"map.xml\"/><screen name=\"encyclopedia\" file=\"encyclopedia.xml\"/>"
                   "</screens>");
        data.Write("System/screens/options.xml", "<page>" + options + "</page>");
        data.Write("System/screens/map.xml", "<page>" + map + "</page>");
        data.Write("System/screens/encyclopedia.xml", "<page>" + encyclopedia + "</page>");
        screens = new GuiManager(&input);
        screens->Load("System\\screens\\own.xml", g_guiHandlerFactory);
    }

    // The level content file's children, as the game reads them when an adventure starts.
    static void SetLevelContent(const std::string& children)
    {
        TiXmlDocument document;
        document.Parse(("<content>" + children + "</content>").c_str());
        g_levelContent.Clear();
        g_levelContent.Parse(document.RootElement());
    }

    GuiScreen* OwnScreen(const char* name) const { return screens->Find(name); }
    const GuiControl* Control(const char* screen, const i32 id) const { return OwnScreen(screen)->ControlById(id); }
    std::string TextOf(const char* screen, const i32 id) const
    {
        const auto* const text = dynamic_cast<const GuiStaticText*>(Control(screen, id));
        return text != nullptr ? text->Text() : "<no text control>";
    }
    void ClickOwn(const char* screen, const i32 id) { OwnScreen(screen)->Handler().OnEvent(id, 0); }
    void EventOwn(const char* screen, const i32 id, const i32 code) { OwnScreen(screen)->Handler().OnEvent(id, code); }
    std::string OwnTop() const { return screens->Current() != nullptr ? screens->Current()->Name() : "none"; }
    void OwnFrame() { screens->Update(); }
    i32 CallCount(const std::string& call) const
    {
        return static_cast<i32>(std::count(game.Calls().begin(), game.Calls().end(), call));
    }

    GuiManager* screens = nullptr;
};

}  // namespace screens_test
