/*
 * Builds the small meshes and XML points that the scene effect tests load, as file contents in
 * strings. Each mesh builder fills one submesh with vertices, then indices, then a single range
 * over all the indices and the box, and turns the mesh into bytes through MeshBytes. Vectors makes
 * the point elements for shores, windows, mirrors and cloths.
 */
#pragma once

#include "graphics/Mesh.h"
#include "platform/Text.h"
#include "tests/graphics/model/ModelFixtures.h"
#include "tests/scene/WalkFixture.h"

#include <string>

namespace scene_fx_test {

// A square of (side + 1) x (side + 1) vertices `spacing` apart in the ground plane from `origin`,
// as one triangle list: inner vertices are used six times, edge vertices three times or fewer.
inline std::string WaterGridBytes(const int side, const f32 spacing = 1.0f, const Vec3& origin = {})
{
    Mesh mesh;
    model_test::SetMaterialNames(mesh, {"Water"});
    SubMesh water;
    CopyBounded(water.name, "Water");
    const int row = side + 1;
    for (int z = 0; z <= side; ++z) {
        for (int x = 0; x <= side; ++x) {
            MeshVertex vertex;
            vertex.SetPosition(origin + Vec3(static_cast<f32>(x), 0.0f, static_cast<f32>(z)) * spacing);
            vertex.SetNormal({0.0f, 1.0f, 0.0f});
            water.vertices.push_back(vertex);
        }
    }
    for (int z = 0; z < side; ++z) {
        for (int x = 0; x < side; ++x) {
            // Vertices run row by row: with side 4 a row holds 5, so the corner at x 2, z 1 is 1 *
            // 5 + 2 = 7.
            const auto corner = static_cast<u16>(z * row + x);
            const u16 quad[6] = {corner, static_cast<u16>(corner + 1), static_cast<u16>(corner + row),
                                 static_cast<u16>(corner + 1), static_cast<u16>(corner + row + 1),
                                 static_cast<u16>(corner + row)};
            water.indices.insert(water.indices.end(), quad, quad + 6);
        }
    }
    // The range length is a u16, so side can be at most 104: 104 * 104 * 6 is 64896, while 105
    // gives 66150 and would wrap.
    water.ranges = {{0, 0, static_cast<u16>(water.indices.size())}};
    water.RecomputeBox();
    mesh.SubMeshes().push_back(std::move(water));
    return model_test::MeshBytes(mesh);
}

// A cube of side 2 x half about its origin.
inline std::string CubeBytes(const f32 half = 1.0f)
{
    Mesh mesh;
    model_test::SetMaterialNames(mesh, {"Paint"});
    SubMesh body;
    CopyBounded(body.name, "Body");
    for (int corner = 0; corner < 8; ++corner) {
        MeshVertex vertex;
        // Bits 1, 2 and 4 of the corner number pick the positive side of x, y and z: corner 5 is
        // (1, -1, 1) * half.
        vertex.SetPosition(Vec3(corner & 1 ? 1.0f : -1.0f, corner & 2 ? 1.0f : -1.0f, corner & 4 ? 1.0f : -1.0f) * half);
        vertex.SetNormal(vertex.Position().Normalized());
        body.vertices.push_back(vertex);
    }
    body.indices = {0, 1, 2, 1, 3, 2, 4, 6, 5, 5, 6, 7, 0, 4, 1, 1, 4, 5, 2, 3, 6, 3, 7, 6, 0, 2, 4, 2, 6, 4, 1, 5, 3, 3, 5, 7};
    body.ranges = {{0, 0, static_cast<u16>(body.indices.size())}};
    body.RecomputeBox();
    mesh.SubMeshes().push_back(std::move(body));
    return model_test::MeshBytes(mesh);
}

// "<vector xyz='...'/>" for each point.
inline std::string Vectors(std::initializer_list<const char*> points)
{
    std::string text;
    for (const char* point : points) {
        text += std::string("<vector xyz='") + point + "'/>";
    }
    return text;
}

}  // namespace scene_fx_test
