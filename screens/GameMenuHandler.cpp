/*
 * Turns the menu's buttons into screen openings or fade-outs. Load and save open another screen at
 * once, while back and exit start a fade that carries an action number. OnDraw steps the fade and
 * hands the number to RunAction when the fade returns it, so the game changes state only after the
 * fade.
 */
#include "screens/GameMenuHandler.h"

#include "game/IGame.h"
#include "gui/IGuiScreen.h"

namespace {

constexpr ScreenControl kControls[] = {
    {"load", GameMenuHandler::kLoad},
    {"save", GameMenuHandler::kSave},
    {"back", GameMenuHandler::kBack},
    {"exit", GameMenuHandler::kExit},
};

// False without a game too, which makes save and back do nothing; load and exit are not tied to
// this test.
bool GameIsParked()
{
    return g_game != nullptr && g_game->IsGameMenuOpen();
}

}  // namespace

GameMenuHandler::GameMenuHandler() : ScreenHandler(kControls) {}

bool GameMenuHandler::OnShow()
{
    fade.Reset();
    OpenMenuSounds();
    fade.StartIn();
    return true;
}

void GameMenuHandler::OnEvent(const i32 controlId, const i32 code)
{
    IGuiScreen* const screen = Screen();
    if (code != kGuiEventClick || screen == nullptr) {
        return;
    }
    switch (controlId) {
    case kLoad:
        screen->Open("load");
        break;
    case kSave:
        if (GameIsParked()) {
            screen->Open("save");
        }
        break;
    case kBack:
        if (GameIsParked()) {
            fade.StartOut(kActionBack);
        }
        break;
    case kExit:
        fade.StartOut(kActionMainMenu);
        break;
    default:
        break;
    }
}

void GameMenuHandler::OnDraw()
{
    if (const std::optional<i32> action = fade.Draw()) {
        RunAction(*action);
    }
}

void GameMenuHandler::RunAction(const i32 action)
{
    if (g_game == nullptr) {
        return;
    }
    if (action == kActionBack) {
        // The game closes this menu when it resumes a parked game; otherwise the menu goes here.
        const bool parked = g_game->IsGameMenuOpen();
        // The parked state has to be read before this call, because resuming can change it.
        g_game->ResumeFromGameMenu();
        IGuiScreen* const screen = Screen();
        if (!parked && screen != nullptr) {
            screen->Close();
        }
    } else if (action == kActionMainMenu) {
        g_game->ReturnToMainMenu();
    }
}
