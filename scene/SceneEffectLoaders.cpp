#include "scene/SceneEffectLoaders.h"

#include "scene/fx/ParticleLoaders.h"
#include "scene/SceneFxLoaders.h"

#include <cstring>

namespace {

struct SceneEffectLoaderRow {
    const char* element;
    SceneEffectLoader load;
};

// In the order the names are tested.
// Stand-in: movie faces are not built yet, so their elements make no effect.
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
};

}  // namespace

SceneEffectLoader FindSceneEffectLoader(const char* const elementName)
{
    for (const SceneEffectLoaderRow& row : kSceneEffectLoaders) {
        if (row.load != nullptr && std::strcmp(row.element, elementName) == 0) {
            return row.load;
        }
    }
    return nullptr;
}
