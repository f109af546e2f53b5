#pragma once

#include "graphics/Vector.h"
#include "scene/SceneEffect.h"

#include <memory>

class Scene;
class TiXmlElement;

// Loaders of the "particles" children that capture, flow or hang: mirrors, window rain, ocean
// and cloth. Null makes no entry.
std::unique_ptr<SceneEffect> LoadMirrorElement(const TiXmlElement& element, const Scene& scene);
std::unique_ptr<SceneEffect> LoadMirror2Element(const TiXmlElement& element, const Scene& scene);
std::unique_ptr<SceneEffect> LoadWinRainElement(const TiXmlElement& element, const Scene& scene);
std::unique_ptr<SceneEffect> LoadOceanElement(const TiXmlElement& element, const Scene& scene);
std::unique_ptr<SceneEffect> LoadClothElement(const TiXmlElement& element, const Scene& scene);

// The first four "vector" children's "xyz", in order; a "vector" without "xyz" still takes a
// corner, which stays at the origin.
void ReadCorners(const TiXmlElement& element, Vec3 (&corners)[4]);
