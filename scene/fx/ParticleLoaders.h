/*
 * Declares one loader for each kind of particle element, all with the same signature, so they can
 * be called alike. Each builds a new effect from its element and hands ownership to the caller.
 */
#pragma once

#include "scene/SceneEffect.h"

#include <memory>

// Both classes are only passed by reference here, so naming them is enough.
class Scene;
class TiXmlElement;

// Loaders of the particle elements of a scene's "particles" section, with their preset values.
std::unique_ptr<SceneEffect> LoadSmoke(const TiXmlElement& element, const Scene& scene);
std::unique_ptr<SceneEffect> LoadLightSmoke(const TiXmlElement& element, const Scene& scene);
std::unique_ptr<SceneEffect> LoadVapour(const TiXmlElement& element, const Scene& scene);
std::unique_ptr<SceneEffect> LoadVapour2(const TiXmlElement& element, const Scene& scene);
std::unique_ptr<SceneEffect> LoadFlame(const TiXmlElement& element, const Scene& scene);
std::unique_ptr<SceneEffect> LoadFlame2(const TiXmlElement& element, const Scene& scene);
std::unique_ptr<SceneEffect> LoadLFlame(const TiXmlElement& element, const Scene& scene);
std::unique_ptr<SceneEffect> LoadCampfire(const TiXmlElement& element, const Scene& scene);
