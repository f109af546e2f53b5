/*
 * Loads a scene's 3D objects from XML, decides which of them show, and culls, draws, picks and
 * animates them. LoadSceneObjects fills the objects vector, and the name-based calls find their
 * record there through FindObject. ObjectVisible combines the wanted visibility with an optional
 * level variable, while previousVisible keeps the state drawn for the old node of a walk. For a
 * given view, CullObjects has to run before RenderObjects with the same capture flag, because it
 * writes the outOfView value that drawing reads.
 */
#include "compat/win32/Win32Stderr.h"
#include "graphics/Camera.h"
#include "graphics/Matrix4.h"
#include "graphics/Model.h"
#include "graphics/Quaternion.h"
#include "game/IGame.h"
#include "gui/CursorManager.h"
#include "platform/InputDevice.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "platform/Xml.h"
#include "scene/Scene.h"
#include "scene/SceneLoader.h"
#include "scene/SceneNode.h"
#include "scene/ScenePickRay.h"

#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

// The folder of the level's model descriptions: the scene folder's parent, then "Models".
bool ModelPath(char (&out)[kPathFieldSize], const char* const sceneDir, const char* const file)
{
    const char* const lastSlash = std::strrchr(sceneDir, '\\');
    if (file == nullptr || !IsContainedDataPath(file)) {
        return false;
    }
    // The slash itself is kept: with sceneDir "Data\L1\S2" and file "door.xml", parentLength is 8
    // and the path becomes "Data\L1\Models\door.xml". A sceneDir without a slash gives
    // "Models\door.xml".
    const int parentLength = lastSlash != nullptr ? static_cast<int>(lastSlash - sceneDir) + 1 : 0;
    const int length = std::snprintf(out, sizeof out, "%.*sModels\\%s", parentLength, sceneDir, file);
    return length >= 0 && length < static_cast<int>(sizeof out);
}

// Ignores case and takes the first match. An unknown name yields 0, so callers need a model with
// at least one record; LoadSceneObject turns away models without one.
i32 RecordIndex(const Model& model, const char* const name)
{
    for (i32 i = 0; i < model.RecordCount(); ++i) {
        if (CompareNoCase(model.RecordAt(i).name, name) == 0) {
            return i;
        }
    }
    return 0;
}

void PlaceModel(Model& model, const Vec3& position, const Quaternion& rotation)
{
    Matrix4 world;
    world.SetQuaternion(rotation);
    world.SetTranslation(position);
    Mesh& mesh = model.GetMesh();
    mesh.SetWorld(world);
    mesh.SetPosition(position);
}

}  // namespace

void Scene::LoadSceneObjects(const TiXmlElement& element)
{
    // A later "objects" element replaces the earlier one's objects.
    DropFigureEffects();
    objects.clear();
    // Children of any name are counted, so the count is an upper bound and the push_back calls of
    // the loop below never move the records.
    std::size_t children = 0;
    for (const TiXmlElement* child = element.FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        ++children;
    }
    objects.reserve(children);
    for (const TiXmlElement* child = element.FirstChildElement("object"); child != nullptr;
         child = child->NextSiblingElement("object")) {
        LoadSceneObject(*child);
    }
}

// Builds the record locally and moves it into objects only at the end, so an object whose model
// does not load or has no animation record never enters the list.
void Scene::LoadSceneObject(const TiXmlElement& element)
{
    const XmlElementRef attributes(&element);
    SceneObjectRecord record;
    attributes.StringAttribute("name", record.name);
    const char* const file = attributes.Attribute("file");
    char path[kPathFieldSize];
    auto model = std::make_unique<Model>();
    if (!ModelPath(path, sceneDir, file) || !model->Load(path)) {
        SayOnStderr("caldrevin: scene: object \"%s\" of %s skipped: its model \"%s\" does not load\n", record.name,
                    sceneDir, file != nullptr ? file : "");
        return;
    }
    if (model->RecordCount() == 0) {
        SayOnStderr("caldrevin: scene: object \"%s\" of %s skipped: its model \"%s\" has no animation record\n",
                    record.name, sceneDir, file);
        return;
    }
    Vec3 position;
    attributes.Float3Attribute("pos", position.x, position.y, position.z);
    Quaternion rotation;
    attributes.Float4Attribute("rot", rotation.x, rotation.y, rotation.z, rotation.w);
    Vec3 scale{1.0f, 1.0f, 1.0f};
    attributes.Float3Attribute("scale", scale.x, scale.y, scale.z);
    PlaceModel(*model, position, rotation);
    model->SetScale(scale);
    model->GetMesh().SetLighting(1);

    // Tested first so that an object without the attribute keeps the record's default of 1.
    if (attributes.HasAttribute("cover")) {
        attributes.BoolAttribute("cover", record.cover);
    }
    attributes.BoolAttribute("shadow", record.shadow);
    attributes.BoolAttribute("vis", record.visible);
    record.defaultVisible = record.visible;
    if (const char* const condition = attributes.Attribute("var"); condition != nullptr) {
        record.hasVar = 1;
        // "!open" gives varExpected 0 and varName "open"; plain "open" gives 1 and the same name.
        record.varExpected = condition[0] == '!' ? 0 : 1;
        CopyBounded(record.varName, condition[0] == '!' ? condition + 1 : condition);
        record.visible = ObjectVisible(record, record.defaultVisible != 0) ? 1 : 0;
    }
    if (const char* const idle = attributes.Attribute("idle"); idle != nullptr && idle[0] != '\0') {
        record.loopIndex = record.defaultLoop = RecordIndex(*model, idle);
    }
    if (!model->SetAnimationIndex(record.loopIndex)) {
        SayOnStderr("caldrevin: scene: object \"%s\" of %s: its idle record does not load\n", record.name, sceneDir);
    }
    model->Start(true);
    model->LoadTextures();
    record.model = std::move(model);
    objects.push_back(std::move(record));
}

// The variable and the wish passed in must both allow it. With varExpected 0 and value 2, false ==
// false holds and defaultVisible decides; with value 1 the object is hidden whatever the wish.
// Without a game the value counts as 0.
bool Scene::ObjectVisible(const SceneObjectRecord& record, const bool defaultVisible) const
{
    if (record.hasVar == 0) {
        return defaultVisible;
    }
    const i32 value = game != nullptr ? game->GetVariable(record.varName) : 0;
    return (value == 1) == (record.varExpected != 0) && defaultVisible;
}

// Returns the first match, ignoring case. The pointer leads into the objects vector, so it does
// not outlive the next LoadSceneObjects.
SceneObjectRecord* Scene::FindObject(const char* const name)
{
    if (name == nullptr) {
        return nullptr;
    }
    for (SceneObjectRecord& record : objects) {
        if (CompareNoCase(record.name, name) == 0) {
            return &record;
        }
    }
    return nullptr;
}

const SceneObjectRecord* Scene::FindObject(const char* const name) const
{
    return const_cast<Scene*>(this)->FindObject(name);
}

// Recomputes from defaultVisible, so what SetVisibleByName or HideObjects changed is lost. With
// keepPrevious the old state is saved first, for the capture passes and RestoreObjectVisibility.
void Scene::RefreshObjectVisibility(const bool keepPrevious)
{
    for (SceneObjectRecord& record : objects) {
        if (keepPrevious) {
            record.previousVisible = record.visible;
        }
        record.needUpdate = 1;
        record.visible = ObjectVisible(record, record.defaultVisible != 0) ? 1 : 0;
    }
}

void Scene::RestoreObjectVisibility()
{
    for (SceneObjectRecord& record : objects) {
        record.visible = record.previousVisible;
    }
}

void Scene::HideObjects()
{
    for (SceneObjectRecord& record : objects) {
        record.visible = 0;
    }
}

// Puts a visible model whose animation has ended back on its loop, and marks each object, hidden
// ones too, for one Update at its next drawing.
void Scene::RestartObjectLoops()
{
    for (SceneObjectRecord& record : objects) {
        Model& model = *record.model;
        if (record.visible != 0 && model.Current() != nullptr && !model.IsPlaying()) {
            model.PlayIndex(record.loopIndex, true, true);
        }
        record.needUpdate = 1;
    }
}

void Scene::CullObjects(const Camera& camera, const bool capture)
{
    for (SceneObjectRecord& record : objects) {
        const bool visible = (capture ? record.previousVisible : record.visible) != 0;
        if (!visible) {
            continue;
        }
        const Mesh& mesh = record.model->GetMesh();
        // The box is taken from model to world space before the frustum test. Hidden objects were
        // skipped above and keep their old outOfView.
        record.outOfView = camera.GetFrustum().ContainsBox(mesh.Box().Transform(mesh.World())) ? 0 : 1;
        if (record.outOfView == 0 && record.cover != 0) {
            MarkObjectCover(camera, *record.model);
        }
    }
}

void Scene::RenderObjects(const Camera& camera, const bool capture)
{
    const bool shadowsOn = g_settings == nullptr || g_settings->dynamicShadow != 0;
    for (SceneObjectRecord& record : objects) {
        const bool visible = (capture ? record.previousVisible : record.visible) != 0;
        if (!visible) {
            continue;
        }
        Model& model = *record.model;
        if (record.outOfView == 0) {
            // The first drawing uses up the mark, so a second pass does not update the model
            // again. An object out of view keeps its mark until it is drawn.
            if (record.needUpdate != 0) {
                model.Update();
                record.needUpdate = 0;
            }
            model.Render();
        }
        // Sits outside the outOfView test, since a shadow can reach into the view when its object
        // does not.
        if (record.shadow != 0 && shadowsOn) {
            ApplyFog(false);
            DrawObjectShadow(camera, record);
            ApplyFog(true);
        }
    }
}

// Tests the ray against bounding boxes in list order and takes the first hit, without comparing
// distances. A hit also sets the cursor shape. Objects with cursor number 1 can be hit only while
// an item is carried.
bool Scene::Pick(const i32 x, const i32 y, SceneObjectRecord** const out)
{
    if (out != nullptr) {
        *out = nullptr;
    }
    if (objects.empty() || current == nullptr || current->GetCamera() == nullptr) {
        return false;
    }
    const PickRay ray = MakePickRay(*current->GetCamera(), x, y);
    const bool carrying = g_cursorManager != nullptr && g_cursorManager->CarriedItem() != nullptr;
    for (SceneObjectRecord& record : objects) {
        if (record.visible == 0 || (record.cursorNumber == 1 && !carrying)) {
            continue;
        }
        const Mesh& mesh = record.model->GetMesh();
        if (ray.InModelSpace(mesh.World()).Hits(mesh.Box())) {
            SetCursorShape(record.cursorNumber);
            if (out != nullptr) {
                *out = &record;
            }
            return true;
        }
    }
    return false;
}

void Scene::SetObjectCursor(const char* const name, const i32 cursor)
{
    if (SceneObjectRecord* const record = FindObject(name); record != nullptr) {
        record->cursorNumber = cursor;
    }
}

// A named animation remembers the loop it replaces, and a null name returns to that one. From loop
// 0, setting record 2 makes defaultLoop 0; setting record 3 next makes it 2, so a null name then
// leads back to 2, not 0.
void Scene::SetObjectLoop(const char* const object, const char* const animation, const bool blend)
{
    SceneObjectRecord* const record = FindObject(object);
    if (record == nullptr) {
        return;
    }
    const i32 index = animation != nullptr ? RecordIndex(*record->model, animation) : record->defaultLoop;
    if (index == record->loopIndex) {
        return;
    }
    if (animation != nullptr) {
        record->defaultLoop = record->loopIndex;
    }
    record->loopIndex = index;
    record->model->PlayIndex(index, true, blend);
}

void Scene::SetLocator(const char* const object, const Vec3* const position, const f32* const quaternion)
{
    SceneObjectRecord* const record = FindObject(object);
    if (record == nullptr || position == nullptr || quaternion == nullptr) {
        return;
    }
    PlaceModel(*record->model, *position, Quaternion(quaternion[0], quaternion[1], quaternion[2], quaternion[3]));
}

// The name is looked up among objects, then effects, then warps, and the first kind that has it
// wins. Only objects also obey their level variable, so a script cannot show one whose condition
// fails.
void Scene::SetVisibleByName(const char* const name, const bool visible)
{
    if (SceneObjectRecord* const record = FindObject(name); record != nullptr) {
        record->visible = ObjectVisible(*record, visible) ? 1 : 0;
    } else if (SceneEffectEntry* const effect = FindEffect(name); effect != nullptr) {
        effect->visible = visible ? 1 : 0;
    } else if (WarpEntry* const warp = FindWarp(name); warp != nullptr) {
        warp->SetVisible(visible ? 1 : 0);
    }
}

// Leaves loopIndex alone, so RestartObjectLoops can return the model to its loop afterwards.
void Scene::PlayObjectAnimation(const char* const object, const char* const animation, const bool blend)
{
    if (SceneObjectRecord* const record = FindObject(object); record != nullptr && animation != nullptr) {
        record->model->Play(animation, false, blend);
    }
}

void Scene::PreloadObjectAnimation(const char* const object, const char* const animation)
{
    if (SceneObjectRecord* const record = FindObject(object); record != nullptr && animation != nullptr) {
        record->model->Preload(animation);
    }
}

void Scene::SetObjectMeshVisible(const char* const object, const char* const mesh, const bool visible)
{
    if (SceneObjectRecord* const record = FindObject(object); record != nullptr && mesh != nullptr) {
        record->model->GetMesh().SetSubMeshVisible(mesh, visible);
    }
}

Model* Scene::GetObjectModel(const char* const object) const
{
    const SceneObjectRecord* const record = FindObject(object);
    return record != nullptr ? record->model.get() : nullptr;
}
