#pragma once

#include "scene/SceneScript.h"

// A script that keeps every default: the scene-level script of the level's scripted scenes.
class PlainSceneScript final : public SceneScript {};

// level_00's scene-script factory: the plain script for the scenes "scene_05", "scene_11" and
// "scene_13" (and the scenes the content places its scripts in), the television script for the
// two television nodes, the ring script for the ring node and the intercom script for the
// intercom node, as the level's content file names them (names compared without regard to case).
bool CreateLevel00SceneScript(const char* sceneName, const char* nodeName, SceneScript** out, bool forNode);
