#pragma once

#include "platform/PerfCounter.h"
#include "screens/ScreenHandler.h"

// "encyclopedia": asks, then opens "Encyclopedia\index.html" beside the executable with the
// desktop's opener and closes itself 2 seconds later, the game's input locked meanwhile. When the
// file or the opener is missing, the screen says so and stays until "exit".
class EncyclopediaHandler final : public ScreenHandler {
public:
    enum Control : i32 { kExit = 40, kYes = 69, kStatus = 71 };
    static constexpr f64 kCloseDelaySeconds = 2.0;

    EncyclopediaHandler();

    bool OnShow() override;
    void OnEvent(i32 controlId, i32 code) override;
    void OnUpdate() override;

    bool IsClosing() const { return closing; }

private:
    ~EncyclopediaHandler() override = default;

    void Open();
    void Leave() const;
    void ShowStatus(const char* text) const;

    bool closing = false;
    PerfCounter timer;
};

// The encyclopedia's start page: the executable's folder and "\Encyclopedia\index.html".
bool EncyclopediaPath(char (&out)[kPathFieldSize]);
