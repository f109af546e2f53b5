/*
 * Builds the vertices, 16-bit indices, material ranges and boxes of the box, grid and tube meshes.
 * Each builder sets the material names, adds a sub-mesh, appends vertices and then triangles, and
 * divides the indices into ranges whose counts add up to the whole list. The order in which faces
 * or rows are appended therefore decides which material they get. Boxes are computed last, since
 * they depend on the finished vertices. With a single material name, every range uses index 0.
 */
#include "tools/mesh/Shapes.h"

#include "platform/Text.h"

#include <cmath>
#include <numbers>
#include <utility>

namespace {

// A 16-bit index reaches 0 to 65535, which makes 65536 vertices the most one sub-mesh can address.
constexpr u32 kMaxVertices = 65536;

void SetMaterials(const std::vector<std::string>& materials, Mesh& mesh)
{
    std::vector<MaterialRef>& refs = mesh.MaterialRefs();
    refs.assign(materials.size(), MaterialRef{});
    for (std::size_t i = 0; i < materials.size(); ++i) {
        CopyBounded(refs[i].name, materials[i]);
    }
}

// The reference points into the mesh's own list. BuildBox finishes with one sub-mesh before adding
// the next, so it does not rely on elements staying in place while the list grows.
SubMesh& AddSubMesh(Mesh& mesh, const char* const name)
{
    SubMesh& subMesh = mesh.SubMeshes().emplace_back();
    CopyBounded(subMesh.name, name);
    return subMesh;
}

MeshVertex Vertex(const Vec3& position, const Vec3& normal, const f32 u, const f32 v)
{
    MeshVertex vertex;
    vertex.SetPosition(position);
    vertex.SetNormal(normal);
    vertex.u = u;
    vertex.v = v;
    return vertex;
}

// One face of the box: outward normal n, half extents along u and v; front faces wind so that
// (p1 - p0) x (p2 - p0) points outward.
void AddQuad(SubMesh& subMesh, const Vec3& centre, const Vec3& normal, const Vec3& u, const Vec3& v)
{
    // Indices count from the start of the sub-mesh, so a second face starts at 4 and gets 4, 5, 6,
    // 4, 6, 7. With these corners p1 - p0 is 2v and p2 - p0 is 2u + 2v, so their cross product
    // follows v x u, which has to point along the normal.
    const u16 first = static_cast<u16>(subMesh.vertices.size());
    subMesh.vertices.push_back(Vertex(centre - u - v, normal, 0.0f, 1.0f));
    subMesh.vertices.push_back(Vertex(centre - u + v, normal, 0.0f, 0.0f));
    subMesh.vertices.push_back(Vertex(centre + u + v, normal, 1.0f, 0.0f));
    subMesh.vertices.push_back(Vertex(centre + u - v, normal, 1.0f, 1.0f));
    const u16 corners[6] = {0, 1, 2, 0, 2, 3};
    for (const u16 corner : corners) {
        subMesh.indices.push_back(static_cast<u16>(first + corner));
    }
}

// A face of the box with outward axis `axis` (0 x, 1 y, 2 z) and sign.
void AddBoxFace(SubMesh& subMesh, const BoxShape& shape, const i32 axis, const f32 sign)
{
    const f32 half[3] = {shape.size.x * 0.5f, shape.size.y * 0.5f, shape.size.z * 0.5f};
    Vec3 normal;
    Vec3 u;
    // u lies in the face and already has its half length. For the +z face of a unit box the normal
    // is (0, 0, 1) and u is (-0.5, 0, 0), which makes v (0, 0.5, 0).
    if (axis == 0) {
        normal = {sign, 0.0f, 0.0f};
        u = {0.0f, 0.0f, -sign * half[2]};
    } else if (axis == 1) {
        normal = {0.0f, sign, 0.0f};
        u = {half[0], 0.0f, 0.0f};
    } else {
        normal = {0.0f, 0.0f, sign};
        u = {-sign * half[0], 0.0f, 0.0f};
    }
    // v = u x n keeps (p1 - p0) x (p2 - p0) along the normal.
    const Vec3 unitU = u.Normalized();
    const Vec3 vAxis = unitU.Cross(normal);
    const f32 vHalf = axis == 1 ? half[2] : half[1];
    const Vec3 centre = shape.centre + normal * half[axis];
    AddQuad(subMesh, centre, normal, u, vAxis * vHalf);
}

void FinishSubMesh(SubMesh& subMesh, const bool swapCorners)
{
    subMesh.RecomputeBox();
    // The swap has to follow RecomputeBox, which would otherwise put the corners back in order.
    if (swapCorners) {
        std::swap(subMesh.box.min, subMesh.box.max);
    }
}

}  // namespace

void BuildBox(const BoxShape& shape, const std::vector<std::string>& materials, Mesh& mesh)
{
    SetMaterials(materials, mesh);
    const u16 second = materials.size() > 1 ? 1 : 0;
    SubMesh& sides = AddSubMesh(mesh, "Sides");
    // Each face adds 6 indices. The two z faces come first and fill the first range of 12, the two
    // x faces the second, so changing the order of these calls changes the materials.
    AddBoxFace(sides, shape, 2, -1.0f);
    AddBoxFace(sides, shape, 2, 1.0f);
    AddBoxFace(sides, shape, 0, -1.0f);
    AddBoxFace(sides, shape, 0, 1.0f);
    sides.ranges = {{0, 0, 12}, {second, 0, 12}};
    FinishSubMesh(sides, shape.swapCorners);
    SubMesh& caps = AddSubMesh(mesh, "Caps");
    AddBoxFace(caps, shape, 1, 1.0f);
    AddBoxFace(caps, shape, 1, -1.0f);
    caps.ranges = {{second, 0, 12}};
    FinishSubMesh(caps, shape.swapCorners);
    mesh.RecomputeBounds();
}

void BuildGrid(const GridShape& shape, const std::vector<std::string>& materials, Mesh& mesh)
{
    SetMaterials(materials, mesh);
    SubMesh& grid = AddSubMesh(mesh, "Grid");
    // A row of N cells has N + 1 vertices. With the default 4 cells and size 2, side is 5, step
    // 0.5 and start -1, so positions run from -1 to 1 around the centre.
    const i32 side = shape.cells + 1;
    const f32 step = shape.size / static_cast<f32>(shape.cells);
    const f32 start = -shape.size * 0.5f;
    for (i32 row = 0; row < side; ++row) {
        for (i32 column = 0; column < side; ++column) {
            const Vec3 position =
                shape.centre + Vec3(start + step * static_cast<f32>(column), 0.0f, start + step * static_cast<f32>(row));
            grid.vertices.push_back(Vertex(position, {0.0f, 1.0f, 0.0f}, static_cast<f32>(column) / shape.cells,
                                           static_cast<f32>(row) / shape.cells));
        }
    }
    for (i32 row = 0; row < shape.cells; ++row) {
        for (i32 column = 0; column < shape.cells; ++column) {
            // a is a cell's corner with the lowest x and z, and b the one a row further along z.
            // The order a, b, b + 1 turns the triangle's normal to +y, matching the vertex
            // normals.
            const u16 a = static_cast<u16>(row * side + column);
            const u16 b = static_cast<u16>(a + side);
            const u16 quad[6] = {a, b, static_cast<u16>(b + 1), a, static_cast<u16>(b + 1), static_cast<u16>(a + 1)};
            grid.indices.insert(grid.indices.end(), quad, quad + 6);
        }
    }
    // Halving the row count before multiplying keeps the split between whole rows: 5 cells give 2
    // * 5 * 6 = 60 indices, then 90 for the other three rows.
    const u32 firstHalf = static_cast<u32>(shape.cells / 2 * shape.cells * 6);
    const u16 second = materials.size() > 1 ? 1 : 0;
    grid.ranges = {{0, 0, firstHalf}, {second, 0, static_cast<u32>(grid.indices.size()) - firstHalf}};
    FinishSubMesh(grid, false);
    mesh.RecomputeBounds();
}

bool BuildTube(const TubeShape& shape, const std::vector<std::string>& materials, Mesh& mesh)
{
    // The first and last vertex of a ring share a position but have texture u 0 and 1, so the
    // texture can close around the seam.
    const u32 around = static_cast<u32>(shape.segments) + 1;
    const u32 up = static_cast<u32>(shape.rings) + 1;
    // The test comes before the mesh is touched, so a refused shape leaves it unchanged. The
    // default 12 segments and 8 rings need 13 * 9 = 117 vertices.
    if (static_cast<u64>(around) * up > kMaxVertices) {
        return false;
    }
    SetMaterials(materials, mesh);
    SubMesh& tube = AddSubMesh(mesh, "Tube");
    for (u32 ring = 0; ring < up; ++ring) {
        const f32 y = shape.height * static_cast<f32>(ring) / static_cast<f32>(shape.rings);
        for (u32 step = 0; step < around; ++step) {
            const f32 angle = 2.0f * std::numbers::pi_v<f32> * static_cast<f32>(step) / static_cast<f32>(shape.segments);
            // The cosine and sine give a unit vector, so it serves as the normal and, times the
            // radius, as the position.
            const Vec3 normal(std::cos(angle), 0.0f, std::sin(angle));
            tube.vertices.push_back(Vertex(Vec3(normal.x * shape.radius, y, normal.z * shape.radius), normal,
                                           static_cast<f32>(step) / shape.segments,
                                           1.0f - static_cast<f32>(ring) / shape.rings));
        }
    }
    for (u32 ring = 0; ring < static_cast<u32>(shape.rings); ++ring) {
        for (u32 step = 0; step < static_cast<u32>(shape.segments); ++step) {
            // b lies one ring above a. Going up first and then around makes the triangles face
            // outward.
            const u16 a = static_cast<u16>(ring * around + step);
            const u16 b = static_cast<u16>(a + around);
            const u16 quad[6] = {a, b, static_cast<u16>(b + 1), a, static_cast<u16>(b + 1), static_cast<u16>(a + 1)};
            tube.indices.insert(tube.indices.end(), quad, quad + 6);
        }
    }
    // As in the grid, the split falls between whole rings: 8 rings of 12 segments give 288 indices
    // to each range, and an odd ring goes to the upper one.
    const u32 lower = static_cast<u32>(shape.rings / 2 * shape.segments * 6);
    const u16 second = materials.size() > 1 ? 1 : 0;
    tube.ranges = {{0, 0, lower}, {second, 0, static_cast<u32>(tube.indices.size()) - lower}};
    FinishSubMesh(tube, false);
    mesh.RecomputeBounds();
    return true;
}
