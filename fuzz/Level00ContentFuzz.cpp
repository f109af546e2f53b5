// level_00's entries of a level's content file, as its item rules, scene scripts and star read them.
#include "fuzz/FuzzHarness.h"
#include "game/LevelContent.h"
#include "puzzles/Level00Content.h"
#include "puzzles/Level00ItemRules.h"
#include "puzzles/Level00SceneScripts.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* const data, const std::size_t size)
{
    FuzzHarness::Get().WriteData("level_00/content.xml", data, size);
    // The readers below are handed no content object, so the entries go into the global one before
    // they run.
    g_levelContent.Load("level_00");
    StarContent star;
    ReadStarContent(star, false);
    ItemRulesContent rules;
    rules.Read();
    for (const char* const node : {"tv", "ring", "kapucsengo"}) {
        // Starts as null so that the delete is harmless when no script is made for the node.
        SceneScript* script = nullptr;
        CreateLevel00SceneScript("scene_13", node, &script, true);
        delete script;
    }
    SceneScript* sceneScript = nullptr;
    CreateLevel00SceneScript("scene_13", nullptr, &sceneScript, false);
    delete sceneScript;
    // The global outlives this call; clearing it keeps one input's entries from reaching the next.
    g_levelContent.Clear();
    return 0;
}
