#pragma once

#include "graphics/Mesh.h"

namespace model_test {

// Two triangles of the square centre +- u +- v; the normal points along u x v (the winding that
// faces it, as meshtool's boxes do).
inline void AddSquare(SubMesh& subMesh, const Vec3& centre, const Vec3& u, const Vec3& v)
{
    const Vec3 corners[4] = {centre - u - v, centre + u - v, centre + u + v, centre - u + v};
    for (const i32 corner : {0, 1, 2, 0, 2, 3}) {
        MeshVertex vertex;
        vertex.SetPosition(corners[corner]);
        vertex.SetNormal(u.Cross(v).Normalized());
        subMesh.indices.push_back(static_cast<u16>(subMesh.vertices.size()));
        subMesh.vertices.push_back(vertex);
    }
}

// The six outward faces of a cube of side 2 about the origin.
inline void AddCube(SubMesh& subMesh)
{
    const Vec3 x(1.0f, 0.0f, 0.0f);
    const Vec3 y(0.0f, 1.0f, 0.0f);
    const Vec3 z(0.0f, 0.0f, 1.0f);
    AddSquare(subMesh, y, z, x);
    AddSquare(subMesh, y * -1.0f, x, z);
    AddSquare(subMesh, x, y, z);
    AddSquare(subMesh, x * -1.0f, z, y);
    AddSquare(subMesh, z, x, y);
    AddSquare(subMesh, z * -1.0f, y, x);
}

// The sub-mesh with one material run over all its indices and its box.
inline void FinishSubMesh(SubMesh& subMesh)
{
    subMesh.ranges = {{0, 0, static_cast<u32>(subMesh.indices.size())}};
    subMesh.RecomputeBox();
}

}  // namespace model_test
