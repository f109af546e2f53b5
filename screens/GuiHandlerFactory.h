#pragma once

#include "gui/GuiHandler.h"

// The game's screen handlers by screen name (ASCII case ignored). A name it does not know makes
// no handler; such a screen is not opened.
class GuiHandlerFactory final : public IGuiHandlerFactory {
public:
    bool Create(const char* screenName, IGuiHandler*& out) override;
};

// The one factory, handed to both screen managers.
extern GuiHandlerFactory g_guiHandlerFactory;
