/*
 * Fills a message box from the messages its opener sends and reports the clicked button to the
 * screen below. OnMessage puts the caption and text into their controls and keeps the reply code,
 * which has to arrive before a click because Answer sends it along.
 */
#include "screens/MessageHandler.h"

#include "gui/GuiStaticText.h"
#include "gui/IGuiScreen.h"

namespace {

constexpr ScreenControl kControls[] = {
    {"caption", MessageHandler::kCaption},
    {"message", MessageHandler::kMessage},
    {"ok", MessageHandler::kOk},
    {"cancel", MessageHandler::kCancel},
};

}  // namespace

MessageHandler::MessageHandler() : ScreenHandler(kControls) {}

bool MessageHandler::OnShow()
{
    OpenMenuSounds();
    return true;
}

void MessageHandler::OnEvent(const i32 controlId, const i32 code)
{
    if (code != kGuiEventClick) {
        return;
    }
    if (controlId == kOk) {
        Answer(kAnswerOk);
    } else if (controlId == kCancel) {
        Answer(kAnswerCancel);
    }
}

i32 MessageHandler::OnMessage(const i32 msg, const intptr_t /*a*/, const intptr_t b)
{
    IGuiScreen* const screen = Screen();
    switch (msg) {
    case kMessageBoxCaption:
        if (screen != nullptr) {
            screen->SendMessage(kCaption, kStaticTextSetText, kStaticTextKeepAlign, b);
        }
        break;
    case kMessageBoxText:
        if (screen != nullptr) {
            screen->SendMessage(kMessage, kStaticTextSetText, kStaticTextKeepAlign, b);
            // Sent after the text, so that the centring works on the new message and not on the
            // one before.
            screen->SendMessage(kMessage, kStaticTextCentreVertically, 0, 0);
        }
        break;
    case kMessageBoxReply:
        replyCode = static_cast<i32>(b);
        break;
    default:
        break;
    }
    return 0;
}

void MessageHandler::Answer(const i32 answer)
{
    IGuiScreen* const screen = Screen();
    if (screen == nullptr) {
        return;
    }
    // The reply code goes back unchanged, so a screen that opens several boxes can tell their
    // answers apart. The answer is sent while the box is still open.
    screen->SendToPrevious(kMessageBoxAnswer, answer, replyCode);
    screen->Close();
}
