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
    PrintBox("read box", mesh.Box());
    mesh.RecomputeBounds();
    PrintBox("vertex box", mesh.Box());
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
    if (got == sizeof magic && std::memcmp(magic, "KMS10", sizeof magic) == 0) {
        return PrintMesh(path);
    }
    return Fail(path + " is neither a \"KMS10\" mesh, a \"KSA10\"/\"KSA11\" animation nor a model description");
}
