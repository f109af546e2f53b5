/*
 * Recognises a file by its first bytes and prints a summary of its contents on standard output.
 * PrintInfo reads five bytes, closes the file and passes the path on to the mesh, animation or
 * model printer, which loads the file again from the start through the engine's own reader. What
 * is printed is therefore the reader's view of the file, and a file with a known beginning can
 * still be refused. The printer's exit status becomes that of the command.
 */
#include "graphics/Animation.h"
#include "graphics/Mesh.h"
#include "platform/DiskFile.h"
#include "tools/mesh/Commands.h"

#include <cstdio>
#include <cstring>

namespace {

void PrintBox(const char* const label, const BoundingBox& box)
{
    std::printf("%s (%g, %g, %g) - (%g, %g, %g)\n", label, box.min.x, box.min.y, box.min.z, box.max.x, box.max.y,
                box.max.z);
}

int PrintMesh(const std::string& path)
{
    Mesh mesh;
    if (!LoadMesh(path, mesh)) {
        return 1;
    }
    std::printf("mesh %s\n", path.c_str());
    std::printf("submeshes %d materials %d\n", mesh.SubMeshCount(), mesh.MaterialNameCount());
    for (i32 i = 0; i < mesh.MaterialNameCount(); ++i) {
        std::printf("material %d \"%s\"\n", i, mesh.MaterialRefAt(i).name);
    }
    for (i32 i = 0; i < mesh.SubMeshCount(); ++i) {
        const SubMesh& subMesh = mesh.SubMeshAt(i);
        std::printf("submesh %d \"%s\" vertices %zu indices %zu ranges %zu\n", i, subMesh.name,
                    subMesh.vertices.size(), subMesh.indices.size(), subMesh.ranges.size());
        PrintBox("  box", subMesh.box);
        for (std::size_t r = 0; r < subMesh.ranges.size(); ++r) {
            std::printf("  range %zu material %u indices %u\n", r, subMesh.ranges[r].materialIndex,
                        subMesh.ranges[r].indexCount);
        }
    }
    // The box must be printed before RecomputeBounds replaces it; two differing lines show that
    // the box after loading is not the one the vertices give.
    PrintBox("read box", mesh.Box());
    mesh.RecomputeBounds();
    PrintBox("vertex box", mesh.Box());
    return 0;
}

int PrintAnimation(const std::string& path, const char version)
{
    Animation animation;
    if (!animation.LoadFile(path.c_str())) {
        return Fail(path + " is not an animation the engine reads (\"KSA10\"/\"KSA11\", counts and indices that fit)");
    }
    // The version is the fifth character of the file's magic, so "KSA11" passes '1' and prints as
    // 11.
    std::printf("animation %s version 1%c length %g\n", path.c_str(), version, animation.Length());
    std::printf("bindings %d tracks %d\n", animation.BindingCount(), animation.TrackCount());
    for (i32 i = 0; i < animation.BindingCount(); ++i) {
        const SkinBinding& binding = animation.BindingAt(i);
        if (binding.skinned == 0) {
            std::printf("binding %d \"%s\" rigid track %u\n", i, binding.name, binding.trackIndex);
            continue;
        }
        // Pairs are summed over all weight sets: sets with 1, 2 and 2 pairs print as "sets 3 pairs
        // 5".
        std::size_t pairs = 0;
        for (const SkinWeights& set : binding.weightSets) {
            pairs += set.pairs.size();
        }
        std::printf("binding %d \"%s\" skinned sets %zu pairs %zu\n", i, binding.name, binding.weightSets.size(),
                    pairs);
    }
    for (i32 i = 0; i < animation.TrackCount(); ++i) {
        const AnimTrack& track = animation.TrackAt(i);
        std::printf("track %d \"%s\" parent %d refs", i, track.name, track.parent == kNoParent ? -1 : track.parent);
        for (const u16 ref : track.meshRefs) {
            std::printf(" %u", ref);
        }
        std::printf(" keys %zu", track.keys.size());
        // front() and back() need at least one key, so a track without keys prints just its count.
        if (!track.keys.empty()) {
            std::printf(" from %g to %g", track.keys.front().time, track.keys.back().time);
        }
        std::printf("\n");
    }
    return 0;
}

}  // namespace

int PrintInfo(const std::string& path)
{
    DiskFile file;
    char magic[5] = {};
    if (!file.Open(path.c_str(), kModeRead)) {
        return Fail("cannot open " + path);
    }
    const u32 got = file.Read(magic, sizeof magic);
    file.Close();
    // The magic fills all five bytes and leaves no terminator, hence memcmp with a length and the
    // check that five bytes were read.
    if (got == sizeof magic && std::memcmp(magic, "KMS10", sizeof magic) == 0) {
        return PrintMesh(path);
    }
    if (got == sizeof magic && std::memcmp(magic, "KSA1", 4) == 0 && (magic[4] == '0' || magic[4] == '1')) {
        return PrintAnimation(path, magic[4]);
    }
    // XML starts with '<' or with the three-byte UTF-8 mark, whose first byte is 0xEF. The cast
    // matters where char is signed, as that byte would otherwise compare as -17.
    if (got > 0 && (magic[0] == '<' || (static_cast<u8>(magic[0]) == 0xEF && got >= 3))) {
        return PrintModel(path);
    }
    return Fail(path + " is neither a \"KMS10\" mesh, a \"KSA10\"/\"KSA11\" animation nor a model description");
}
