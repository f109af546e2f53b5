/*
 * Maps a level name to its compiled-in logic through one static table. Both public lookups go
 * through the same case-insensitive search, then hand out the row's scene-script factory or run
 * its item-rules factory.
 */
#include "puzzles/LevelLogicTable.h"

#include "platform/Text.h"
#include "puzzles/Level00ItemRules.h"
#include "puzzles/Level00SceneScripts.h"

#include <new>

// A new level's row goes above the null row, because the search stops at the first null name.
const LevelLogicEntry kLevelLogicTable[] = {
    {"level_00", &CreateLevel00SceneScript, &CreateLevel00ItemRules},
    {nullptr, nullptr, nullptr},
};

namespace {

const LevelLogicEntry* FindEntry(const char* const levelName)
{
    if (levelName == nullptr) {
        return nullptr;
    }
    for (const LevelLogicEntry* entry = kLevelLogicTable; entry->levelName != nullptr; ++entry) {
        if (EqualsNoCase(levelName, entry->levelName)) {
            return entry;
        }
    }
    return nullptr;
}

}  // namespace

SceneScriptFactory FindSceneScriptFactory(const char* const levelName)
{
    const LevelLogicEntry* const entry = FindEntry(levelName);
    return entry != nullptr ? entry->createSceneScript : nullptr;
}

bool CreateLevelItemRules(const char* const levelName, ItemRules** const out)
{
    if (out == nullptr) {
        return false;
    }
    *out = nullptr;
    const LevelLogicEntry* const entry = FindEntry(levelName);
    // The row's factory runs only after a match, and its own result is passed on.
    return entry != nullptr && entry->createItemRules(out);
}

bool CreateLevel00ItemRules(ItemRules** const out)
{
    *out = new (std::nothrow) Level00ItemRules();
    return true;
}
