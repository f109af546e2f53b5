#pragma once

#include "game/SubtitledMovie.h"
#include "platform/PerfCounter.h"
#include "scene/Callback.h"
#include "screens/ScreenHandler.h"

// "extra": the three bonus movies of the main menu. A movie button hides the menu (group 1) and
// plays its movie over the movie view (group 2); "exit" ends a playing movie, else fades the
// screen to black over a second and closes it. Clicks are ignored while it fades out; a movie
// still playing when the screen hides is finished.
class ExtraHandler final : public ScreenHandler, public ICallback {
public:
    enum Control : i32 { kExit = 40, kMovie1 = 100, kMovie2 = 101, kMovie3 = 102 };
    static constexpr i32 kMenuGroup = 1;
    static constexpr i32 kMovieGroup = 2;
    static constexpr i32 kSoundClick = 0;
    static constexpr i32 kSoundExtra = 1;
    static constexpr f32 kFadeSeconds = 1.0f;

    // An empty factory plays with the engine's own movie players.
    explicit ExtraHandler(SubtitledMovie::PlayerFactory playerFactory = {});

    bool OnShow() override;
    void OnEvent(i32 controlId, i32 code) override;
    void OnDraw() override;
    void OnHide() override;

    // The movie ended: the menu again.
    void Notify(void* arg) override;

    bool IsLeaving() const { return leaving; }
    const SubtitledMovie& Movie() const { return movie; }
    // The movie file of a movie button, null for another id.
    static const char* MovieOf(i32 controlId);

private:
    ~ExtraHandler() override = default;

    void ShowMenu(bool shown);

    bool leaving = false;
    PerfCounter timer;
    SubtitledMovie movie;
};
