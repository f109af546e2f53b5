#pragma once

#include "platform/PerfCounter.h"
#include "puzzles/Puzzle.h"

#include <array>

struct SoundSlot;

// The piano (key "piano"): eight keys on the node's page play their notes and show themselves
// pressed for half a second; clicks while a key is down are ignored. The piano checks no melody:
// the node's action lists, which run for every key click as for any control, do what the story
// needs from the playing.
//
// Page controls by id: the keys 101 to 108 (C D E F G A H C2), their pressed pictures 111 to 118.
class PianoPuzzle final : public Puzzle {
public:
    static constexpr i32 kKeyCount = 8;
    static constexpr i32 kFirstKey = 101;
    static constexpr i32 kFirstPressedPicture = 111;
    static constexpr f64 kPressedSeconds = 0.5;

    PianoPuzzle() = default;
    PianoPuzzle(const PianoPuzzle&) = delete;
    PianoPuzzle& operator=(const PianoPuzzle&) = delete;
    ~PianoPuzzle() override;

    bool Enter() override;
    void Unload() override;
    void Update() override;
    void OnCommand(i32 id, i32 code) override;

    // The key shown pressed, 0 to 7, or -1.
    i32 PressedKey() const { return pressedKey; }

private:
    struct Key {
        SoundSlot* note = nullptr;
        PerfCounter counter;
    };

    void OpenNotes();
    void ReleaseNotes();
    void Strike(i32 key);

    std::array<Key, kKeyCount> keys = {};
    i32 pressedKey = -1;
};
