#pragma once

#include "screens/AdventureBar.h"
#include "screens/ScreenHandler.h"

#include <cstdint>

// The "adventure" screen of the game screens: the interface bar drawn over every scene. Made
// once per game; the bar keeps its panels' states while the screen is hidden.
class AdventureHandler final : public ScreenHandler {
public:
    AdventureHandler();

    // Rebuilds the inventory display and opens the bar's eleven sounds.
    bool OnShow() override;
    void OnEvent(i32 controlId, i32 code) override;
    // Space toggles the drawer.
    void OnChar(i32 ch) override;
    void OnUpdate() override;
    void OnDraw() override;
    i32 OnMessage(i32 msg, std::intptr_t a, std::intptr_t b) override;

    const AdventureBar& Bar() const { return bar; }

private:
    ~AdventureHandler() override = default;

    AdventureBar bar;
};
