/*
 * Takes a slot from the click to the loaded game: a filled slot asks for confirmation, OK starts
 * the fade, and the end of the fade triggers the load. A failed load is only noted while drawing
 * and reported by the next update.
 */
#include "screens/LoadHandler.h"

#include "audio/SoundManager.h"
#include "game/IGame.h"
#include "gui/IGuiScreen.h"
#include "screens/MessageHandler.h"

namespace {

constexpr i32 kActionLoad = 0;

}  // namespace

bool LoadHandler::OnShow()
{
    fade.Reset();
    failurePending = false;
    return SlotScreenHandler::OnShow();
}

void LoadHandler::OnSlotClicked(const bool holdsSave)
{
    if (holdsSave && g_game != nullptr) {
        g_game->ShowMessageBox(kConfirmMessage, kMessageBoxOkCancel, kConfirmReply);
    }
}

i32 LoadHandler::OnMessage(const i32 msg, const intptr_t a, const intptr_t b)
{
    // The reply number tells this box from the failure box, and IsLeaving keeps a second OK from
    // restarting the fade.
    if (msg == kMessageBoxAnswer && a == kAnswerOk && b == kConfirmReply && !fade.IsLeaving()) {
        fade.StartOut(kActionLoad);
    }
    return 0;
}

void LoadHandler::OnUpdate()
{
    if (failurePending && g_game != nullptr) {
        // Cleared before the box is shown so that one failure is reported once.
        failurePending = false;
        g_game->ShowMessageBox(kFailedMessage, kMessageBoxOk, kFailedReply);
    }
}

void LoadHandler::OnDraw()
{
    if (fade.Draw().has_value()) {
        LoadChosenSlot();
    }
}

void LoadHandler::LoadChosenSlot()
{
    if (g_game != nullptr && g_game->LoadGame(path)) {
        if (IGuiScreen* const screen = Screen()) {
            screen->Close();
        }
        return;
    }
    // The menu stays on screen: its sounds come back, and the next update tells the player.
    if (g_soundManager != nullptr) {
        g_soundManager->RestoreVolumes();
    }
    failurePending = true;
}
