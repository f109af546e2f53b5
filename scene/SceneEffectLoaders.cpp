#include "scene/SceneEffectLoaders.h"

#include <cstring>

namespace {

struct SceneEffectLoaderRow {
    const char* element;
    SceneEffectLoader load;
};

// In the order the names are tested.
// Stand-in: particles, mirrors, window rain, ocean, cloth and movie faces are not built yet, so
// no element makes an effect.
constexpr SceneEffectLoaderRow kSceneEffectLoaders[] = {
    {"", nullptr},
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
