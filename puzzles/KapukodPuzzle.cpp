/*
 * Collects six key presses and judges them as one sequence. OnCommand feeds PressDigit, the sixth
 * digit makes FinishSequence choose a lamp and start the timer, and from then on Update lets
 * ShowResult blink that lamp by elapsed time. The lamp member doubles as the state: while it holds
 * a lamp id, commands are ignored, until TakeDigitsAgain clears it after a wrong sequence.
 */
#include "puzzles/KapukodPuzzle.h"

#include "game/IGame.h"
#include "game/LevelContent.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <string_view>

namespace {

constexpr i32 kReservedId = 1;
constexpr i32 kFirstDigitButton = 10;
constexpr i32 kLastDigitButton = 19;
constexpr i32 kLastKeypadButton = 99;
constexpr i32 kFirstDisplay = 100;
constexpr i32 kLastDisplay = 105;
constexpr i32 kIdleLamp = 200;
constexpr i32 kSixesLamp = 201;
constexpr i32 kNinesLamp = 202;
constexpr i32 kOpenLamp = 203;
constexpr i32 kWrongLamp = 204;
constexpr i32 kNoLamp = -1;

constexpr i32 kBellUsesForButtons = 3;
constexpr const char* kBellVariable = "use_kapucsengo";

// Sound indices, in the order they are opened.
constexpr i32 kBadCodeSound = 0;
// These indices follow the file list in Enter; changing one means changing the other.
constexpr i32 kEnterSound = 1;
constexpr i32 kOtherBeepSound = 2;
constexpr i32 kFirstDigitSound = 3;

constexpr f64 kResultDelay = 0.5;  // seconds the last display stays before the lamp blinks
constexpr f64 kBlinksPerSecond = 2.0;
constexpr f64 kWrongBlinkSteps = 6.0;  // half seconds a wrong result blinks

}  // namespace

bool KapukodPuzzle::Enter()
{
    count = 0;
    lamp = kNoLamp;
    resultSoundPending = false;
    // Without a game the bell counts as unused and the buttons stay hidden.
    const bool bellUsed = g_game != nullptr && g_game->GetVariable(kBellVariable) >= kBellUsesForButtons;
    SetControlRangeVisible(kFirstDigitButton, kLastKeypadButton, bellUsed);
    SetControlRangeVisible(kFirstDisplay, kLastDisplay, false);
    SetControlVisible(kIdleLamp, true);
    SetControlRangeVisible(kSixesLamp, kWrongLamp, false);
    OpenSounds({"bad_code.mp3", "enter.mp3", "other_beep.mp3", "keypad_0.mp3", "keypad_1.mp3", "keypad_2.mp3",
                "keypad_3.mp3", "keypad_4.mp3", "keypad_5.mp3", "keypad_6.mp3", "keypad_7.mp3", "keypad_8.mp3",
                "keypad_9.mp3"});
    return StandNode::Enter();
}

void KapukodPuzzle::OnCommand(const i32 id, const i32 code)
{
    // Ignoring input while a result shows also keeps count from growing during the blinking.
    if (code != 0 || lamp != kNoLamp) {
        return;
    }
    if (id >= kFirstDigitButton && id <= kLastDigitButton) {
        PressDigit(id - kFirstDigitButton);
    } else if (id != kReservedId) {
        Sounds().Play(kOtherBeepSound);
    }
}

void KapukodPuzzle::PressDigit(const i32 digit)
{
    // Digit 7 plays index 3 + 7 = 10, which is "keypad_7.mp3" in the list opened by Enter.
    Sounds().Play(kFirstDigitSound + digit);
    SetControlVisible(kIdleLamp, false);
    SetControlVisible(kFirstDisplay + count, true);
    // count is 0 to 5 here, because the sixth digit makes FinishSequence reset it.
    digits[static_cast<std::size_t>(count)] = digit;
    ++count;
    if (count == kCodeLength) {
        FinishSequence();
    }
}

void KapukodPuzzle::FinishSequence()
{
    lamp = ChooseLamp();
    // The door code is tested last and overrides the lamp chosen by pattern, so a code beginning
    // with four sixes still opens.
    if (IsDoorCode()) {
        lamp = kOpenLamp;
        CallFunction("code_ok");
    } else {
        CallFunction("code_fail");
    }
    count = 0;
    resultSoundPending = true;
    timer.Start();
}

// Only the first four digits count: 6, 6, 6, 6, 1, 2 lights the sixes lamp whatever the last two
// are.
i32 KapukodPuzzle::ChooseLamp() const
{
    const auto firstFour = std::span(digits).first(4);
    if (std::ranges::all_of(firstFour, [](const i32 digit) { return digit == 6; })) {
        return kSixesLamp;
    }
    if (std::ranges::all_of(firstFour, [](const i32 digit) { return digit == 9; })) {
        return kNinesLamp;
    }
    return kWrongLamp;
}

bool KapukodPuzzle::IsDoorCode() const
{
    const std::string_view code = g_levelContent.KeypadCode();
    // An empty code or one of another length opens nothing, and equal sizes let the digits be
    // compared pairwise.
    if (code.size() != digits.size()) {
        return false;
    }
    return std::ranges::equal(code, digits, [](const char c, const i32 digit) { return c - '0' == digit; });
}

void KapukodPuzzle::Update()
{
    StandNode::Update();
    if (lamp == kNoLamp) {
        return;
    }
    const f64 elapsed = timer.Elapsed();
    if (elapsed >= kResultDelay) {
        ShowResult(elapsed);
    }
}

void KapukodPuzzle::ShowResult(const f64 elapsed)
{
    if (resultSoundPending) {
        resultSoundPending = false;
        Sounds().Play(lamp == kOpenLamp ? kEnterSound : kBadCodeSound);
    }
    SetControlRangeVisible(kFirstDisplay, kLastDisplay, false);
    // Half-second steps since the delay: at 1.2 seconds (1.2 - 0.5) * 2 = 1.4, step 1, so the lamp
    // is dark. At 3.5 seconds the value is 6 and a wrong result is over.
    const f64 steps = (elapsed - kResultDelay) * kBlinksPerSecond;
    if (steps >= kWrongBlinkSteps && lamp != kOpenLamp) {
        TakeDigitsAgain();
        return;
    }
    // The right code's lamp blinks for as long as the node is shown; only the parity matters.
    const bool evenStep = static_cast<i64>(steps) % 2 == 0;
    SetControlVisible(lamp, evenStep);
}

void KapukodPuzzle::TakeDigitsAgain()
{
    lamp = kNoLamp;
    SetControlVisible(kIdleLamp, true);
    SetControlRangeVisible(kSixesLamp, kWrongLamp, false);
}
