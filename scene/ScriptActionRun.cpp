/*
 * Sends an action record to the statement families and supplies two services they share: timed
 * callbacks and random draws. RunScriptAction tries the families in turn until one claims the
 * record. RandomForVariable reads the star_part variables through g_game, so the draws it accepts
 * depend on the game's state at that moment.
 */
#include "scene/ScriptActionRun.h"

#include "compat/win32/CrtRand.h"
#include "compat/win32/Win32Time.h"
#include "game/IGame.h"
#include "scene/CallbackSink.h"
#include "scene/TimedCallbackList.h"

namespace {

// The draws that the star puzzle's placed parts exclude, and the draws accepted while no part
// is placed.
struct StarPart {
    const char* variable;
    i32 excludedDraw;
};

constexpr StarPart kStarParts[] = {
    {"star_part_1", 7}, {"star_part_2", 12}, {"star_part_3", 1}, {"star_part_4", 8}, {"star_part_5", 2},
};
constexpr i32 kAcceptedWithoutParts[] = {7, 12, 11, 8, 2};

// A part rules out its draw only while its variable is exactly 1: with star_part_2 at 1, a draw of
// 12 is refused.
bool IsExcluded(const IGame& game, const i32 draw)
{
    for (const StarPart& part : kStarParts) {
        if (draw == part.excludedDraw && game.GetVariable(part.variable) == 1) {
            return true;
        }
    }
    return false;
}

bool AnyPartPlaced(const IGame& game)
{
    for (const StarPart& part : kStarParts) {
        if (game.GetVariable(part.variable) != 0) {
            return true;
        }
    }
    return false;
}

bool IsAcceptedWithoutParts(const i32 draw)
{
    for (const i32 accepted : kAcceptedWithoutParts) {
        if (draw == accepted) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool RunScriptAction(SceneNode& node, const ScriptAction& action)
{
    return RunSceneAction(node, action) || RunNodeAction(node, action) || RunStateAction(node, action) ||
           RunMediaAction(node, action);
}

void AddScriptTimer(const f32 seconds, CallbackRecord* record)
{
    if (record == nullptr) {
        return;
    }
    if (g_timedCallbacks == nullptr) {
        g_scriptCallbackSink.Cancel(record);
        return;
    }
    g_timedCallbacks->Add(seconds, &g_scriptCallbackSink, record);
}

i32 RandomInRange(const i32 min, const i32 max)
{
    // Widened first, as max - min + 1 can exceed 32 bits. For 1..6 the span is 6, and a CrtRand
    // result of 16384 gives 1 + 98304 / 32768 = 4.
    const i64 span = static_cast<i64>(max) - static_cast<i64>(min) + 1;
    return static_cast<i32>(static_cast<i64>(min) + static_cast<i64>(CrtRand()) * span / 32768);
}

i32 RandomForVariable(const i32 min, const i32 max)
{
    CrtSrand(timeGetTime());
    i32 draw = RandomInRange(min, max);
    if (g_game == nullptr) {
        return draw;
    }
    // Counts from 1 because the first draw is already made. With no part placed, a range of 3..3
    // never passes the test, so 3 comes back after 1000 draws.
    for (i32 attempt = 1; attempt < kRandomDrawLimit; ++attempt) {
        if (!IsExcluded(*g_game, draw) && (AnyPartPlaced(*g_game) || IsAcceptedWithoutParts(draw))) {
            return draw;
        }
        draw = RandomInRange(min, max);
    }
    return draw;
}
