#pragma once

#include "scene/SceneScript.h"

class ItemRules;

// The compiled-in logic of one level: its scene-script factory and its item rules.
struct LevelLogicEntry {
    const char* levelName;  // null ends the table
    SceneScriptFactory createSceneScript;
    bool (*createItemRules)(ItemRules** out);
};

// The rows of the table, ended by a row whose name is null.
extern const LevelLogicEntry kLevelLogicTable[];

// The scene-script factory of the first row named like the level (ASCII case ignored); null
// when no row names it.
SceneScriptFactory FindSceneScriptFactory(const char* levelName);

// The matching row's item rules into out (null when memory ran out); false with null when no row
// names the level.
bool CreateLevelItemRules(const char* levelName, ItemRules** out);

// level_00's rules; true also when the allocation failed (out is then null).
bool CreateLevel00ItemRules(ItemRules** out);
