/*
 * Builds small meshes for the model tests and moves them through an in-memory stream, so that
 * writing and reading need no files.
 */
#pragma once

#include "graphics/Mesh.h"
#include "platform/Text.h"
#include "tests/platform/files/StringStream.h"

#include <string>
#include <vector>

namespace model_test {

// A sub-mesh of `count` vertices along x (vertex i at (i, 0, 0), normal up) with the indices and
// runs given.
inline SubMesh MakeSubMesh(const char* const name, const u32 count, std::vector<u16> indices,
                           std::vector<MaterialRange> ranges)
{
    // Indices and runs are stored without being checked against the vertices, which lets a test
    // build a mesh that does not fit together.
    SubMesh subMesh;
    CopyBounded(subMesh.name, name);
    for (u32 i = 0; i < count; ++i) {
        MeshVertex vertex;
        vertex.SetPosition({static_cast<f32>(i), 0.0f, 0.0f});
        vertex.SetNormal({0.0f, 1.0f, 0.0f});
        subMesh.vertices.push_back(vertex);
    }
    subMesh.indices = std::move(indices);
    subMesh.ranges = std::move(ranges);
    // Has to follow the vertices, from which the box is taken.
    subMesh.RecomputeBox();
    return subMesh;
}

inline void SetMaterialNames(Mesh& mesh, const std::vector<std::string>& names)
{
    // Drops the old entries together with their bindings, so call this before BindMaterials.
    mesh.MaterialRefs().assign(names.size(), MaterialRef{});
    for (std::size_t i = 0; i < names.size(); ++i) {
        CopyBounded(mesh.MaterialRefs()[i].name, names[i]);
    }
}

inline std::string MeshBytes(const Mesh& mesh)
{
    StringStream stream;
    WriteMesh(stream, mesh);
    return stream.Text();
}

inline bool ReadMeshBytes(Mesh& mesh, const std::string& bytes)
{
    // A new stream starts at the first byte. The result is Mesh::Read's own, false for refused
    // bytes.
    StringStream stream(bytes);
    return mesh.Read(stream);
}

}  // namespace model_test
