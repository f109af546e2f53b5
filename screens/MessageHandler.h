#pragma once

#include "game/AdventureMessage.h"
#include "screens/ScreenHandler.h"

// Kinds of Game::ShowMessageBox.
inline constexpr i32 kMessageBoxOk = 1;
inline constexpr i32 kMessageBoxOkCancel = 2;
// The answers a box sends the screen below it: (kMessageBoxAnswer, answer, reply code).
inline constexpr i32 kAnswerOk = 1;
inline constexpr i32 kAnswerCancel = 2;

// "msg_ok" and "msg_okcancel": a caption, a message and the buttons that answer the screen
// below with the reply code the opener gave.
class MessageHandler final : public ScreenHandler {
public:
    enum Control : i32 { kOk = 69, kCancel = 70, kCaption = 310, kMessage = 311 };

    MessageHandler();

    bool OnShow() override;
    void OnEvent(i32 controlId, i32 code) override;
    // 17 caption text, 18 message text (centred vertically), 19 reply code.
    i32 OnMessage(i32 msg, intptr_t a, intptr_t b) override;

    i32 ReplyCode() const { return replyCode; }

private:
    ~MessageHandler() override = default;

    void Answer(i32 answer);

    i32 replyCode = 0;
};
