/*
 * Loads a model description and switches its one mesh between the animations listed there. Each
 * record names a mesh file and an optional animation file, which are loaded when the record is
 * selected. Selecting keeps or replaces the mesh, then binds the animation or bakes the rest pose,
 * and finally binds materials; playing adds a start time, from which Update derives the pose.
 * current is the animation in use, while bound is the one last attached to the mesh, and both can
 * point into the record list.
 */
#include "graphics/Model.h"

#include "graphics/ResourceManager.h"
#include "platform/DataPath.h"
#include "platform/EngineClock.h"
#include "platform/Text.h"
#include "platform/Xml.h"

#include <cmath>
#include <cstring>
#include <string_view>

namespace {

// The folder of the description with its trailing backslash, ".\" for a bare name.
void FolderOf(const char* const path, char (&out)[kPathFieldSize])
{
    const char* const slash = std::strrchr(path, '\\');
    if (slash == nullptr) {
        CopyBounded(out, ".\\");
        return;
    }
    // The + 1 keeps the backslash: "data\npc\a.xml" gives "data\npc\" as the folder.
    CopyBounded(out, std::string_view(path, static_cast<std::size_t>(slash - path + 1)));
}

}  // namespace

Model::Model() : startTicks(EngineClockNow()) {}

Model::~Model() = default;

bool Model::Load(const char* const path)
{
    if (path == nullptr) {
        return false;
    }
    // Set before reading because the materials take their folder from it; mesh and animation files
    // are joined to it later.
    FolderOf(path, dir);
    return ReadResourceFile(path, [this](Stream& stream) { return ReadDescription(stream); });
}

bool Model::ReadDescription(Stream& stream)
{
    TiXmlDocument document;
    if (!LoadXml(stream, document)) {
        return false;
    }
    const TiXmlElement* const root = document.RootElement();
    if (root == nullptr) {
        return false;
    }
    // Both pointers may refer to animations inside records, so they go before the list is cleared.
    // With hasMesh at 0, Render skips the mesh, whose material pointers the reload may invalidate,
    // and the next selection loads a mesh afresh.
    current = nullptr;
    bound = nullptr;
    hasMesh = 0;
    playing = 0;
    records.clear();
    for (const TiXmlElement* child = root->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        const std::string_view name = child->Value();
        if (name == "animations") {
            ReadRecords(*child);
        } else if (name == "materials") {
            materials.Load(*child, dir);
        }
    }
    return true;
}

void Model::ReadRecords(const TiXmlElement& animations)
{
    records.clear();
    // Counted first so that the vector is sized once and the records do not move while they are
    // filled.
    std::size_t elements = 0;
    for (const TiXmlElement* anim = animations.FirstChildElement(); anim != nullptr;
         anim = anim->NextSiblingElement()) {
        elements += std::string_view(anim->Value()) == "anim" ? 1 : 0;
    }
    records.reserve(elements);
    for (const TiXmlElement* anim = animations.FirstChildElement("anim"); anim != nullptr;
         anim = anim->NextSiblingElement("anim")) {
        AnimRecord& record = records.emplace_back();
        const XmlElementRef attributes(anim);
        // An empty "ksa" name marks a record without animation, for which SelectRecord shows the
        // baked rest pose.
        attributes.StringAttribute("name", record.name, sizeof record.name);
        attributes.StringAttribute("kms", record.meshFile, sizeof record.meshFile);
        attributes.StringAttribute("ksa", record.animFile, sizeof record.animFile);
    }
}

// Does the loading now that Material::Bind would otherwise do during the first Render.
void Model::LoadTextures()
{
    materials.LoadAll();
}

// The first match wins, ignoring case. The pointer holds until the description is read again.
AnimRecord* Model::FindRecord(const char* const name)
{
    if (name == nullptr) {
        return nullptr;
    }
    for (AnimRecord& record : records) {
        if (EqualsNoCase(record.name, name)) {
            return &record;
        }
    }
    return nullptr;
}

// Shows the record without playing it. An unknown name becomes a null record, which SelectRecord
// turns into false.
bool Model::SetAnimation(const char* const name)
{
    return SelectRecord(FindRecord(name));
}

bool Model::SetAnimationIndex(const i32 index)
{
    if (index < 0 || index >= RecordCount()) {
        return false;
    }
    return SelectRecord(&records[static_cast<std::size_t>(index)]);
}

bool Model::Play(const char* const name, const bool loopIt, const bool blend)
{
    return PlayRecord(FindRecord(name), loopIt, blend);
}

bool Model::PlayIndex(const i32 index, const bool loopIt, const bool blend)
{
    if (index < 0 || index >= RecordCount()) {
        return false;
    }
    return PlayRecord(&records[static_cast<std::size_t>(index)], loopIt, blend);
}

bool Model::LoadMeshFile(const char* const file)
{
    char path[kPathFieldSize];
    if (!JoinDataPath(path, dir, "", file)) {
        return false;
    }
    return ReadsFromPackages() ? mesh.Load(path) : mesh.LoadFile(path);
}

bool Model::LoadAnimation(AnimRecord& record) const
{
    char path[kPathFieldSize];
    if (!JoinDataPath(path, dir, "", record.animFile)) {
        return false;
    }
    if (!(ReadsFromPackages() ? record.animation.Load(path) : record.animation.LoadFile(path))) {
        return false;
    }
    // The name is what BindRecordAnimation and PlayRecord compare to tell whether this file is
    // already in use.
    record.animation.SetName(record.animFile);
    record.animation.SetScale(scale);
    return true;
}

// No tracks means not loaded yet. A failure is not reported; selecting the record tries again.
void Model::Preload(const char* const name)
{
    AnimRecord* const record = FindRecord(name);
    if (record != nullptr && record->animFile[0] != '\0' && record->animation.TrackCount() == 0) {
        LoadAnimation(*record);
    }
}

// If the record's mesh does not load, the previous selection stays as it was. If only its
// animation fails, the mesh remains but there is no current animation.
bool Model::SelectRecord(AnimRecord* const record)
{
    if (record == nullptr) {
        return false;
    }
    // The mesh is named after its file, so an equal name means its vertices can be reused instead
    // of read again.
    const bool keptMesh = hasMesh != 0 && std::strcmp(mesh.Name(), record->meshFile) == 0;
    if (keptMesh) {
        RestoreUnanimated();
    } else if (!ReplaceMesh(record->meshFile)) {
        return false;
    }
    hasMesh = 1;
    if (record->animFile[0] == '\0') {
        // bound is left alone, so a later selection can still get the unanimated vertices back
        // through it.
        current = nullptr;
        BakeRest();
    } else if (!BindRecordAnimation(*record, keptMesh)) {
        return false;
    }
    // A newly read mesh has no materials yet, so this has to come before the next Render.
    mesh.BindMaterials(materials);
    playing = 0;
    return true;
}

// The restored vertices are neither posed nor baked, hence restBaked goes back to 0.
void Model::RestoreUnanimated()
{
    if (bound != nullptr && bound->BoundMesh() == &mesh) {
        bound->RestoreMesh();
        restBaked = 0;
    }
}

// Loads first, so that a failure leaves the old mesh, its name and its animation untouched.
bool Model::ReplaceMesh(const char* const meshFile)
{
    if (!LoadMeshFile(meshFile)) {
        return false;
    }
    mesh.SetName(meshFile);
    restBaked = 0;
    // The old animation's pose belongs to the replaced vertices.
    if (bound != nullptr) {
        bound->BindMesh(nullptr);
        bound = nullptr;
    }
    return true;
}

// Baking changes the vertices in place, so restBaked keeps it from happening twice.
void Model::BakeRest()
{
    if (restBaked != 0) {
        return;
    }
    // Scaling comes before the matrices: x = 1 with scale 2 and translation 5 ends at 7, where the
    // other order would give 12.
    if (!(scale == Vec3(1.0f, 1.0f, 1.0f))) {
        mesh.Scale(scale.x, scale.y, scale.z);
    }
    mesh.ApplySubMeshMatrices();
    restBaked = 1;
}

bool Model::BindRecordAnimation(AnimRecord& record, const bool keptMesh)
{
    // Baked vertices with no animation holding the unanimated ones: read them again.
    if (restBaked != 0 && !ReplaceMesh(record.meshFile)) {
        current = nullptr;
        playing = 0;
        return false;
    }
    // Records may share an animation file; when the mesh was kept and that file is already
    // current, it is used on without loading another copy.
    if (!(keptMesh && current != nullptr && std::strcmp(current->Name(), record.animFile) == 0)) {
        current = &record.animation;
        if (current->TrackCount() == 0 && !LoadAnimation(record)) {
            current = nullptr;
            playing = 0;
            return false;
        }
    }
    current->ResetKeys();
    current->BindMesh(&mesh);
    bound = current;
    current->ApplyToMesh();
    // Update does not recompute the box, so the bounds of the pose applied here stay in force
    // during play.
    mesh.RecomputeBounds();
    return true;
}

// False also when the record's animation is already current, even if it has stopped; it then goes
// on undisturbed.
bool Model::PlayRecord(AnimRecord* const record, const bool loopIt, const bool blend)
{
    if (record == nullptr) {
        return false;
    }
    if (current != nullptr && EqualsNoCase(current->Name(), record->animFile)) {
        return false;
    }
    // Saved because SelectRecord overwrites current. Blending needs two different animations, so
    // going to or from the rest pose switches at once.
    Animation* const previous = current;
    if (!SelectRecord(record)) {
        return false;
    }
    Start(loopIt);
    if (blend && previous != nullptr && current != nullptr && previous != current) {
        current->BlendFrom(*previous);
    }
    return true;
}

void Model::Start(const bool loopIt)
{
    // Written as a negation so that a NaN length is refused as well; a zero length would make the
    // fmod in Update return NaN.
    if (current == nullptr || !(current->Length() > 0.0f)) {
        playing = 0;
        return;
    }
    playing = 1;
    loop = loopIt ? 1 : 0;
    current->ResetKeys();
    startTicks = EngineClockNow();
}

// The pose follows from the time since startTicks, not from the number of calls, so skipped frames
// do not slow the animation.
void Model::Update()
{
    if (hasMesh == 0 || playing == 0 || current == nullptr) {
        return;
    }
    const f64 length = current->Length();
    f64 t = EngineSecondsSince(startTicks);
    if (t >= length) {
        if (loop == 0) {
            // Returns without a new pose, so the mesh keeps the one from the previous Update.
            playing = 0;
            return;
        }
        // Time jumps back at a wrap, so the keys are reset before Evaluate. With length 2, t = 5
        // becomes 1; startTicks does not move, so later calls pass through here as well.
        current->ResetKeys();
        t = std::fmod(t, length);
    }
    current->Evaluate(static_cast<f32>(t));
    current->ApplyToMesh();
}

void Model::Render()
{
    if (hasMesh != 0) {
        mesh.Render();
    }
}
