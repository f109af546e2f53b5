/*
 * Maps the element names of a scene's effects to the functions that build them.
 * FindSceneEffectLoader walks a constant table and returns the function of the matching row, which
 * the caller then runs; a new kind of effect needs a row here.
 */
#include "scene/SceneEffectLoaders.h"

#include "scene/MovieEffect.h"
#include "scene/SceneFxLoaders.h"
#include "scene/fx/ParticleLoaders.h"

#include <cstring>

namespace {

struct SceneEffectLoaderRow {
    const char* element;
    SceneEffectLoader load;
};

// In the order the names are tested.
constexpr SceneEffectLoaderRow kSceneEffectLoaders[] = {
    {"smoke", LoadSmoke},
    {"light_smoke", LoadLightSmoke},
    {"vapour", LoadVapour},
    {"vapour2", LoadVapour2},
    {"flame", LoadFlame},
    {"flame2", LoadFlame2},
    {"lflame", LoadLFlame},
    {"campfire", LoadCampfire},
    {"mirror", &LoadMirrorElement},
    {"mirror2", &LoadMirror2Element},
    {"win_rain", &LoadWinRainElement},
    {"ocean", &LoadOceanElement},
    {"cloth", &LoadClothElement},
    {"movie", LoadMovieEffect},
};

}  // namespace

SceneEffectLoader FindSceneEffectLoader(const char* const elementName)
{
    // Whole names are compared, so "mirror" does not match the "mirror2" row and the order of the
    // rows does not change the result.
    for (const SceneEffectLoaderRow& row : kSceneEffectLoaders) {
        if (std::strcmp(row.element, elementName) == 0) {
            return row.load;
        }
    }
    return nullptr;
}
