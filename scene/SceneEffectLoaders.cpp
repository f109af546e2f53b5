#include "scene/SceneEffectLoaders.h"

#include "scene/MovieEffect.h"

#include <cstring>

namespace {

struct SceneEffectLoaderRow {
    const char* element;
    SceneEffectLoader load;
};

// In the order the names are tested.
// Stand-in: particles, mirrors, window rain, ocean and cloth are not built yet, so their
// elements make no effect.
constexpr SceneEffectLoaderRow kSceneEffectLoaders[] = {
    {"movie", LoadMovieEffect},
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
