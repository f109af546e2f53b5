#pragma once

#include "graphics/Matrix4.h"
#include "graphics/Quaternion.h"
#include "graphics/Vector.h"
#include "platform/Types.h"

#include <vector>

class Mesh;
class Stream;

// One timed pose of a track: 32 bytes as stored.
struct AnimKey {
    f32 time = 0.0f;
    Vec3 position;
    Quaternion rotation;
};
static_assert(sizeof(AnimKey) == 32);

inline constexpr u16 kNoParent = 65535;

// A node of the hierarchy: its rest transform relative to its parent, its timed keys and the
// sub-meshes it influences.
struct AnimTrack {
    char name[kNameFieldSize] = {};
    std::vector<u16> meshRefs;
    u16 parent = kNoParent;
    Matrix4 bind;
    Matrix4 worldMatrix;
    std::vector<AnimKey> keys;
    // The keys as read, kept while a blend has changed them.
    std::vector<AnimKey> savedKeys;
    u32 cursor = 0;
};

struct VertexWeight {
    u16 vertex = 0;
    f32 weight = 0.0f;
};

// The weights of one track over one binding's vertices; offset takes the sub-mesh's rest space
// into the track's space.
struct SkinWeights {
    std::vector<VertexWeight> pairs;
    Matrix4 offset;
};

// How one sub-mesh follows the tracks: rigidly (one track) or blended by weight set j of track j.
struct SkinBinding {
    char name[kNameFieldSize] = {};
    u16 trackIndex = 0;
    std::vector<SkinWeights> weightSets;
    f32 scale[3] = {1.0f, 1.0f, 1.0f};
    u8 skinned = 0;
};

struct PoseVertex {
    Vec3 position;
    Vec3 normal;
};

// The vertices of one sub-mesh at binding time: `base` scaled by its binding, `restore` as they
// stood.
struct BasePose {
    std::vector<PoseVertex> base;
    std::vector<PoseVertex> restore;
    // Sum of the weights each vertex received in the last skinning pass.
    std::vector<f32> weightSums;
};

// Moves the vertices of one mesh over time, from a "KSA10" or "KSA11" file.
class Animation {
public:
    static constexpr f32 kBlendSeconds = 1.0f;

    // Through the file system; false when the file cannot be opened or does not read.
    bool Load(const char* path);
    bool LoadFile(const char* path);
    // Replaces the content with the stream's. False, with nothing changed, on a wrong magic, a
    // count the bytes left cannot hold, or a track or parent index out of range.
    bool Read(Stream& stream);

    // Remembers the mesh and takes its vertices as the base pose.
    void BindMesh(Mesh* mesh);
    // Poses every track at t seconds; t of exactly 0 changes nothing.
    void Evaluate(f32 t);
    // Rewrites the bound mesh's positions and normals from the track transforms.
    void ApplyToMesh();
    // Puts the vertices as they were at binding time back into the mesh.
    void RestoreMesh();
    // Rewinds every track and puts back the keys a blend changed.
    void ResetKeys();
    // Pulls this animation's first second toward the pose the previous one stands in.
    void BlendFrom(const Animation& previous);
    AnimTrack* FindTrack(const char* name);
    const AnimTrack* FindTrack(const char* name) const;
    // The track's key at t from its cursor: key 0 at cursor 0, the last key past the end,
    // interpolated in between.
    static void SampleTrack(const AnimTrack& track, f32 t, Vec3& position, Quaternion& rotation);

    const char* Name() const { return name; }
    void SetName(const char* newName);
    f32 Length() const { return length; }
    f32 Time() const { return time; }
    const Vec3& Scale() const { return scale; }
    void SetScale(const Vec3& newScale) { scale = newScale; }
    bool KeysBlended() const { return keysBlended != 0; }
    Mesh* BoundMesh() const { return mesh; }
    i32 TrackCount() const { return static_cast<i32>(tracks.size()); }
    const AnimTrack& TrackAt(const i32 index) const { return tracks[static_cast<std::size_t>(index)]; }
    i32 BindingCount() const { return static_cast<i32>(bindings.size()); }
    const SkinBinding& BindingAt(const i32 index) const { return bindings[static_cast<std::size_t>(index)]; }

    // For writers and tests: the content as it is to be stored.
    std::vector<AnimTrack>& Tracks() { return tracks; }
    std::vector<SkinBinding>& Bindings() { return bindings; }
    void SetLength(const f32 seconds) { length = seconds; }
    // After Tracks() changed: parents checked, evaluation order and rest pose rebuilt.
    void Prepare();

private:
    void ApplyRigid(i32 subMesh, const SkinBinding& binding, const BasePose& pose);
    void ApplySkinned(i32 subMesh, const SkinBinding& binding, BasePose& pose);

    char name[kNameFieldSize] = {};
    f32 length = 0.0f;
    std::vector<AnimTrack> tracks;
    std::vector<SkinBinding> bindings;
    // Parents before their children; a parent that closes a cycle is dropped.
    std::vector<u16> order;
    Mesh* mesh = nullptr;
    std::vector<BasePose> poses;
    Vec3 scale{1.0f, 1.0f, 1.0f};
    u8 keysBlended = 0;
    f32 time = 0.0f;
};

// Writes the animation as "KSA10" (version 10: each track's first sub-mesh reference only) or
// "KSA11"; false when a write fails.
bool WriteAnimation(Stream& stream, const Animation& animation, i32 version);
