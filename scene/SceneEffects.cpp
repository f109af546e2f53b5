/*
 * Loads a scene's effects and steers their visibility, animation and drawing. For each view
 * PrepareEffects culls the entries and runs their early passes, and DrawEffects then draws what
 * was left in view. Both must get the same camera and capture flag, since outOfView is one field
 * shared by all views. Warp entries follow the same visibility rules but are not drawn here.
 */
#include "graphics/BoundingBox.h"
#include "graphics/Camera.h"
#include "graphics/RenderDevice.h"
#include "platform/Text.h"
#include "platform/Xml.h"
#include "scene/Scene.h"
#include "scene/SceneEffectLoaders.h"
#include "scene/SceneNode.h"

#include <cstring>

namespace {

void SetEntryVisible(SceneEffectEntry& entry, const u8 shown)
{
    entry.visible = shown;
}

void SetEntryVisible(WarpEntry& entry, const u8 shown)
{
    entry.SetVisible(shown);
}

// Effect and warp entries share these rules: their default visibility on every node change, the
// old values kept for the old node of a walk.
template <class Entry>
void RefreshEntries(std::vector<Entry>& entries, const bool keepPrevious)
{
    for (Entry& entry : entries) {
        // The old value must be saved before the default overwrites it, or the old node of a walk
        // would be drawn with the new node's visibility.
        if (keepPrevious) {
            entry.previousVisible = entry.visible;
        }
        SetEntryVisible(entry, entry.defaultVisible);
    }
}

template <class Entry>
void RestoreEntries(std::vector<Entry>& entries)
{
    for (Entry& entry : entries) {
        SetEntryVisible(entry, entry.previousVisible);
    }
}

template <class Entry>
void HideEntries(std::vector<Entry>& entries)
{
    for (Entry& entry : entries) {
        // Writes the field itself for both kinds, so a warp's SetVisible is not called;
        // previousVisible stays as it was.
        entry.visible = 0;
    }
}

}  // namespace

void Scene::LoadSceneEffects(const TiXmlElement& element)
{
    // A later "particles" element replaces the earlier one's effects.
    effects.clear();
    std::size_t children = 0;
    // Counts nodes of every kind, comments too, so the reserve is an upper limit on the entries
    // made below.
    for (const TiXmlNode* child = element.FirstChild(); child != nullptr; child = child->NextSibling()) {
        ++children;
    }
    effects.reserve(children);
    for (const TiXmlElement* child = element.FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        const SceneEffectLoader load = FindSceneEffectLoader(child->Value());
        if (load == nullptr) {
            continue;
        }
        // The effect is built before its entry, so a refused element leaves no entry behind and
        // the later code can use entry.effect without a null test.
        std::unique_ptr<SceneEffect> effect = load(*child, *this);
        if (effect == nullptr) {
            continue;
        }
        SceneEffectEntry entry;
        LoadEffectCommon(*child, entry);
        entry.effect = std::move(effect);
        effects.push_back(std::move(entry));
    }
}

void Scene::LoadEffectCommon(const TiXmlElement& element, SceneEffectEntry& entry)
{
    const XmlElementRef attributes(&element);
    attributes.StringAttribute("name", entry.name);
    if (attributes.HasAttribute("cover")) {
        attributes.BoolAttribute("cover", entry.cover);
    }
    if (attributes.HasAttribute("vis")) {
        attributes.BoolAttribute("vis", entry.visible);
    }
    // A new entry starts visible, so an element without "vis" is shown by default on each node
    // change.
    entry.defaultVisible = entry.visible;
}

// The first entry with the name wins, letter case aside. The pointer leads into the vector and is
// no longer valid once effects are loaded again or erased.
SceneEffectEntry* Scene::FindEffect(const char* const name)
{
    for (SceneEffectEntry& entry : effects) {
        if (name != nullptr && CompareNoCase(entry.name, name) == 0) {
            return &entry;
        }
    }
    return nullptr;
}

void Scene::RefreshEffectVisibility(const bool keepPrevious)
{
    RefreshEntries(effects, keepPrevious);
    RefreshEntries(warps, keepPrevious);
}

void Scene::RestoreEffectVisibility()
{
    RestoreEntries(effects);
    RestoreEntries(warps);
}

void Scene::HideEffects()
{
    HideEntries(effects);
    HideEntries(warps);
}

void Scene::AnimateEffects()
{
    for (SceneEffectEntry& entry : effects) {
        entry.effect->Animate();
    }
}

void Scene::PrepareEffects(SceneNode& node, Camera& camera, const bool capture)
{
    for (SceneEffectEntry& entry : effects) {
        // For a capture the visibility from before the node change counts, since the old node is
        // the one being drawn.
        const bool visible = (capture ? entry.previousVisible : entry.visible) != 0;
        if (!visible) {
            continue;
        }
        SceneEffect& effect = *entry.effect;
        // The box is in the effect's own space and must be moved by its world matrix before the
        // test against the frustum.
        const BoundingBox worldBox = effect.Box().Transform(effect.World());
        entry.outOfView = camera.GetFrustum().ContainsBox(worldBox) ? 0 : 1;
        if (entry.outOfView != 0) {
            continue;
        }
        effect.PrepareRender(&camera);
        if (node.IsPanorama() && effect.PanoramaPass(node.GetObjectCamera(), node.GetPanorama())) {
            // A pass that changed the transforms would leave the next effects with the wrong view,
            // so the camera's are set again.
            SetViewTransforms(camera);
        }
    }
}

void Scene::DrawEffects(Camera& camera, const bool capture)
{
    const Matrix4 identity;
    g_renderDevice->SetTransform(TransformKind::World, &identity);
    g_renderDevice->SetTransform(TransformKind::View, &identity);
    for (SceneEffectEntry& entry : effects) {
        const bool visible = (capture ? entry.previousVisible : entry.visible) != 0;
        // Relies on the outOfView that PrepareEffects stored for this same view; a hidden entry
        // was skipped there and may hold an older value.
        if (!visible || entry.outOfView != 0) {
            continue;
        }
        entry.effect->SetCamera(&camera);
        entry.effect->Draw();
    }
    // Effects draw with identity view and world, so the camera's transforms and the usual alpha
    // blending are set again for what follows.
    SetViewTransforms(camera);
    g_renderDevice->SetBlend(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
}
