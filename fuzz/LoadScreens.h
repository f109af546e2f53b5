#pragma once

// Loads "System\screens\fuzz.xml" with a handler for every screen that keeps its controls.
#include "gui/GuiHandler.h"
#include "gui/GuiManager.h"

namespace fuzz {

class PlainHandler final : public IGuiHandler {};

class PlainScreens final : public IGuiHandlerFactory {
public:
    bool Create(const char* /*screenName*/, IGuiHandler*& out) override
    {
        out = new PlainHandler();
        return true;
    }
};

inline void LoadScreens()
{
    PlainScreens factory;
    GuiManager* const manager = new GuiManager(nullptr);
    manager->Load("System\\screens\\fuzz.xml", factory);
    manager->Release();
}

}  // namespace fuzz
