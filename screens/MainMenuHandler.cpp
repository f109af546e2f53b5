/*
 * Turns clicks on the main menu into a fade out that carries an action code, and runs that action
 * when the fade hands it back. OnShow starts the fade in, OnEvent gives the fade its code, and
 * OnDraw passes whatever fade.Draw returns to RunAction. Options and the encyclopedia open at
 * once, without a fade. A new game over an existing save is first confirmed in a message box,
 * whose answer comes back through OnMessage.
 */
#include "screens/MainMenuHandler.h"

#include "audio/SoundManager.h"
#include "game/IGame.h"
#include "game/SaveFile.h"
#include "gui/GuiButton.h"
#include "gui/GuiScreen.h"
#include "screens/MessageHandler.h"

namespace {

constexpr ScreenControl kControls[] = {
    {"new_game", MainMenuHandler::kNewGame},
    {"resume", MainMenuHandler::kResume},
    {"options", MainMenuHandler::kOptions},
    {"encyclopedia", MainMenuHandler::kEncyclopedia},
    {"extras", MainMenuHandler::kExtras},
    {"quit", MainMenuHandler::kQuit},
};

// The current game's save file exists.
bool CurrentGameExists()
{
    char path[kPathFieldSize];
    return SaveFilePath("ruma", path) && IsExistingFile(path);
}

// The sounds the fade out took down.
void RestoreSounds()
{
    if (g_soundManager != nullptr) {
        g_soundManager->RestoreVolumes();
    }
}

}  // namespace

MainMenuHandler::MainMenuHandler() : ScreenHandler(kControls) {}

bool MainMenuHandler::OnShow()
{
    fade.Reset();
    if (IGuiScreen* const screen = Screen()) {
        // Checked again at each show, so the button follows a save file that appeared or went away
        // since the last one.
        screen->SendMessage(kResume, CurrentGameExists() ? kButtonEnable : kButtonDisable, 0, 0);
    }
    OpenMenuSounds();
    fade.StartIn();
    return true;
}

void MainMenuHandler::OnEvent(const i32 controlId, const i32 code)
{
    IGuiScreen* const screen = Screen();
    if (code != kGuiEventClick || screen == nullptr) {
        return;
    }
    switch (controlId) {
    case kNewGame:
        if (CurrentGameExists() && g_game != nullptr) {
            g_game->ShowMessageBox(kNewGameMessage, kMessageBoxOkCancel, kNewGameReply);
        } else {
            fade.StartOut(kActionNewGame);
        }
        break;
    case kResume:
        fade.StartOut(kActionResume);
        break;
    case kOptions:
        screen->Open("options");
        break;
    case kEncyclopedia:
        screen->Open("encyclopedia");
        break;
    case kExtras:
        fade.StartOut(kActionExtras);
        break;
    case kQuit:
        fade.StartOut(kActionQuit);
        break;
    default:
        break;
    }
}

void MainMenuHandler::OnDraw()
{
    if (const std::optional<i32> action = fade.Draw()) {
        RunAction(*action);
    }
}

i32 MainMenuHandler::OnMessage(const i32 msg, const intptr_t a, const intptr_t b)
{
    // The reply code ties the answer to the new game question. Cancel needs no handling, because
    // no fade has started yet and the menu is still as it was.
    if (msg == kMessageBoxAnswer && a == kAnswerOk && b == kNewGameReply) {
        fade.StartOut(kActionNewGame);
    }
    return 0;
}

void MainMenuHandler::RunAction(const i32 action)
{
    IGuiScreen* const screen = Screen();
    if (screen == nullptr || g_game == nullptr) {
        return;
    }
    switch (action) {
    case kActionNewGame:
        // The menu is closed before the game starts, so a start that fails has to open it again by
        // name.
        screen->Close();
        if (!g_game->NewGame()) {
            Reopen();
        }
        break;
    case kActionResume:
        screen->Close();
        if (!g_game->ResumeGame()) {
            Reopen();
        }
        break;
    case kActionQuit:
        g_game->Quit();
        break;
    case kActionExtras:
        // Unlike the two starts above, this leaves the menu open, so after a failure fading back
        // in is enough.
        if (!screen->Open("extra")) {
            ComeBack();
        }
        break;
    default:
        break;
    }
}

void MainMenuHandler::Reopen()
{
    RestoreSounds();
    if (IGuiScreen* const screen = Screen()) {
        screen->Open(page->Name());
    }
}

void MainMenuHandler::ComeBack()
{
    RestoreSounds();
    fade.StartIn();
}
