/*
 * Erases, and so frees, each scene effect whose object is a MirrorEffect or derives from it.
 */
#include "scene/MirrorEffect.h"
#include "scene/Scene.h"

#include <vector>

void Scene::DropFigureEffects()
{
    std::erase_if(effects, [](const SceneEffectEntry& entry) {
        return dynamic_cast<const MirrorEffect*>(entry.effect.get()) != nullptr;
    });
}
