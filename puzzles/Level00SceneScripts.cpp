/*
 * Picks the script that drives a scene or one node of it in level_00. A scene-level request is
 * matched against three fixed scenes and the places read from the content file; a node-level
 * request is matched against those places alone. The content is read afresh at each request, and
 * nothing is cached between calls.
 */
#include "puzzles/Level00SceneScripts.h"

#include "platform/Text.h"
#include "puzzles/IntercomScript.h"
#include "puzzles/Level00Content.h"
#include "puzzles/RingScript.h"
#include "puzzles/TvScript.h"

#include <new>

namespace {

bool Same(const char* const a, const char* const b)
{
    // An id left empty in the content matches no name, so an unplaced script never attaches itself
    // to a scene or node.
    return a != nullptr && b != nullptr && b[0] != '\0' && EqualsNoCase(a, b);
}

bool IsAt(const ScriptPlace& place, const char* const sceneName, const char* const nodeName)
{
    return Same(sceneName, place.scene) && Same(nodeName, place.node);
}

// Asked once per scene load, so the content entries are read (and their faults reported) here.
bool IsScriptedScene(const char* const sceneName)
{
    TvContent tv;
    RingContent ring;
    ScriptPlace intercom;
    const bool tvHere = ReadTvContent(tv) && Same(sceneName, tv.scene);
    const bool ringHere = ReadRingContent(ring) && Same(sceneName, ring.place.scene);
    const bool intercomHere = ReadIntercomContent(intercom) && Same(sceneName, intercom.scene);
    bool fixedScene = false;
    for (const char* const scene : {"scene_13", "scene_05", "scene_11"}) {
        fixedScene = fixedScene || Same(sceneName, scene);
    }
    return fixedScene || tvHere || ringHere || intercomHere;
}

// Null alone is ambiguous here: recognised stays true when the place matched but the allocation
// failed, and is false only when no place matched. The television is tried first, then the ring,
// then the intercom, so the earlier one wins if two share a node.
SceneScript* MakeNodeScript(const char* const sceneName, const char* const nodeName, bool& recognised)
{
    recognised = true;
    TvContent tv;
    if (ReadTvContent(tv, false) && (IsAt(tv.nodes[0], sceneName, nodeName) || IsAt(tv.nodes[1], sceneName, nodeName))) {
        return new (std::nothrow) TvScript();
    }
    RingContent ring;
    if (ReadRingContent(ring, false) && IsAt(ring.place, sceneName, nodeName)) {
        return new (std::nothrow) RingScript(ring);
    }
    ScriptPlace intercom;
    if (ReadIntercomContent(intercom, false) && IsAt(intercom, sceneName, nodeName)) {
        return new (std::nothrow) IntercomScript();
    }
    recognised = false;
    return nullptr;
}

}  // namespace

bool CreateLevel00SceneScript(const char* const sceneName, const char* const nodeName, SceneScript** const out,
                              const bool forNode)
{
    if (out == nullptr) {
        return false;
    }
    *out = nullptr;
    // A scene-level request ignores nodeName.
    if (!forNode) {
        if (!IsScriptedScene(sceneName)) {
            return false;
        }
        *out = new (std::nothrow) PlainSceneScript();
        return true;
    }
    bool recognised = false;
    *out = MakeNodeScript(sceneName, nodeName, recognised);
    return recognised;
}
