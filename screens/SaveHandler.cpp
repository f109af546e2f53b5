/*
 * Turns a slot click into a save, at once for an empty slot or after the confirmation's answer for
 * a used one. SaveChosenSlot closes the screen itself or leaves its outcome in pendingNotice.
 * ShowPendingNotice raises the matching box, directly after a click or from a later OnUpdate after
 * an answer, since the answering box is still on top then.
 */
#include "screens/SaveHandler.h"

#include "game/IGame.h"
#include "gui/IGuiScreen.h"
#include "screens/MessageHandler.h"

#include <utility>

bool SaveHandler::OnShow()
{
    pendingNotice = Notice::kNone;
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
        ShowPendingNotice();
    }
}

i32 SaveHandler::OnMessage(const i32 msg, const intptr_t a, const intptr_t b)
{
    if (msg != kMessageBoxAnswer || a != kAnswerOk) {
        return 0;
    }
    // The answering box is still on top here: closing closes the box, and the box then closes
    // this screen.
    if (b == kConfirmReply) {
        SaveChosenSlot();
    } else if (b == kKeptAsideReply) {
        if (IGuiScreen* const screen = Screen()) {
            screen->Close();
        }
    }
    return 0;
}

void SaveHandler::OnUpdate()
{
    ShowPendingNotice();
}

void SaveHandler::SaveChosenSlot()
{
    if (g_game == nullptr) {
        return;
    }
    if (!g_game->SaveGame(path)) {
        pendingNotice = Notice::kFailed;
        return;
    }
    // The save itself succeeded here; the screen stays open until the answer to kKeptAsideReply
    // closes it.
    if (g_game->KeptAsideSave()[0] != '\0') {
        pendingNotice = Notice::kKeptAside;
        return;
    }
    if (IGuiScreen* const screen = Screen()) {
        screen->Close();
    }
}

void SaveHandler::ShowPendingNotice()
{
    if (g_game == nullptr) {
        return;
    }
    // Cleared before the box opens, so the next OnUpdate does not raise the same box again.
    const Notice notice = std::exchange(pendingNotice, Notice::kNone);
    if (notice == Notice::kFailed) {
        g_game->ShowMessageBox(g_game->SaveFailureNotice(), kMessageBoxOk, kFailedReply);
    } else if (notice == Notice::kKeptAside) {
        g_game->ShowMessageBoxNaming(kKeptAsideMessage, kMessageBoxOk, kKeptAsideReply, g_game->KeptAsideSave());
    }
}
