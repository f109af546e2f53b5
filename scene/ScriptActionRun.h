#pragma once

#include "platform/Types.h"

class CallbackRecord;
class SceneNode;
class ScriptAction;

// Angles of the statements are written in degrees.
inline constexpr f32 kScriptRadiansPerDegree = 0.0174532924f;

// Runs one action record on the node: the effect of its keyword. False when the record is not
// an action the runtime runs itself (play and the block records). Needs g_game.
bool RunScriptAction(SceneNode& node, const ScriptAction& action);

// The statement families, each false for a record of another family.
bool RunSceneAction(SceneNode& node, const ScriptAction& action);
bool RunNodeAction(SceneNode& node, const ScriptAction& action);
bool RunStateAction(SceneNode& node, const ScriptAction& action);
bool RunMediaAction(SceneNode& node, const ScriptAction& action);

// Gives the record to the timer list with the script sink; a refused or impossible
// registration frees it. A null record does nothing.
void AddScriptTimer(f32 seconds, CallbackRecord* record);

// min + rand * (max - min + 1) / 32768, in 64 bits, truncating toward zero.
i32 RandomInRange(i32 min, i32 max);

// The draw of set_var_rnd, with its star-puzzle rules. Draws at most kRandomDrawLimit times;
// then the last draw is the answer.
inline constexpr i32 kRandomDrawLimit = 1000;
i32 RandomForVariable(i32 min, i32 max);

// Plays the level's sound effect once and releases it when it has ended.
void PlaySoundByName(const char* name);
