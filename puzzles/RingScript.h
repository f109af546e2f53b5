#pragma once

#include "puzzles/Level00Content.h"
#include "scene/Callback.h"
#include "scene/SceneScript.h"

#include <array>

// The twelve-position moon ring: each "inc_puzzle_click_<n>" enters position n and moves the
// moon marker (layers "moon-1" to "moon-12") one step on; the twelfth click checks the sequence
// against the ring's answer ("ready", else "bad_code"), hides the page controls 100 to 104 and
// runs the marker back to position 1, slowly after a right answer and quickly after a wrong one.
// Clicks during the run-back are ignored; "reset_puzzle" ends it at once. The click count lives in
// the level variable "ring_puzzle_click".
class RingScript final : public SceneScript, public ICallback {
public:
    static constexpr f32 kSolvedStepDelay = 6.4615383f;
    static constexpr f32 kWrongStepDelay = 0.0625f;
    static constexpr i32 kStepArg = 100;

    // Without an answer (hasAnswer false) no sequence solves the ring.
    explicit RingScript(const RingContent& content);
    // Drops a pending run-back step, so that no timer reaches a freed script.
    ~RingScript() override;

    void OnProgram(const char* cmd) override;
    void Notify(void* arg) override;

    bool IsSolved() const { return solved; }
    i32 StepsLeft() const { return stepsLeft; }

private:
    void Click(i32 position);
    void FinishSequence();
    void Reset();
    void ShowMoon(i32 position) const;
    void ShowControls(bool visible) const;
    bool ScheduleStep();
    void EndRunBack();

    bool hasAnswer;
    std::array<i32, kRingPositions> answer;
    std::array<i32, kRingPositions> entered = {};
    i32 stepsLeft = 0;
    f32 stepDelay = 0.0f;
    bool solved = false;
};
