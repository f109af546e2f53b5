#pragma once

#include "screens/ScreenFade.h"
#include "screens/ScreenHandler.h"

// "game_menu", over a parked game: load, save, back to the game and exit to the main menu.
// Fades in when shown and to black before it leaves.
class GameMenuHandler final : public ScreenHandler {
public:
    enum Control : i32 { kExit = 6, kLoad = 100, kSave = 101, kBack = 102 };
    enum Action : i32 { kActionBack = 0, kActionMainMenu = 1 };

    GameMenuHandler();

    bool OnShow() override;
    void OnEvent(i32 controlId, i32 code) override;
    void OnDraw() override;

    const ScreenFade& Fade() const { return fade; }

private:
    ~GameMenuHandler() override = default;

    void RunAction(i32 action);

    ScreenFade fade;
};
