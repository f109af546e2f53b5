/*
 * Fills a panorama node from its XML. Load walks the root's children in file order and hands each
 * to LoadElement, which picks a reader by tag name and passes over tags it does not know. The
 * readers store straight into the node's fields, so what one element sets is seen by the elements
 * after it. Angles stand in degrees in the file and are kept in radians.
 */
#include "scene/PanoNode.h"

#include "platform/Xml.h"
#include "scene/ScriptParser.h"

#include <string_view>

namespace {

constexpr f32 kRadiansPerDegree = 0.017453292f;
constexpr f32 kViewport[4] = {0.0f, 0.0f, 800.0f, 600.0f};

}  // namespace

bool PanoNode::Load(const TiXmlElement* const root)
{
    // A null root counts as a node with nothing to load: the fields keep their values and the
    // result is still true.
    if (root == nullptr) {
        return true;
    }
    for (const TiXmlElement* child = root->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        LoadElement(*child);
    }
    return true;
}

void PanoNode::LoadElement(const TiXmlElement& element)
{
    const std::string_view kind = element.Value();
    const XmlElementRef ref(&element);
    if (kind == "hotspots") {
        LoadHotspots(element);
    } else if (kind == "panorama") {
        LoadPanorama(element);
    } else if (kind == "camera") {
        LoadCamera(element);
    } else if (kind == "actions") {
        LoadActions(element);
    } else if (kind == "functions") {
        LoadFunctions(&element);
    } else if (kind == "entry") {
        ParseBlock(entry, &element);
    } else if (kind == "idle") {
        ParseBlock(idle, &element);
    } else if (kind == "leave") {
        ParseBlock(leave, &element);
    } else if (kind == "step") {
        ref.IntAttribute("id", stepId);
    } else if (kind == "ambient") {
        ref.IntAttribute("id", ambientId);
    } else if (kind == "narrations") {
        narrations.Load(&element);
    } else if (kind == "effects") {
        sfx.Load(&element);
    } else if (kind == "shift_axis") {
        f32 degrees = 0.0f;
        ref.FloatAttribute("y", degrees);
        // For example, 90 in the file becomes about 1.5708.
        shiftAxis = degrees * kRadiansPerDegree;
    }
}

void PanoNode::LoadHotspots(const TiXmlElement& element)
{
    // rotateY and hProt are passed as they stand now, so a panorama element must precede the
    // hotspots for its values to reach them. A hotspot that does not parse is left out, and the
    // rest still load.
    for (const TiXmlElement* child = element.FirstChildElement("hotspot"); child != nullptr;
         child = child->NextSiblingElement("hotspot")) {
        PanoHotspot hotspot;
        if (ParsePanoHotspot(*child, rotateY, hProt, hotspot)) {
            hotspots.push_back(hotspot);
        }
    }
}

void PanoNode::LoadPanorama(const TiXmlElement& element)
{
    const XmlElementRef ref(&element);
    panoramaFile[0] = '\0';
    ref.StringAttribute("file", panoramaFile, sizeof panoramaFile);
    f32 degrees = 0.0f;
    ref.FloatAttribute("rotateY", degrees);
    rotateY = degrees * kRadiansPerDegree;
    u8 follow = 1;
    ref.BoolAttribute("HProt", follow);
    hProt = follow != 0;
}

void PanoNode::LoadCamera(const TiXmlElement& element)
{
    Vec3 position;
    XmlElementRef(&element).Float3Attribute("pos", position.x, position.y, position.z);
    cameras.SetPerspective(kFieldOfView, 0.0f, 0.0f, kViewport);
    cameras.scene.SetPosition(position);
    RebuildCameras();
}

void PanoNode::LoadActions(const TiXmlElement& element)
{
    for (const TiXmlElement* child = element.FirstChildElement("action"); child != nullptr;
         child = child->NextSiblingElement("action")) {
        NodeAction action;
        XmlElementRef(child).IntAttribute("id", action.id);
        ParseBlock(action.list, child);
        actions.push_back(std::move(action));
    }
}

// Each call starts again from kFieldOfView, so zooms replace one another instead of adding up: a
// positive angle narrows the view, and 0 gives back the one LoadCamera set.
void PanoNode::SetZoom(const f32 radians)
{
    cameras.SetPerspective(kFieldOfView - radians, 0.0f, 0.0f, kViewport);
}
