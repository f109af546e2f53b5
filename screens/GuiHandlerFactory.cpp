/*
 * Looks up a screen name in a fixed table and builds the handler that belongs to it. A screen can
 * be created here only if kScreens has an entry pairing its name with a Make instance.
 */
#include "screens/GuiHandlerFactory.h"

#include "platform/Text.h"
#include "screens/AdventureHandler.h"
#include "screens/EncyclopediaHandler.h"
#include "screens/ExtraHandler.h"
#include "screens/GameMenuHandler.h"
#include "screens/IntroHandler.h"
#include "screens/LoadHandler.h"
#include "screens/LocalDocHandler.h"
#include "screens/MainMenuHandler.h"
#include "screens/MapHandler.h"
#include "screens/MessageHandler.h"
#include "screens/NotebookHandler.h"
#include "screens/OptionsHandler.h"
#include "screens/SaveHandler.h"

#include <new>

GuiHandlerFactory g_guiHandlerFactory;

namespace {

// Gives each handler type a function of the same signature, so that the table can hold plain
// pointers. Returns null when memory runs out.
template <class Handler>
IGuiHandler* Make()
{
    return new (std::nothrow) Handler();
}

struct ScreenEntry {
    const char* name;
    IGuiHandler* (*make)();
};

// Both message box names build the same handler type.
constexpr ScreenEntry kScreens[] = {
    {"main_menu", &Make<MainMenuHandler>},
    {"game_menu", &Make<GameMenuHandler>},
    {"load", &Make<LoadHandler>},
    {"save", &Make<SaveHandler>},
    {"msg_ok", &Make<MessageHandler>},
    {"msg_okcancel", &Make<MessageHandler>},
    {"adventure", &Make<AdventureHandler>},
    {"options", &Make<OptionsHandler>},
    {"map", &Make<MapHandler>},
    {"encyclopedia", &Make<EncyclopediaHandler>},
    {"local_doc", &Make<LocalDocHandler>},
    {"notebook", &Make<NotebookHandler>},
    {"extra", &Make<ExtraHandler>},
    {"intro", &Make<IntroHandler>},
};

}  // namespace

bool GuiHandlerFactory::Create(const char* const screenName, IGuiHandler*& out)
{
    out = nullptr;
    if (screenName == nullptr) {
        return false;
    }
    for (const ScreenEntry& entry : kScreens) {
        if (EqualsNoCase(entry.name, screenName)) {
            // True means that the name is known, not that a handler exists: out is null if the
            // allocation failed.
            out = entry.make();
            return true;
        }
    }
    return false;
}
