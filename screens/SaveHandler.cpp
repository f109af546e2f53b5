#include "screens/SaveHandler.h"

#include "game/IGame.h"
#include "gui/IGuiScreen.h"
#include "screens/MessageHandler.h"

bool SaveHandler::OnShow()
{
    failurePending = false;
    return SlotScreenHandler::OnShow();
}

void SaveHandler::OnSlotClicked(const bool holdsSave)
{
    if (g_game == nullptr) {
        return;
    }
    if (holdsSave) {
        g_game->ShowMessageBox(kConfirmMessage, kMessageBoxOkCancel, kConfirmReply);
    } else {
        SaveChosenSlot();
        ReportFailure();
    }
}

i32 SaveHandler::OnMessage(const i32 msg, const intptr_t a, const intptr_t b)
{
    // The confirming box is still on top here: closing closes the box, and the box then closes
    // this screen.
    if (msg == kMessageBoxAnswer && a == kAnswerOk && b == kConfirmReply) {
        SaveChosenSlot();
    }
    return 0;
}

void SaveHandler::OnUpdate()
{
    ReportFailure();
}

void SaveHandler::SaveChosenSlot()
{
    if (g_game == nullptr) {
        return;
    }
    if (!g_game->SaveGame(path)) {
        failurePending = true;
        return;
    }
    if (IGuiScreen* const screen = Screen()) {
        screen->Close();
    }
}

void SaveHandler::ReportFailure()
{
    if (failurePending && g_game != nullptr) {
        failurePending = false;
        g_game->ShowMessageBox(g_game->SaveFailureNotice(), kMessageBoxOk, kFailedReply);
    }
}
