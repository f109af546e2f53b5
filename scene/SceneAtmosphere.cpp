/*
 * Reads a scene's snow and fog settings from XML and applies them to the render device.
 * LoadAtmosphere hands each known child to its loader, which fills the scene's snow or fog member.
 * ApplyFog and DrawSnow later read those members and do nothing while they are empty. DrawSnow
 * changes the device's transforms and does not put them back, so what is drawn next must set its
 * own.
 */
#include "graphics/Camera.h"
#include "graphics/RenderDevice.h"
#include "platform/Xml.h"
#include "scene/Scene.h"
#include "scene/SceneNode.h"
#include "scene/fx/SnowEmitter.h"

#include <cstring>

namespace {

constexpr const char* kSnowTexture = "system\\fx\\snow.jpg";
constexpr f32 kSnowFallScale = 400.0f;
constexpr f32 kFogDistanceScale = 100.0f;

}  // namespace

void Scene::LoadAtmosphere(const TiXmlElement& element)
{
    for (const TiXmlElement* child = element.FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        if (std::strcmp(child->Value(), "snow") == 0) {
            LoadSnow(*child);
        } else if (std::strcmp(child->Value(), "fog") == 0) {
            LoadFog(*child);
        }
    }
}

void Scene::LoadSnow(const TiXmlElement& element)
{
    // A later "snow" replaces the earlier one.
    auto flakes = std::make_unique<SnowEmitter>(kSnowTexture);
    flakes->wind = Vec3();
    // The wind is zeroed first, so an element without "wind" gives still air.
    XmlElementRef(&element).Float3Attribute("wind", flakes->wind.x, flakes->wind.y, flakes->wind.z);
    flakes->fallScale = kSnowFallScale;
    snow = std::move(flakes);
}

void Scene::LoadFog(const TiXmlElement& element)
{
    const XmlElementRef attributes(&element);
    f32 rgb[3] = {0.0f, 0.0f, 0.0f};
    attributes.Float3Attribute("color", rgb[0], rgb[1], rgb[2]);
    FogParams params;
    // Colours are written as 0 to 255 and kept as 0 to 1: "255,128,0" becomes 1, 0.502, 0. Alpha
    // is fixed at 1.
    params.color = {rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f, 1.0f};
    attributes.FloatAttribute("start", params.start);
    attributes.FloatAttribute("end", params.end);
    // File distances are multiplied by 100, so a start of 5 becomes 500. When an attribute is
    // absent, the default in FogParams is scaled as well.
    params.start *= kFogDistanceScale;
    params.end *= kFogDistanceScale;
    fog = params;
}

void Scene::ApplyFog(const bool on) const
{
    // A scene without fog leaves the device's fog state as it was, even when on is false.
    if (!fog.has_value() || g_renderDevice == nullptr) {
        return;
    }
    g_renderDevice->SetState(RenderState::FogEnable, on ? 1 : 0);
    if (on) {
        g_renderDevice->SetFog(&*fog);
    }
}

void Scene::DrawSnow()
{
    // During a change of node the target decides whether snow is drawn, so a target without
    // atmosphere ends it at once.
    SceneNode* const shown = target != nullptr ? target : current;
    if (snow == nullptr || shown == nullptr || !shown->HasAtmosphere() || current == nullptr
        || current->GetCamera() == nullptr || g_renderDevice == nullptr) {
        return;
    }
    RenderDevice& device = *g_renderDevice;
    const Matrix4 identity;
    device.SetTransform(TransformKind::View, &identity);
    device.SetTransform(TransformKind::World, &identity);
    device.SetTransform(TransformKind::Projection, &current->GetCamera()->Projection());
    // Depth goes back to the far value, so that what was drawn before cannot hide the flakes.
    device.ClearDepth(1.0f);
    snow->Animate();
    f32 t = 0.0f;
    if (target != nullptr && !(current->IsPanorama() && target->IsPanorama()) && CrossFadeShare(t)) {
        // The two shares add up to 1: with t at 0.25 the old node's snow is drawn at 0.75 and the
        // new node's at 0.25. A walk between two panoramas takes the single draw below instead.
        const std::pair<SceneNode*, f32> views[] = {{current, 1.0f - t}, {target, t}};
        for (const auto& [node, share] : views) {
            if (node->HasAtmosphere() && node->GetObjectCamera() != nullptr) {
                snow->SetBrightness(share);
                snow->SetCamera(node->GetObjectCamera());
                snow->Draw();
            }
        }
        // Full brightness is put back because the single draw below does not set it.
        snow->SetBrightness(1.0f);
    } else if (current->GetObjectCamera() != nullptr) {
        snow->SetCamera(current->GetObjectCamera());
        snow->Draw();
    }
    device.SetBlend(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
}
