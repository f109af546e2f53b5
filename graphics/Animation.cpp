/*
 * Reads and writes keyframe animations and moves a mesh's vertices with them, either whole
 * submeshes by one track or single vertices by weighted tracks. Read fills the bindings and tracks
 * and prepares a parents-first order; BindMesh, called after it, copies the mesh's rest shape.
 * From then on Evaluate turns a time into one world matrix per track, and ApplyToMesh writes the
 * vertices from the rest shape and those matrices. Evaluate moves each track's cursor forward
 * only, so ResetKeys must come before time runs back. BlendFrom rewrites early keys to ease over
 * from another animation, and ResetKeys undoes that too.
 */
#include "graphics/Animation.h"

#include "graphics/BinaryFields.h"
#include "graphics/Mesh.h"
#include "platform/DiskFile.h"
#include "platform/FileHandle.h"
#include "platform/Text.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

constexpr u32 kMagicLength = 5;
// Track index 2, weight set count 2, skinned flag 1 and three scale floats 12; the name in front
// is not counted.
constexpr u32 kBindingHeadBytes = 17;
constexpr u32 kWeightSetHeadBytes = 2 + 64;
constexpr u32 kWeightPairBytes = 6;
constexpr u32 kTrackHeadBytes = 72;
// Parents and the evaluation order hold u16 indices, and 65535 tracks number 0 to 65534.
constexpr u32 kMaxTracks = 65535;

// Each walk in Prepare turns its Visiting tracks to Done before the next begins, so meeting a
// Visiting track means the walk has come back to itself.
enum class VisitState : u8 { Unvisited, Visiting, Done };

bool ReadMatrix(Stream& stream, Matrix4& matrix)
{
    return ReadFloats(stream, matrix.m, 16);
}

bool ReadWeightSet(Stream& stream, SkinWeights& set)
{
    u16 pairCount = 0;
    if (!ReadU16(stream, pairCount) || !ReadMatrix(stream, set.offset)
        || static_cast<u64>(pairCount) * kWeightPairBytes > BytesLeft(stream)) {
        return false;
    }
    set.pairs.resize(pairCount);
    for (VertexWeight& pair : set.pairs) {
        if (!ReadU16(stream, pair.vertex) || !ReadF32(stream, pair.weight)) {
            return false;
        }
    }
    return true;
}

bool ReadBinding(Stream& stream, SkinBinding& binding)
{
    u16 weightSetCount = 0;
    if (!ReadCountedName(stream, binding.name) || !ReadU16(stream, binding.trackIndex)
        || !ReadU16(stream, weightSetCount) || !ReadU8(stream, binding.skinned)
        || !ReadFloats(stream, binding.scale, 3)) {
        return false;
    }
    // A rigid binding has no weight sets in the stream, whatever count was read, and takes its
    // motion from trackIndex alone.
    if (binding.skinned == 0) {
        return true;
    }
    if (static_cast<u64>(weightSetCount) * kWeightSetHeadBytes > BytesLeft(stream)) {
        return false;
    }
    binding.weightSets.resize(weightSetCount);
    for (SkinWeights& set : binding.weightSets) {
        if (!ReadWeightSet(stream, set)) {
            return false;
        }
    }
    return true;
}

bool ReadTrack(Stream& stream, AnimTrack& track, const i32 version)
{
    u16 meshRef = 0;
    u32 keyCount = 0;
    if (!ReadCountedName(stream, track.name) || !ReadU16(stream, meshRef) || !ReadU16(stream, track.parent)
        || !ReadMatrix(stream, track.bind) || !ReadU32(stream, keyCount)) {
        return false;
    }
    // In version 10 the field is the one mesh reference itself; in version 11 it is how many
    // references follow, ahead of the keys.
    if (version == 10) {
        track.meshRefs.assign(1, meshRef);
    } else if (!ReadRecords(stream, track.meshRefs, meshRef)) {
        return false;
    }
    return ReadRecords(stream, track.keys, keyCount);
}

// Two keys at 0 holding the bind pose.
void GiveBindKeys(AnimTrack& track)
{
    AnimKey key;
    key.position = {track.bind.m[12], track.bind.m[13], track.bind.m[14]};
    key.rotation.FromMatrix(track.bind);
    track.keys.assign(2, key);
}

bool IndicesFit(const std::vector<SkinBinding>& bindings, const std::vector<AnimTrack>& tracks)
{
    const std::size_t trackCount = tracks.size();
    for (const SkinBinding& binding : bindings) {
        // A rigid binding looks up one track by index. A skinned one pairs weight set j with track
        // j, so its sets may not outnumber the tracks, and its trackIndex is not checked.
        if (binding.skinned == 0 && binding.trackIndex >= trackCount) {
            return false;
        }
        if (binding.weightSets.size() > trackCount) {
            return false;
        }
    }
    for (const AnimTrack& track : tracks) {
        if (track.parent != kNoParent && track.parent >= trackCount) {
            return false;
        }
    }
    return true;
}

Matrix4 PoseMatrix(const Vec3& position, const Quaternion& rotation)
{
    Matrix4 matrix;
    matrix.SetQuaternion(rotation);
    matrix.SetTranslation(position);
    return matrix;
}

Vec3 TransformPoint(const Matrix4& matrix, const Vec3& point)
{
    const Vec4 moved = matrix.Transform(point);
    return {moved.x, moved.y, moved.z};
}

bool WriteBinding(Stream& stream, const SkinBinding& binding)
{
    if (!WriteCountedName(stream, binding.name) || !WriteU16(stream, binding.trackIndex)
        || !WriteU16(stream, static_cast<u16>(binding.weightSets.size())) || !WriteU8(stream, binding.skinned)
        || !WriteFloats(stream, binding.scale, 3)) {
        return false;
    }
    // The count above is written for a rigid binding too, though its sets are not; ReadBinding
    // ignores it in the same way.
    if (binding.skinned == 0) {
        return true;
    }
    for (const SkinWeights& set : binding.weightSets) {
        if (!WriteU16(stream, static_cast<u16>(set.pairs.size())) || !WriteFloats(stream, set.offset.m, 16)) {
            return false;
        }
        for (const VertexWeight& pair : set.pairs) {
            if (!WriteU16(stream, pair.vertex) || !WriteF32(stream, pair.weight)) {
                return false;
            }
        }
    }
    return true;
}

bool WriteTrack(Stream& stream, const AnimTrack& track, const i32 version)
{
    // Version 10 has room for one reference: a track with 3 and 5 keeps 3, and one without any
    // gets 0. Otherwise the count stands here and the list follows the head.
    const u16 meshRef = version == 10 ? (track.meshRefs.empty() ? 0 : track.meshRefs.front())
                                      : static_cast<u16>(track.meshRefs.size());
    if (!WriteCountedName(stream, track.name) || !WriteU16(stream, meshRef) || !WriteU16(stream, track.parent)
        || !WriteFloats(stream, track.bind.m, 16) || !WriteU32(stream, static_cast<u32>(track.keys.size()))) {
        return false;
    }
    if (version != 10 && !WriteRecords(stream, track.meshRefs.data(), track.meshRefs.size())) {
        return false;
    }
    return WriteRecords(stream, track.keys.data(), track.keys.size());
}

}  // namespace

bool Animation::Load(const char* const path)
{
    FileHandle file;
    return file.Open(path, kModeRead) && Read(file);
}

bool Animation::LoadFile(const char* const path)
{
    DiskFile file;
    return file.Open(path, kModeRead) && Read(file);
}

bool Animation::Read(Stream& stream)
{
    char magic[kMagicLength] = {};
    u32 bindingCount = 0;
    u32 trackCount = 0;
    f32 readLength = 0.0f;
    if (stream.Read(magic, kMagicLength) != kMagicLength || std::memcmp(magic, "KSA1", 4) != 0
        || (magic[4] != '0' && magic[4] != '1')) {
        return false;
    }
    const i32 version = magic[4] == '0' ? 10 : 11;
    if (!ReadU32(stream, bindingCount) || !ReadU32(stream, trackCount) || !ReadF32(stream, readLength)) {
        return false;
    }
    // The u64 product matters: 300,000,000 bindings of 19 bytes make 5,700,000,000, which would
    // wrap in 32 bits. The tracks' bytes can be checked only once the bindings in front of them
    // are read.
    if (static_cast<u64>(bindingCount) * (2 + kBindingHeadBytes) > BytesLeft(stream) || trackCount > kMaxTracks) {
        return false;
    }
    std::vector<SkinBinding> readBindings(bindingCount);
    for (SkinBinding& binding : readBindings) {
        if (!ReadBinding(stream, binding)) {
            return false;
        }
    }
    if (static_cast<u64>(trackCount) * (2 + kTrackHeadBytes) > BytesLeft(stream)) {
        return false;
    }
    std::vector<AnimTrack> readTracks(trackCount);
    for (AnimTrack& track : readTracks) {
        if (!ReadTrack(stream, track, version)) {
            return false;
        }
    }
    if (!IndicesFit(readBindings, readTracks)) {
        return false;
    }
    // Members change from here on, with all checks passed, so a refused stream leaves the old
    // animation in place. A mesh bound earlier keeps poses made with the old binding scales until
    // BindMesh runs again.
    length = readLength;
    bindings = std::move(readBindings);
    tracks = std::move(readTracks);
    Prepare();
    return true;
}

void Animation::Prepare()
{
    const std::size_t count = tracks.size();
    for (AnimTrack& track : tracks) {
        if (track.parent != kNoParent && track.parent >= count) {
            track.parent = kNoParent;
        }
        if (track.keys.empty()) {
            GiveBindKeys(track);
        }
        track.savedKeys.clear();
        track.cursor = 0;
    }
    // Parents first; walking up from each track, a parent already on the walk closes a cycle
    // and is dropped.
    order.clear();
    order.reserve(count);
    std::vector<VisitState> state(count, VisitState::Unvisited);
    std::vector<u16> walk;
    for (std::size_t first = 0; first < count; ++first) {
        walk.clear();
        u16 current = static_cast<u16>(first);
        // If 0 has parent 1 and 1 has parent 2, a root, the walk 0, 1, 2 is added in reverse as 2,
        // 1, 0. If 0 and 1 name each other, the walk comes back to 0, so 1 loses its parent and
        // the order is 1, 0. A Done parent ends the walk because it is in the order already.
        while (current != kNoParent && state[current] == VisitState::Unvisited) {
            state[current] = VisitState::Visiting;
            walk.push_back(current);
            current = tracks[current].parent;
        }
        if (current != kNoParent && state[current] == VisitState::Visiting) {
            tracks[walk.back()].parent = kNoParent;
        }
        for (auto it = walk.rbegin(); it != walk.rend(); ++it) {
            state[*it] = VisitState::Done;
            order.push_back(*it);
        }
    }
    for (const u16 index : order) {
        AnimTrack& track = tracks[index];
        track.worldMatrix = track.parent != kNoParent ? track.bind * tracks[track.parent].worldMatrix : track.bind;
    }
    // The saved keys were emptied above, so the mark goes too; otherwise ResetKeys would copy the
    // empty lists over the keys.
    keysBlended = 0;
    time = 0.0f;
}

void Animation::SetName(const char* const newName)
{
    CopyBounded(name, newName != nullptr ? newName : "");
}

void Animation::BindMesh(Mesh* const boundMesh)
{
    // The vertices as they stand now become the rest shape, so a mesh already moved has to be
    // restored first. The pointer is kept, so the mesh must stay alive while bound. Null unbinds.
    mesh = boundMesh;
    poses.clear();
    if (mesh == nullptr) {
        return;
    }
    poses.resize(static_cast<std::size_t>(mesh->SubMeshCount()));
    for (i32 i = 0; i < mesh->SubMeshCount(); ++i) {
        const SubMesh& subMesh = mesh->SubMeshAt(i);
        BasePose& pose = poses[static_cast<std::size_t>(i)];
        // Binding i belongs to submesh i. restore keeps the shape as found; base carries the
        // binding's scale, and the matrices work on that. A submesh past the bindings stays
        // unscaled.
        const bool hasBinding = i < BindingCount();
        const f32* const bindingScale = hasBinding ? BindingAt(i).scale : nullptr;
        pose.base.resize(subMesh.vertices.size());
        pose.restore.resize(subMesh.vertices.size());
        pose.weightSums.assign(subMesh.vertices.size(), 0.0f);
        for (std::size_t v = 0; v < subMesh.vertices.size(); ++v) {
            const MeshVertex& vertex = subMesh.vertices[v];
            pose.restore[v] = {vertex.Position(), vertex.Normal()};
            Vec3 scaled = vertex.Position();
            if (bindingScale != nullptr) {
                scaled = {scaled.x * bindingScale[0], scaled.y * bindingScale[1], scaled.z * bindingScale[2]};
            }
            pose.base[v] = {scaled, vertex.Normal()};
        }
    }
}

void Animation::SampleTrack(const AnimTrack& track, const f32 t, Vec3& position, Quaternion& rotation)
{
    const u32 keyCount = static_cast<u32>(track.keys.size());
    if (keyCount == 0) {
        return;
    }
    // The cursor, not t, chooses the keys: Evaluate leaves it on the first key at or after t. So 0
    // means nothing lies before t and keyCount means t is past the last key; in both cases the end
    // key holds.
    if (track.cursor == 0) {
        position = track.keys.front().position;
        rotation = track.keys.front().rotation;
        return;
    }
    if (track.cursor >= keyCount) {
        position = track.keys.back().position;
        rotation = track.keys.back().rotation;
        return;
    }
    const AnimKey& from = track.keys[track.cursor - 1];
    const AnimKey& to = track.keys[track.cursor];
    const f32 span = to.time - from.time;
    // With keys at 1.0 and 2.0, a t of 1.25 gives f = 0.25. Two keys at one time take the later
    // one, which avoids a division by zero.
    const f32 f = span > 0.0f ? (t - from.time) / span : 1.0f;
    position = from.position.Lerp(to.position, f);
    rotation = from.rotation.Slerp(to.rotation, f);
}

void Animation::Evaluate(const f32 t)
{
    time = t;
    // Time 0 leaves cursors and matrices as they are; straight after Prepare that is the bind
    // pose, not the first key.
    if (t == 0.0f) {
        return;
    }
    for (const u16 index : order) {
        AnimTrack& track = tracks[index];
        const u32 keyCount = static_cast<u32>(track.keys.size());
        // With keys at 0, 0.5 and 1, a time of 0.6 stops the cursor at 2, between the second and
        // third key. It does not go back for an earlier time.
        while (track.cursor < keyCount && track.keys[track.cursor].time < t) {
            ++track.cursor;
        }
        Vec3 position;
        Quaternion rotation;
        SampleTrack(track, t, position, rotation);
        const Matrix4 pose = PoseMatrix(position, rotation);
        track.worldMatrix = track.parent != kNoParent ? pose * tracks[track.parent].worldMatrix : pose;
    }
}

void Animation::ApplyToMesh()
{
    if (mesh == nullptr) {
        return;
    }
    const i32 count = std::min({BindingCount(), mesh->SubMeshCount(), static_cast<i32>(poses.size())});
    const bool scaled = !(scale == Vec3(1.0f, 1.0f, 1.0f));
    for (i32 i = 0; i < count; ++i) {
        const SkinBinding& binding = bindings[static_cast<std::size_t>(i)];
        BasePose& pose = poses[static_cast<std::size_t>(i)];
        // A submesh whose vertex count changed after BindMesh no longer matches its rest shape and
        // is left alone.
        if (pose.base.size() != mesh->SubMeshAt(i).vertices.size()) {
            continue;
        }
        if (binding.skinned == 0) {
            ApplyRigid(i, binding, pose);
        } else {
            ApplySkinned(i, binding, pose);
        }
        // Both branches rewrite each position from the rest shape, so this scale does not pile up
        // over frames. Normals are not scaled.
        if (scaled) {
            for (MeshVertex& vertex : mesh->SubMeshAt(i).vertices) {
                vertex.x *= scale.x;
                vertex.y *= scale.y;
                vertex.z *= scale.z;
            }
        }
    }
}

void Animation::ApplyRigid(const i32 subMesh, const SkinBinding& binding, const BasePose& pose)
{
    const Matrix4& world = tracks[binding.trackIndex].worldMatrix;
    std::vector<MeshVertex>& vertices = mesh->SubMeshAt(subMesh).vertices;
    for (std::size_t v = 0; v < vertices.size(); ++v) {
        vertices[v].SetPosition(TransformPoint(world, pose.base[v].position));
        vertices[v].SetNormal(world.TransformNormal(pose.base[v].normal));
    }
}

void Animation::ApplySkinned(const i32 subMesh, const SkinBinding& binding, BasePose& pose)
{
    std::vector<MeshVertex>& vertices = mesh->SubMeshAt(subMesh).vertices;
    const std::size_t vertexCount = vertices.size();
    for (std::size_t v = 0; v < vertexCount; ++v) {
        vertices[v].SetPosition({});
        vertices[v].SetNormal({});
        pose.weightSums[v] = 0.0f;
    }
    for (std::size_t j = 0; j < binding.weightSets.size(); ++j) {
        const AnimTrack& track = tracks[j];
        const SkinWeights& set = binding.weightSets[j];
        const Matrix4 skin = set.offset * track.worldMatrix;
        // Weight set j moves with track j, and it counts for this submesh only when the track's
        // references name it.
        for (const u16 ref : track.meshRefs) {
            if (ref != subMesh) {
                continue;
            }
            for (const VertexWeight& pair : set.pairs) {
                if (pair.vertex >= vertexCount) {
                    continue;
                }
                MeshVertex& vertex = vertices[pair.vertex];
                const PoseVertex& base = pose.base[pair.vertex];
                // Weights are used as stored, without dividing by their sum: 0.75 of x = 4 and
                // 0.25 of x = 8 give x = 5.
                vertex.SetPosition(vertex.Position() + TransformPoint(skin, base.position) * pair.weight);
                vertex.SetNormal(vertex.Normal() + skin.TransformNormal(base.normal) * pair.weight);
                pose.weightSums[pair.vertex] += pair.weight;
            }
        }
    }
    for (std::size_t v = 0; v < vertexCount; ++v) {
        MeshVertex& vertex = vertices[v];
        Vec3 normal = vertex.Normal().Normalized();
        // A vertex no weight reached would stay at the origin, so it returns to its base position.
        // Normals that cancel out to zero fall back to the base normal too.
        if (pose.weightSums[v] == 0.0f) {
            vertex.SetPosition(pose.base[v].position);
            normal = pose.base[v].normal.Normalized();
        } else if (normal == Vec3()) {
            normal = pose.base[v].normal.Normalized();
        }
        vertex.SetNormal(normal);
    }
}

void Animation::RestoreMesh()
{
    if (mesh == nullptr) {
        return;
    }
    const i32 count = std::min(mesh->SubMeshCount(), static_cast<i32>(poses.size()));
    for (i32 i = 0; i < count; ++i) {
        std::vector<MeshVertex>& vertices = mesh->SubMeshAt(i).vertices;
        const BasePose& pose = poses[static_cast<std::size_t>(i)];
        // The smaller size is taken so that a mesh changed since BindMesh is restored as far as it
        // matches. restore is used because base holds the binding's scale.
        const std::size_t shared = std::min(vertices.size(), pose.restore.size());
        for (std::size_t v = 0; v < shared; ++v) {
            vertices[v].SetPosition(pose.restore[v].position);
            vertices[v].SetNormal(pose.restore[v].normal);
        }
    }
}

void Animation::ResetKeys()
{
    for (AnimTrack& track : tracks) {
        track.cursor = 0;
        if (keysBlended != 0) {
            track.keys = track.savedKeys;
        }
    }
    keysBlended = 0;
}

void Animation::BlendFrom(const Animation& previous)
{
    // Saved at the first blend only, so blending twice before a reset still restores the unblended
    // keys.
    if (keysBlended == 0) {
        for (AnimTrack& track : tracks) {
            track.savedKeys = track.keys;
        }
        keysBlended = 1;
    }
    for (const AnimTrack& old : previous.tracks) {
        if (old.keys.empty()) {
            continue;
        }
        AnimTrack* const track = FindTrack(old.name);
        if (track == nullptr || track->keys.empty()) {
            continue;
        }
        Vec3 position;
        Quaternion rotation;
        // The old track is sampled with its own cursor, so previous must not be reset between its
        // last Evaluate and this call.
        SampleTrack(old, previous.time, position, rotation);
        for (AnimKey& key : track->keys) {
            if (key.time > kBlendSeconds) {
                break;
            }
            // The key's time is itself the blend factor: with the old pose at x = 10, a key at
            // 0.25 with x = 2 moves to 8, and a key at 0 takes the old pose whole. The break above
            // relies on keys in rising time.
            key.position = position.Lerp(key.position, key.time);
            key.rotation = rotation.Slerp(key.rotation, key.time);
        }
    }
}

AnimTrack* Animation::FindTrack(const char* const trackName)
{
    return const_cast<AnimTrack*>(std::as_const(*this).FindTrack(trackName));
}

const AnimTrack* Animation::FindTrack(const char* const trackName) const
{
    if (trackName == nullptr) {
        return nullptr;
    }
    for (const AnimTrack& track : tracks) {
        if (EqualsNoCase(track.name, trackName)) {
            return &track;
        }
    }
    return nullptr;
}

bool WriteAnimation(Stream& stream, const Animation& animation, const i32 version)
{
    // Any version but 10 writes the newer layout, by the same test as WriteTrack. Keys go out as
    // they stand, so those changed by BlendFrom are written changed unless ResetKeys ran first. A
    // failed write leaves the part already written in the stream.
    const char* const magic = version == 10 ? "KSA10" : "KSA11";
    if (stream.Write(magic, kMagicLength) != kMagicLength
        || !WriteU32(stream, static_cast<u32>(animation.BindingCount()))
        || !WriteU32(stream, static_cast<u32>(animation.TrackCount())) || !WriteF32(stream, animation.Length())) {
        return false;
    }
    for (i32 i = 0; i < animation.BindingCount(); ++i) {
        if (!WriteBinding(stream, animation.BindingAt(i))) {
            return false;
        }
    }
    for (i32 i = 0; i < animation.TrackCount(); ++i) {
        if (!WriteTrack(stream, animation.TrackAt(i), version)) {
            return false;
        }
    }
    return true;
}
