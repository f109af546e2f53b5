/*
 * Builds a small animation fitted to a mesh and writes it to a file as version 10 or 11. WriteAnim
 * parses the options, loads the mesh and has one of two builders fill the Animation: the rigid one
 * hangs whole sub-meshes on tracks, the skinned one spreads each vertex over two tracks by weight.
 * Tracks refer to each other, and bindings to tracks, by position in the track list, so the order
 * of adding tracks matters. Both builders size their motion from the mesh's bounding box, which
 * must be up to date before they run.
 */
#include "graphics/Animation.h"
#include "graphics/Mesh.h"
#include "platform/DiskFile.h"
#include "platform/Text.h"
#include "tools/mesh/Commands.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace {

// Version 0 means none was chosen. The flag rigidChosen is set by either kind, --rigid or
// --skinned, and only records that a choice was made. The angle stays empty unless given, because
// its default depends on the kind: 360 for rigid, 60 for skinned.
struct AnimOptions {
    i32 version = 0;
    bool skinned = false;
    bool rigidChosen = false;
    std::string meshPath;
    f32 length = 2.0f;
    // Degrees: the whole turn of a rigid animation, the bend of a skinned one.
    std::optional<f32> angle;
    bool keylessTrack = false;
    bool parentAfterChild = false;
};

constexpr f32 kDegrees = std::numbers::pi_v<f32> / 180.0f;
// Slerp takes the short way only between keys less than half a turn apart.
constexpr f32 kLargestKeyStep = 45.0f;

// The axis must have unit length. A rotation quaternion holds half the angle: 90 degrees about y
// gives a half of 45 and so about {0, 0.707, 0, 0.707}.
Quaternion AboutAxis(const Vec3& axis, const f32 degrees)
{
    const f32 half = degrees * kDegrees * 0.5f;
    const f32 s = std::sin(half);
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
}

// The parent is a position in the track list and may name a track that hasn't been added yet.
// Finish with the returned reference before adding another track, since growing the list may move
// its elements.
AnimTrack& AddTrack(Animation& animation, const char* const name, const u16 parent)
{
    AnimTrack& track = animation.Tracks().emplace_back();
    CopyBounded(track.name, name);
    track.parent = parent;
    return track;
}

// Keys from 0 to `degrees` about the axis over the length, at most 45 degrees apart.
void AddTurnKeys(AnimTrack& track, const Vec3& axis, const f32 degrees, const f32 length, const Vec3& position)
{
    // 360 degrees make 8 steps and 9 keys, 45 degrees apart. -100 degrees make 3 steps of about
    // -33.3. At least one step is kept, so a zero angle still gets a first and a last key and
    // never divides by zero.
    const i32 steps = std::max(1, static_cast<i32>(std::ceil(std::abs(degrees) / kLargestKeyStep)));
    for (i32 step = 0; step <= steps; ++step) {
        const f32 fraction = static_cast<f32>(step) / static_cast<f32>(steps);
        track.keys.push_back({length * fraction, position, AboutAxis(axis, degrees * fraction)});
    }
}

std::vector<u16> AllSubMeshes(const Mesh& mesh)
{
    std::vector<u16> refs;
    for (i32 i = 0; i < mesh.SubMeshCount(); ++i) {
        refs.push_back(static_cast<u16>(i));
    }
    return refs;
}

// "Root" turns about y over the length; "Bob", its child, rises and falls. The first sub-mesh
// follows Root, the others Bob.
void BuildRigid(const AnimOptions& options, const Mesh& mesh, Animation& animation)
{
    // The two positions are fixed before any track exists, so parent and binding numbers are right
    // in either order. With parentAfterChild the child takes slot 0 and names slot 1 as its
    // parent.
    const u16 root = options.parentAfterChild ? 1 : 0;
    const u16 bob = options.parentAfterChild ? 0 : 1;
    const f32 turn = options.angle.value_or(360.0f);
    // Tracks are added in slot order, which makes each one's position in the list equal to its
    // slot.
    for (u16 slot = 0; slot < 2; ++slot) {
        if (slot == root) {
            AnimTrack& track = AddTrack(animation, "Root", kNoParent);
            AddTurnKeys(track, {0.0f, 1.0f, 0.0f}, turn, options.length, {});
            track.meshRefs = {0};
        } else {
            AnimTrack& track = AddTrack(animation, "Bob", root);
            // A quarter of the mesh's height, but at least 0.1 so that a flat mesh still moves
            // visibly: height 2 rises by 0.5, height 0.2 by 0.1 instead of 0.05.
            const f32 rise = std::max(0.1f, (mesh.Box().max.y - mesh.Box().min.y) * 0.25f);
            track.keys = {{0.0f, {}, {}}, {options.length * 0.5f, {0.0f, rise, 0.0f}, {}}, {options.length, {}, {}}};
            for (i32 i = 1; i < mesh.SubMeshCount(); ++i) {
                track.meshRefs.push_back(static_cast<u16>(i));
            }
        }
    }
    for (i32 i = 0; i < mesh.SubMeshCount(); ++i) {
        SkinBinding& binding = animation.Bindings().emplace_back();
        CopyBounded(binding.name, mesh.SubMeshAt(i).name);
        // Must agree with the meshRefs set above: sub-mesh 0 belongs to Root, the others to Bob.
        binding.trackIndex = i == 0 ? root : bob;
    }
}

// Goes from 0 to 1 with no slope at either end, so the weights begin and end without a crease. A
// quarter of the way gives 0.0625 * 2.5 = 0.15625, and half-way gives 0.5.
f32 SmoothStep(const f32 edge0, const f32 edge1, const f32 x)
{
    const f32 t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// "Base" stands still; "Top", its child half-way up the mesh, bends about z and back. Every
// vertex is weighted between them by its height.
void BuildSkinned(const AnimOptions& options, const Mesh& mesh, Animation& animation)
{
    const BoundingBox& box = mesh.Box();
    const f32 height = box.max.y - box.min.y;
    const Vec3 joint(0.0f, box.min.y + height * 0.5f, 0.0f);
    const f32 bend = options.angle.value_or(60.0f);
    const u16 base = options.parentAfterChild ? 1 : 0;
    const u16 top = options.parentAfterChild ? 0 : 1;
    Matrix4 jointOffset;
    // Moves vertices so that the joint lies at the origin, and Top's bind and keys move them back
    // by the same amount. At rest the two cancel, and during the bend the turn goes about the
    // joint instead of the mesh's origin.
    jointOffset.SetTranslation(-joint);
    for (u16 slot = 0; slot < 2; ++slot) {
        if (slot == base) {
            AnimTrack& track = AddTrack(animation, "Base", kNoParent);
            track.keys = {{0.0f, {}, {}}, {options.length, {}, {}}};
            track.meshRefs = AllSubMeshes(mesh);
        } else {
            AnimTrack& track = AddTrack(animation, "Top", base);
            track.bind.SetTranslation(joint);
            const Vec3 axis(0.0f, 0.0f, 1.0f);
            track.keys = {{0.0f, joint, {}},
                          {options.length * 0.5f, joint, AboutAxis(axis, bend)},
                          {options.length, joint, {}}};
            track.meshRefs = AllSubMeshes(mesh);
        }
    }
    for (i32 i = 0; i < mesh.SubMeshCount(); ++i) {
        const SubMesh& subMesh = mesh.SubMeshAt(i);
        SkinBinding& binding = animation.Bindings().emplace_back();
        CopyBounded(binding.name, subMesh.name);
        binding.skinned = 1;
        // One weight set per track, indexed by the track's position, so Base and Top must stay the
        // first two tracks.
        binding.weightSets.resize(2);
        binding.weightSets[top].offset = jointOffset;
        for (std::size_t v = 0; v < subMesh.vertices.size(); ++v) {
            // The blend covers the middle half of the height. For a mesh from y = 0 to 2 it runs
            // from 0.5 to 1.5: a vertex at 0.75 gets 0.15625 from Top and 0.84375 from Base.
            const f32 upper = SmoothStep(box.min.y + height * 0.25f, box.min.y + height * 0.75f, subMesh.vertices[v].y);
            const u16 vertex = static_cast<u16>(v);
            // Zero weights are not stored. Vertices below the blend appear only in Base's set and
            // those above it only in Top's, and a vertex's weights add up to 1.
            if (upper < 1.0f) {
                binding.weightSets[base].pairs.push_back({vertex, 1.0f - upper});
            }
            if (upper > 0.0f) {
                binding.weightSets[top].pairs.push_back({vertex, upper});
            }
        }
    }
}

// Options may come in any order, and a later one replaces an earlier one of the same kind. The
// required ones are checked only at the end.
std::optional<AnimOptions> ParseOptions(Arguments& arguments)
{
    AnimOptions options;
    while (!arguments.Empty()) {
        const std::string option = *arguments.Next();
        if (option == "--v10" || option == "--v11") {
            options.version = option == "--v10" ? 10 : 11;
        } else if (option == "--rigid" || option == "--skinned") {
            options.skinned = option == "--skinned";
            options.rigidChosen = true;
        } else if (option == "--mesh") {
            // A missing value becomes an empty path, which the final check reports.
            options.meshPath = arguments.Next().value_or("");
        } else if (option == "--length") {
            const std::optional<f32> length = arguments.NextFloat();
            // Written as a negated comparison so that NaN is refused too, since it compares false
            // with everything.
            if (!length || !(*length > 0.0f)) {
                Fail("--length needs a positive number of seconds");
                return std::nullopt;
            }
            options.length = *length;
        } else if (option == "--angle") {
            // Zero and negative angles are allowed. Only a missing or unreadable number is an
            // error.
            options.angle = arguments.NextFloat();
            if (!options.angle) {
                Fail("--angle needs a number of degrees");
                return std::nullopt;
            }
        } else if (option == "--keyless-track") {
            options.keylessTrack = true;
        } else if (option == "--parent-after-child") {
            options.parentAfterChild = true;
        } else {
            Fail("unknown option " + option + " for anim");
            return std::nullopt;
        }
    }
    if (options.version == 0 || !options.rigidChosen || options.meshPath.empty()) {
        Fail("anim needs --v10 or --v11, --rigid or --skinned, and --mesh MESH.kms");
        return std::nullopt;
    }
    return options;
}

}  // namespace

int WriteAnim(const std::string& out, Arguments& arguments)
{
    const std::optional<AnimOptions> options = ParseOptions(arguments);
    if (!options) {
        return 1;
    }
    Mesh mesh;
    if (!LoadMesh(options->meshPath, mesh)) {
        return 1;
    }
    mesh.RecomputeBounds();
    // BuildRigid gives sub-mesh 0 to Root without looking, so at least one must exist.
    if (mesh.SubMeshCount() == 0) {
        return Fail(options->meshPath + " has no sub-mesh to animate");
    }
    Animation animation;
    animation.SetLength(options->length);
    if (options->skinned) {
        BuildSkinned(*options, mesh, animation);
    } else {
        BuildRigid(*options, mesh, animation);
    }
    // Adds a track with a bind position but no keys and no sub-meshes. It comes last so that the
    // positions already used as parents and in bindings stay valid.
    if (options->keylessTrack) {
        AnimTrack& still = AddTrack(animation, "Still", kNoParent);
        still.bind.SetTranslation({0.0f, 0.5f, 0.0f});
    }
    DiskFile file;
    // The output is opened only once the animation is complete, so bad options or an unreadable
    // mesh leave an existing file unchanged.
    if (!file.Open(out.c_str(), kModeWriteCreate) || !WriteAnimation(file, animation, options->version)) {
        return Fail("cannot write " + out);
    }
    return 0;
}
