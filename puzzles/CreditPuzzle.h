#pragma once

#include "graphics/Sprite.h"
#include "puzzles/Puzzle.h"
#include "puzzles/SequencePicture.h"

#include <array>

struct SoundSlot;

// The end credits (key "credit"): the long list "hosszu_lista.kim" scrolls up over ten
// backgrounds "back__01.kim" to "back__10.kim" that cross-fade into each other, timed in twenty
// equal steps of the music "credit.mp3"; at the last step's time the game ends, or once the music
// has stopped where its length was a guess short of its end. A track that does not open or has no
// length ends the credits at the first frame.
class CreditPuzzle final : public Puzzle {
public:
    static constexpr i32 kBackgroundCount = 10;
    static constexpr i32 kStepCount = 20;
    static constexpr f64 kFadeSeconds = 2.0;

    bool Enter() override;
    void Unload() override;
    void Render() override;

    i32 Step() const { return step; }
    f32 Duration() const { return duration; }
    bool HasEnded() const { return ended; }
    const SoundSlot* Music() const { return music; }
    // The background of a step at a time of it and its alpha, and the one fading in over it
    // (-1 when none).
    struct Backgrounds {
        i32 under = 0;
        u8 underAlpha = 255;
        i32 over = -1;
        u8 overAlpha = 0;
    };
    Backgrounds BackgroundsAt(i32 atStep, f64 seconds) const;
    // The list's top edge at that time.
    f32 ListTopAt(f64 seconds) const;

private:
    void End();
    bool MusicPlays() const;

    std::array<SequencePicture, kBackgroundCount> backgrounds;
    SequencePicture list;
    Sprite listSprite;
    SoundSlot* music = nullptr;
    f32 duration = 0.0f;
    std::array<f64, kStepCount> stepTimes = {};
    i32 step = -1;
    i64 startTime = 0;
    bool ended = false;
};
