#pragma once

#include "screens/ScreenFade.h"
#include "screens/ScreenHandler.h"

// "main_menu": new game (asking first when a current game exists), resume, options, extras,
// encyclopedia and quit. Fades in when shown and to black before it leaves.
class MainMenuHandler final : public ScreenHandler {
public:
    enum Control : i32 {
        kNewGame = 0,
        kOptions = 5,
        kQuit = 6,
        kEncyclopedia = 14,
        kExtras = 34,
        kResume = 102,
    };
    enum Action : i32 { kActionNewGame = 0, kActionResume = 1, kActionQuit = 2, kActionExtras = 3 };
    // The reply code of the box that confirms a new game over the current one.
    static constexpr i32 kNewGameReply = 1;
    static constexpr i32 kNewGameMessage = 0;

    MainMenuHandler();

    bool OnShow() override;
    void OnEvent(i32 controlId, i32 code) override;
    void OnDraw() override;
    i32 OnMessage(i32 msg, intptr_t a, intptr_t b) override;

    const ScreenFade& Fade() const { return fade; }

private:
    ~MainMenuHandler() override = default;

    void RunAction(i32 action);
    // A failed start leaves the menu on screen again, with the sounds it had faded.
    void Reopen();
    // Extras that cannot be opened: the menu, still current, comes back from black with its sounds.
    void ComeBack();

    ScreenFade fade;
};
