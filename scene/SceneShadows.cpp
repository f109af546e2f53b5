/*
 * Loads the scene's geometry and uses it to mark where objects and effects are covered and to set
 * up their shadows. Without geometry the cover marks and the shadow setup do nothing, so
 * LoadGeometry has to come before InitShadows.
 */
#include "compat/win32/Win32Stderr.h"
#include "graphics/Camera.h"
#include "graphics/Model.h"
#include "graphics/RenderDevice.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "platform/Xml.h"
#include "scene/Scene.h"
#include "scene/SceneLoader.h"

#include <string_view>

namespace {

// Scenes of this level write depth while their shadows are drawn.
constexpr std::string_view kDepthWritingLevel = "level_01";

}  // namespace

void Scene::LoadGeometry(const TiXmlElement& element)
{
    const char* const file = XmlElementRef(&element).Attribute("file");
    char path[kPathFieldSize];
    auto loaded = std::make_unique<SceneGeometry>();
    // A failed load is reported and leaves geometry null, dropping any earlier one rather than
    // keeping it.
    if (!JoinDataPath(path, sceneDir, "", file) || !loaded->LoadFromMesh(path)) {
        SayOnStderr("caldrevin: scene: model \"%s\" of %s does not load: no cover marks or shadows\n",
                    file != nullptr ? file : "", sceneDir);
        loaded.reset();
    }
    geometry = std::move(loaded);
}

void Scene::InitShadows()
{
    if (geometry == nullptr) {
        return;
    }
    const i32 detail = g_settings != nullptr ? g_settings->shadowDetail : ShadowProjector::kLargestSize;
    const std::string_view dir(sceneDir);
    // Only the start of the directory is compared, ignoring case, so "LEVEL_01_b" matches too; a
    // shorter name simply fails to match.
    const bool depthWrite = EqualsNoCase(dir.substr(0, kDepthWritingLevel.size()), kDepthWritingLevel);
    shadows.Init(geometry.get(), detail, true, shadowColor, depthWrite);
}

void Scene::MarkObjectCover(const Camera& camera, const Model& model)
{
    if (geometry != nullptr) {
        const Mesh& mesh = model.GetMesh();
        // The mesh's box is carried into world space by its world matrix before geometry is drawn
        // within it.
        geometry->DrawInBox(camera, mesh.Box().Transform(mesh.World()));
    }
}

void Scene::MarkEffectCover(const Camera& camera, const SceneEffect& effect)
{
    if (geometry != nullptr) {
        geometry->DrawInBox(camera, effect.Box().Transform(effect.World()));
    }
}

void Scene::MarkEffectCovers(const Camera& camera, const bool capture)
{
    for (const SceneEffectEntry& entry : effects) {
        // A capture shows the old node of a walk, so it goes by the visibility from before the
        // change.
        const bool visible = (capture ? entry.previousVisible : entry.visible) != 0;
        if (visible && entry.outOfView == 0 && entry.cover != 0) {
            MarkEffectCover(camera, *entry.effect);
        }
    }
}

void Scene::DrawObjectShadow(const Camera& camera, SceneObjectRecord& record)
{
    if (activeLightSet == nullptr || g_renderDevice == nullptr) {
        return;
    }
    Model& model = *record.model;
    // Each filled slot whose light casts shadows gets its own update and draw, so one object can
    // have several shadows.
    for (i32 slot = 0; slot < LightSet::kSlotCount; ++slot) {
        Light* const light = activeLightSet->LightAt(slot);
        if (light == nullptr || light->castShadow == 0 || !shadows.Update(camera, *light, model.GetMesh())) {
            continue;
        }
        // Clearing the flag makes the model update at most once here, at the first light whose
        // shadow is drawn.
        if (record.needUpdate != 0) {
            model.Update();
            record.needUpdate = 0;
        }
        SetViewTransforms(camera);
        shadows.Draw();
        g_renderDevice->SetBlend(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
    }
}
