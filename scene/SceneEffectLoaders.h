#pragma once

#include "scene/SceneEffect.h"

#include <memory>

class Scene;
class TiXmlElement;

// Makes one effect from its element of the scene's "particles" section; null makes no entry.
using SceneEffectLoader = std::unique_ptr<SceneEffect> (*)(const TiXmlElement& element, const Scene& scene);

// The loader for an element name (letter case counts); null for names that are skipped.
SceneEffectLoader FindSceneEffectLoader(const char* elementName);
