/*
 * Builds mirrors, window rain, ocean and cloth from their XML elements. Each loader gathers
 * points, numbers and file paths through the shared readers, passes them to the effect's Load and
 * returns the effect to the caller, who owns it. Mirrors and cloth can be refused with a message
 * on stderr and a null result. Absent attributes fall back to defaults chosen here.
 */
#include "scene/SceneFxLoaders.h"

#include "compat/win32/Win32Stderr.h"
#include "graphics/ColorValue.h"
#include "platform/Xml.h"
#include "scene/ClothEffect.h"
#include "scene/MirrorEffect.h"
#include "scene/OceanEffect.h"
#include "scene/Scene.h"
#include "scene/SceneLoader.h"
#include "scene/WinRainEffect.h"

#include <tinyxml.h>

#include <cstring>
#include <vector>

namespace {

bool IsVector(const TiXmlElement& element)
{
    return std::strcmp(element.Value(), "vector") == 0;
}

Vec3 ReadVec3(const XmlElementRef& attributes, const char* const name)
{
    Vec3 value;
    attributes.Float3Attribute(name, value.x, value.y, value.z);
    return value;
}

f32 ReadFloat(const XmlElementRef& attributes, const char* const name, const f32 fallback)
{
    f32 value = fallback;
    attributes.FloatAttribute(name, value);
    return value;
}

// A file named by the attribute, in the scene's folder; empty when absent or refused.
bool SceneFilePath(char (&out)[kPathFieldSize], const Scene& scene, const XmlElementRef& attributes,
                   const char* const name)
{
    const char* const file = attributes.Attribute(name);
    // The name is tested before the join, so an absent attribute gives false and leaves out
    // untouched; callers zero the buffer first.
    return file != nullptr && JoinDataPath(out, scene.SceneDir(), "", file);
}

// Both mirror kinds load alike and differ just in the class made, which must offer the same Load.
template <class Mirror>
std::unique_ptr<SceneEffect> LoadMirrorOf(const TiXmlElement& element, const Scene& scene)
{
    Vec3 corners[4];
    ReadCorners(element, corners);
    const XmlElementRef attributes(&element);
    const char* const objectName = attributes.Attribute("object");
    // The object must already be in the scene. Scene::Read handles elements in file order, so
    // "objects" has to stand before "particles" in scene.xml.
    const SceneObjectRecord* const record = objectName != nullptr ? scene.FindObject(objectName) : nullptr;
    if (record == nullptr || record->model == nullptr) {
        SayOnStderr("caldrevin: scene: %s names no loaded object \"%s\"; it is not made\n", element.Value(),
                    objectName != nullptr ? objectName : "");
        return nullptr;
    }
    auto mirror = std::make_unique<Mirror>();
    // The mirror gets a plain pointer; the scene's object record goes on owning the model.
    mirror->Load(corners, record->model.get(), ReadFloat(attributes, "eye", 0.0f));
    return mirror;
}

}  // namespace

void ReadCorners(const TiXmlElement& element, Vec3 (&corners)[4])
{
    i32 taken = 0;
    // Stops after the fourth corner. With fewer, the rest of the array keeps what the caller put
    // there, and children with other names do not count.
    for (const TiXmlElement* child = element.FirstChildElement(); child != nullptr && taken < 4;
         child = child->NextSiblingElement()) {
        if (IsVector(*child)) {
            corners[taken++] = ReadVec3(XmlElementRef(child), "xyz");
        }
    }
}

std::unique_ptr<SceneEffect> LoadMirrorElement(const TiXmlElement& element, const Scene& scene)
{
    return LoadMirrorOf<MirrorEffect>(element, scene);
}

std::unique_ptr<SceneEffect> LoadMirror2Element(const TiXmlElement& element, const Scene& scene)
{
    return LoadMirrorOf<Mirror2Effect>(element, scene);
}

std::unique_ptr<SceneEffect> LoadWinRainElement(const TiXmlElement& element, const Scene&)
{
    Vec3 corners[4];
    ReadCorners(element, corners);
    const XmlElementRef attributes(&element);
    auto rain = std::make_unique<WinRainEffect>();
    // Size, density, speed and direction are all zero unless the element gives them.
    rain->Load(corners, ReadFloat(attributes, "size", 0.0f), ReadFloat(attributes, "density", 0.0f),
               ReadFloat(attributes, "speed", 0.0f), ReadVec3(attributes, "dir"));
    return rain;
}

std::unique_ptr<SceneEffect> LoadOceanElement(const TiXmlElement& element, const Scene& scene)
{
    const XmlElementRef attributes(&element);
    char surface[kPathFieldSize] = {};
    char shoreline[kPathFieldSize] = {};
    const bool hasSurface = SceneFilePath(surface, scene, attributes, "surface");
    const bool hasShoreline = SceneFilePath(shoreline, scene, attributes, "shoreline");
    // White unless "color" is given. The three numbers are used as written, without the division
    // by 255 that fog and shadow colours get, and alpha stays 1.
    ColorValue colour(1.0f, 1.0f, 1.0f, 1.0f);
    if (attributes.HasAttribute("color")) {
        attributes.Float3Attribute("color", colour.r, colour.g, colour.b);
    }
    auto ocean = std::make_unique<OceanEffect>();
    // Null tells Load that no such file was named or that its path was refused; an empty buffer is
    // not passed on.
    ocean->Load(hasSurface ? surface : nullptr, hasShoreline ? shoreline : nullptr, colour);
    return ocean;
}

std::unique_ptr<SceneEffect> LoadClothElement(const TiXmlElement& element, const Scene& scene)
{
    // Tests for children of any kind. Whether the points found are enough is left to Load, whose
    // false result is handled below.
    if (element.FirstChild() == nullptr) {
        SayOnStderr("caldrevin: scene: a cloth without points is not made\n");
        return nullptr;
    }
    std::vector<Vec3> points;
    for (const TiXmlElement* child = element.FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        if (IsVector(*child)) {
            points.push_back(ReadVec3(XmlElementRef(child), "xyz"));
        }
    }
    const XmlElementRef attributes(&element);
    i32 tile = 1;
    attributes.IntAttribute("tile", tile);
    // Random motion is on unless "random" turns it off.
    u8 random = 1;
    if (attributes.HasAttribute("random")) {
        attributes.BoolAttribute("random", random);
    }
    char texture[kPathFieldSize] = {};
    // The result can be ignored because the buffer starts zeroed: without a usable name Load gets
    // an empty path.
    SceneFilePath(texture, scene, attributes, "texture");
    auto cloth = std::make_unique<ClothEffect>();
    if (!cloth->Load(points.data(), static_cast<i32>(points.size()), tile, ReadFloat(attributes, "sizey", 0.0f),
                     ReadFloat(attributes, "force", 1.0f), random != 0, ReadVec3(attributes, "wind"), texture)) {
        SayOnStderr("caldrevin: scene: a cloth needs two points apart; it is not made\n");
        // The half-loaded cloth is freed here by its unique_ptr.
        return nullptr;
    }
    return cloth;
}
