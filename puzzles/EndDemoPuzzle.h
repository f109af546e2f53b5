#pragma once

#include "graphics/Sprite.h"
#include "puzzles/Puzzle.h"
#include "puzzles/SequencePicture.h"

// The demo's closing pages (key "enddemo"): "enddemo.kim" and five staff pages, each shown for
// 5 seconds and faded into the next over 2 seconds; then the game ends, 40 seconds after Enter.
// The node takes no input.
class EndDemoPuzzle final : public Puzzle {
public:
    static constexpr i32 kPageCount = 6;
    static constexpr f64 kPageSeconds = 5.0;
    static constexpr f64 kFadeSeconds = 2.0;

    bool Enter() override;
    void Unload() override;
    void Update() override {}
    void Render() override;

    i32 PagesLoaded() const { return nextPage; }
    bool IsFading() const { return fading; }
    bool HasEnded() const { return ended; }

private:
    void LoadNextPage();

    SequencePicture currentPage;
    SequencePicture previousPage;
    // Every page is drawn at the size of the first.
    Sprite currentSprite;
    Sprite previousSprite;
    i32 nextPage = 0;
    bool fading = false;
    bool ended = false;
    i64 pageStart = 0;
    i64 fadeStart = 0;
};
