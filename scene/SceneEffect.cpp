/*
 * Default hooks for effects that need no extra passes and leave the device's transforms alone.
 */
#include "scene/SceneEffect.h"

bool SceneEffect::PanoramaPass(Camera* const, Panorama* const)
{
    return false;
}

void SceneEffect::PrepareRender(Camera* const) {}
