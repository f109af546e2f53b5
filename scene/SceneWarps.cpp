/*
 * Keeps the scene's warps, which redraw a node through a ripple. LoadCommonFx fills the list from
 * XML, FindWarp looks entries up by name, and RenderWarps draws the visible ones.
 */
#include "graphics/RenderDevice.h"
#include "platform/Text.h"
#include "platform/Xml.h"
#include "scene/Scene.h"
#include "scene/SceneNode.h"

#include <tinyxml.h>

#include <cstring>

namespace {

const f32 kWarpViewport[4] = {0.0f, 0.0f, static_cast<f32>(RippleTransition::kCaptureSize),
                              static_cast<f32>(RippleTransition::kCaptureSize)};
const f32 kScreenViewport[4] = {0.0f, 0.0f, 800.0f, 600.0f};

}  // namespace

void Scene::LoadCommonFx(const TiXmlElement& element)
{
    // A later "commonfx" element replaces the earlier one's warps.
    warps.clear();
    // The count covers children of every kind, so it is an upper limit for the warps.
    warps.reserve(static_cast<std::size_t>(XmlCountChildren(&element)));
    for (const TiXmlElement* child = element.FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        if (std::strcmp(child->Value(), "warp") == 0) {
            AddWarp(*child);
        }
    }
}

void Scene::AddWarp(const TiXmlElement& element)
{
    WarpEntry entry;
    entry.ripple = std::make_unique<RippleTransition>();
    entry.ripple->Restart();
    const XmlElementRef attributes(&element);
    attributes.StringAttribute("name", entry.name);
    // Without "vis" the entry stays visible, and the default is copied only after this.
    if (attributes.HasAttribute("vis")) {
        attributes.BoolAttribute("vis", entry.visible);
    }
    entry.defaultVisible = entry.visible;
    entry.previousVisible = 1;
    warps.push_back(std::move(entry));
}

// The first of several equal names wins, and a null name finds nothing. The pointer goes into the
// vector, so it must not be kept across LoadCommonFx.
WarpEntry* Scene::FindWarp(const char* const name)
{
    for (WarpEntry& entry : warps) {
        if (name != nullptr && CompareNoCase(entry.name, name) == 0) {
            return &entry;
        }
    }
    return nullptr;
}

void Scene::RenderWarps(SceneNode& node, Camera& camera, const bool capture)
{
    bool drawn = false;
    for (WarpEntry& entry : warps) {
        const bool visible = (capture ? entry.previousVisible : entry.visible) != 0;
        if (!visible) {
            continue;
        }
        // The node is first drawn into a capture-sized square, and the full screen viewport must
        // be back before the ripple updates. This repeats for each visible warp.
        g_renderDevice->SetViewport(kWarpViewport);
        node.RenderForTransition();
        g_renderDevice->SetViewport(kScreenViewport);
        entry.ripple->Update(&camera);
        drawn = true;
    }
    if (drawn) {
        g_renderDevice->SetBlend(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
    }
}
