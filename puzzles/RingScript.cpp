/*
 * Collects click commands into a sequence, judges it and then runs the moon marker back by timer.
 * Click stores positions until the sequence is full and FinishSequence takes over; from there each
 * Notify lowers stepsLeft and books the next step through ScheduleStep until none is left.
 * stepsLeft also locks the ring, as OnProgram takes clicks only while it is 0. The click count
 * lives in the level variable, but the positions entered live in the script.
 */
#include "puzzles/RingScript.h"

#include "game/IGame.h"
#include "platform/Text.h"
#include "scene/SceneNode.h"
#include "scene/ScriptActionRun.h"
#include "scene/TimedCallbackList.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kClickPrefix = "inc_puzzle_click_";
constexpr const char* kClickVariable = "ring_puzzle_click";
constexpr i32 kFirstControl = 100;
constexpr i32 kLastControl = 104;

// Add, Cancel and Notify must all use this same value, which marks a timer entry as a run-back
// step; it is a number in pointer form and is not dereferenced.
void* StepArgument()
{
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(RingScript::kStepArg));
}

}  // namespace

RingScript::RingScript(const RingContent& content) : hasAnswer(content.hasAnswer), answer(content.answer) {}

RingScript::~RingScript()
{
    if (g_timedCallbacks != nullptr) {
        g_timedCallbacks->Cancel(this, StepArgument());
    }
}

void RingScript::OnProgram(const char* const cmd)
{
    if (cmd == nullptr || Owner() == nullptr) {
        return;
    }
    const std::string_view text(cmd);
    if (text.size() >= kClickPrefix.size() && EqualsNoCase(text.substr(0, kClickPrefix.size()), kClickPrefix)) {
        if (stepsLeft == 0) {
            Click(std::atoi(cmd + kClickPrefix.size()));
        }
    } else if (text == "reset_puzzle") {
        Reset();
    }
}

void RingScript::Click(const i32 position)
{
    // The count comes from a level variable, which a save file or a script may have set to
    // anything: outside 0 to 11 it counts as a new sequence.
    i32 count = g_game != nullptr ? g_game->GetVariable(kClickVariable) : 0;
    if (count < 0 || count >= kRingPositions) {
        count = 0;
    }
    entered[static_cast<std::size_t>(count)] = position;
    ++count;
    // The marker stands at the place the next click will fill: the third click lights moon-4. The
    // twelfth has no next place, so it lights moon-1.
    ShowMoon(count == kRingPositions ? 1 : count + 1);
    PlaySoundByName("gyuru_csillag.mp3");
    if (count == kRingPositions) {
        FinishSequence();
        count = 0;
    }
    if (g_game != nullptr) {
        g_game->SetVariable(kClickVariable, count);
    }
}

void RingScript::FinishSequence()
{
    if (hasAnswer && entered == answer) {
        solved = true;
        stepDelay = kSolvedStepDelay;
        Owner()->CallFunction("ready");
    } else {
        Owner()->CallFunction("bad_code");
        PlaySoundByName("gyuru_hold_vissza.mp3");
        stepDelay = kWrongStepDelay;
    }
    // Must be set, like stepDelay, before the first step is booked. The first Notify lowers 12 to
    // 11 and shows moon-12; the last one reaches 0 and shows moon-1.
    stepsLeft = kRingPositions;
    ShowControls(false);
    if (!ScheduleStep()) {
        EndRunBack();
    }
    entered = {};
}

void RingScript::Reset()
{
    // The pending step would do nothing; dropping it keeps it out of a later run-back.
    if (g_timedCallbacks != nullptr) {
        g_timedCallbacks->Cancel(this, StepArgument());
    }
    ShowMoon(1);
    stepsLeft = 0;
    ShowControls(true);
    if (g_game != nullptr) {
        g_game->SetVariable(kClickVariable, 0);
    }
    entered = {};
}

void RingScript::Notify(void* const arg)
{
    // After Reset or EndRunBack stepsLeft is 0, so a step that still arrives changes nothing.
    if (arg != StepArgument() || stepsLeft <= 0 || Owner() == nullptr) {
        return;
    }
    --stepsLeft;
    ShowMoon(stepsLeft + 1);
    if (stepsLeft != 0) {
        if (!ScheduleStep()) {
            EndRunBack();
        }
    } else if (!solved) {
        // Only a wrong sequence brings the controls back here; after a right one they stay hidden.
        ShowControls(true);
    }
}

bool RingScript::ScheduleStep()
{
    return g_timedCallbacks != nullptr && g_timedCallbacks->Add(stepDelay, this, StepArgument());
}

// A full timer list cannot run the marker back: it jumps home at once, so the ring never stays
// deaf to clicks.
void RingScript::EndRunBack()
{
    stepsLeft = 0;
    ShowMoon(1);
    if (!solved) {
        ShowControls(true);
    }
}

void RingScript::ShowMoon(const i32 position) const
{
    char name[24];
    for (i32 moon = 1; moon <= kRingPositions; ++moon) {
        std::snprintf(name, sizeof name, "moon-%d", moon);
        Owner()->SetLayerActive(name, false);
    }
    std::snprintf(name, sizeof name, "moon-%d", position);
    Owner()->SetLayerActive(name, true);
}

void RingScript::ShowControls(const bool visible) const
{
    for (i32 id = kFirstControl; id <= kLastControl; ++id) {
        Owner()->SetLayerActive(std::to_string(id).c_str(), visible);
    }
}
