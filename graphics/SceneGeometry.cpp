/*
 * Turns a mesh into triangles that each carry a plane and a box, then uses them for depth drawing
 * and ray picks. Both loads end in Convert, which fills the parts and sizes the shared scratch
 * buffer that DrawGathered writes its indices into. DrawInBox chooses triangles in one of two
 * ways, depending on whether the eye stands within the box in x and z, and hands the test to
 * DrawGathered, which skips triangles already marked. For an eye outside, BoxFrustum builds the
 * volume around the box from the outline that ConvexOutline finds.
 */
#include "graphics/SceneGeometry.h"

#include "graphics/Camera.h"
#include "graphics/Frustum.h"
#include "graphics/Mesh.h"
#include "graphics/RenderDevice.h"

#include <algorithm>
#include <numbers>

namespace {

// Slightly below zero, so that a triangle seen edge-on still counts as facing the eye when
// rounding pushes its plane value just under zero.
constexpr f32 kFacingTolerance = -0.001f;
constexpr f32 kClipModeReach = 1000.0f;
constexpr i32 kBoxCorners = 8;

// Positive on the side the plane's normal points to, zero on the plane, negative behind it.
f32 PlaneValue(const Plane3D& plane, const Vec3& point)
{
    return plane.a * point.x + plane.b * point.y + plane.c * point.z + plane.d;
}

// The comparisons are inclusive, so boxes that only touch overlap, and a box that is flat along an
// axis can still match.
bool Overlaps(const BoundingBox& a, const BoundingBox& b)
{
    return a.min.x <= b.max.x && a.max.x >= b.min.x && a.min.y <= b.max.y && a.max.y >= b.min.y
        && a.min.z <= b.max.z && a.max.z >= b.min.z;
}

// The order of a, b and c decides which way the plane's normal points, and with it which side
// passes the facing test.
GeometryPolygon Triangle(const Vec3& a, const Vec3& b, const Vec3& c)
{
    GeometryPolygon polygon;
    polygon.vertices[0] = a;
    polygon.vertices[1] = b;
    polygon.vertices[2] = c;
    polygon.vertexCount = 3;
    polygon.plane = PlaneFromPoints(a, b, c);
    polygon.box.Extend(a);
    polygon.box.Extend(b);
    polygon.box.Extend(c);
    return polygon;
}

// The edge (i, j) is on the outline when no point lies below the plane through both along the
// normal and at least one lies above.
bool IsOutlineEdge(const Vec3* const points, const i32 count, const i32 i, const i32 j, const Vec3& normal)
{
    // The third point is points[j] shifted along the normal, so this plane holds the edge and
    // stands upright on the plane of the outline.
    const Plane3D side = PlaneFromPoints(points[i], points[j], points[j] + normal);
    bool above = false;
    for (i32 k = 0; k < count; ++k) {
        const i32 where = ClassifyPoint(points[k], side);
        if (where < 0) {
            return false;
        }
        above = above || where > 0;
    }
    // Stays false when every point lies on the side plane, as such a set has no inside for the
    // edge to border.
    return above;
}

}  // namespace

// Links each point to the other end of an outline edge, then follows the links from the first
// linked point until they return to it. The input is overwritten only once the loop has closed, so
// every early return leaves the points untouched.
i32 ConvexOutline(Vec3* const points, const i32 count, const Plane3D& plane)
{
    if (count < 4 || count > GeometryPolygon::kMaxVertices) {
        return count;
    }
    const Vec3 normal = plane.Normal();
    i32 next[GeometryPolygon::kMaxVertices];
    std::fill(next, next + count, -1);
    i32 first = -1;
    for (i32 i = 0; i < count; ++i) {
        // The first match in index order wins. A point inside the outline finds no partner and
        // keeps -1.
        for (i32 j = 0; j < count && next[i] < 0; ++j) {
            if (i != j && IsOutlineEdge(points, count, i, j, normal)) {
                next[i] = j;
            }
        }
        if (first < 0 && next[i] >= 0) {
            first = i;
        }
    }
    if (first < 0) {
        return count;
    }
    Vec3 chain[GeometryPolygon::kMaxVertices];
    i32 length = 0;
    i32 at = first;
    do {
        // Stops a walk that meets an unlinked point or has taken all points without coming back to
        // the first; it also keeps chain from being written past its end.
        if (length == count || next[at] < 0) {
            return count;
        }
        chain[length++] = points[at];
        at = next[at];
    } while (at != first);
    // Two points linked to each other close a loop but enclose no area.
    if (length < 3) {
        return count;
    }
    std::copy(chain, chain + length, points);
    return length;
}

void BoxFrustum(const Vec3& eye, const BoundingBox& box, Frustum& frustum)
{
    Vec3 points[kBoxCorners];
    i32 count = 0;
    // A box without height is a rectangle: its corners are listed in order around the edge and
    // need no outline search.
    if (box.min.y == box.max.y) {
        const f32 y = box.min.y;
        points[0] = {box.min.x, y, box.min.z};
        points[1] = {box.min.x, y, box.max.z};
        points[2] = {box.max.x, y, box.max.z};
        points[3] = {box.max.x, y, box.min.z};
        count = 4;
    } else {
        for (i32 corner = 0; corner < kBoxCorners; ++corner) {
            // The bits of the corner number pick the maximum: 1 for x, 2 for y, 4 for z. Corner 5
            // (4 + 1) is max x, min y, max z.
            points[corner] = {(corner & 1) != 0 ? box.max.x : box.min.x, (corner & 2) != 0 ? box.max.y : box.min.y,
                              (corner & 4) != 0 ? box.max.z : box.min.z};
        }
        f32 reach = 0.0f;
        for (const Vec3& corner : points) {
            reach = std::max(reach, FastSqrt((corner - eye).Dot(corner - eye)));
        }
        // Pushes each corner out along its line from the eye to the distance of the farthest one,
        // which keeps its direction: with a reach of 10, a corner 5 away moves by a factor of 2. A
        // corner at the eye itself has no direction and stays.
        for (Vec3& corner : points) {
            const f32 distance = FastSqrt((corner - eye).Dot(corner - eye));
            if (distance > 0.0f) {
                corner = eye + (corner - eye) * (reach / distance);
            }
        }
        count = ConvexOutline(points, kBoxCorners, PlaneFromPoints(points[0], points[1], points[2]));
    }
    // The count is at least 3 here: 4 for a flat box, otherwise 3 to 8. The side of this plane the
    // eye lies on tells the winding of the points and so which builder fits.
    const Plane3D last = PlaneFromPoints(points[count - 3], points[count - 2], points[count - 1]);
    if (ClassifyPoint(eye, last) == -1) {
        frustum.FromPolygonReversed(eye, points, count);
    } else {
        frustum.FromPolygon(eye, points, count);
    }
}

void SceneGeometry::Clear()
{
    parts.clear();
    scratch.clear();
}

// A null path or a failed load returns before Convert, so geometry already held is kept.
bool SceneGeometry::LoadFromMesh(const char* const path)
{
    Mesh mesh;
    if (path == nullptr || !mesh.Load(path)) {
        return false;
    }
    Matrix4 halfTurn;
    halfTurn.SetRotationXYZ({0.0f, -std::numbers::pi_v<f32>, 0.0f});
    halfTurn.SetTranslation(mesh.Position());
    mesh.SetWorld(halfTurn);
    for (i32 i = 0; i < mesh.SubMeshCount(); ++i) {
        SubMesh& subMesh = mesh.SubMeshAt(i);
        // The turn is written into the vertices because Convert reads vertex positions alone and
        // takes no account of the mesh's world matrix.
        for (MeshVertex& vertex : subMesh.vertices) {
            const Vec4 turned = halfTurn.Transform(vertex.Position());
            vertex.SetPosition({turned.x, turned.y, turned.z});
            vertex.SetNormal(halfTurn.TransformNormal(vertex.Normal()));
        }
        subMesh.RecomputeBox();
    }
    mesh.RecomputeBounds();
    Convert(mesh);
    return true;
}

void SceneGeometry::LoadFromMesh(const Mesh& mesh)
{
    Convert(mesh);
}

void SceneGeometry::Convert(const Mesh& mesh)
{
    // Without this, resize would keep existing parts, and their boxes and lists would grow by the
    // new mesh.
    Clear();
    parts.resize(static_cast<std::size_t>(mesh.SubMeshCount()));
    std::size_t largest = 0;
    for (i32 i = 0; i < mesh.SubMeshCount(); ++i) {
        const SubMesh& subMesh = mesh.SubMeshAt(i);
        GeometryPart& part = parts[static_cast<std::size_t>(i)];
        part.positions.reserve(subMesh.vertices.size());
        for (const MeshVertex& vertex : subMesh.vertices) {
            part.positions.push_back(vertex.Position());
            part.box.Extend(vertex.Position());
        }
        const std::size_t vertexCount = part.positions.size();
        // One or two leftover indices are dropped: with 7 indices, triangles start at 0 and 3.
        // Adding to t, not subtracting from the size, keeps an empty list from wrapping around.
        for (std::size_t t = 0; t + 2 < subMesh.indices.size(); t += 3) {
            const u16* const corner = &subMesh.indices[t];
            // Meshes made in code are not checked as files are.
            if (corner[0] >= vertexCount || corner[1] >= vertexCount || corner[2] >= vertexCount) {
                // Skips the indices and the polygon together, so polygon p still owns indices p *
                // 3 to p * 3 + 2, as DrawGathered expects.
                continue;
            }
            part.indices.insert(part.indices.end(), corner, corner + 3);
            part.polygons.push_back(
                Triangle(part.positions[corner[0]], part.positions[corner[1]], part.positions[corner[2]]));
        }
        part.marks.assign(part.polygons.size(), 0);
        largest = std::max(largest, part.indices.size());
    }
    // Room for the largest part is enough, since DrawGathered fills and draws one part at a time
    // and does not check the size.
    scratch.resize(largest);
}

void SceneGeometry::ClearMarks()
{
    for (GeometryPart& part : parts) {
        std::fill(part.marks.begin(), part.marks.end(), u8{0});
    }
}

// Tests the mark and the facing before the costlier accept. The positions are passed whole and
// only the index list is gathered, so a part takes at most one draw call.
template <typename Accept>
void SceneGeometry::DrawGathered(GeometryPart& part, const Vec3& eye, Accept accept)
{
    u32 gathered = 0;
    for (std::size_t p = 0; p < part.polygons.size(); ++p) {
        const GeometryPolygon& polygon = part.polygons[p];
        if (part.marks[p] != 0 || PlaneValue(polygon.plane, eye) < kFacingTolerance || !accept(polygon)) {
            continue;
        }
        part.marks[p] = 1;
        std::copy_n(&part.indices[p * 3], 3, &scratch[gathered]);
        gathered += 3;
    }
    if (gathered > 0 && g_renderDevice != nullptr) {
        g_renderDevice->DrawIndexedUP(static_cast<u32>(PrimitiveType::TriangleList), part.positions.data(),
                                      static_cast<u32>(part.positions.size()), scratch.data(), gathered);
    }
}

void SceneGeometry::DrawInBox(const Camera& camera, BoundingBox box)
{
    RenderDevice* const device = g_renderDevice;
    if (device == nullptr) {
        return;
    }
    device->SetState(RenderState::CullMode, static_cast<u32>(CullMode::None));
    device->SetState(RenderState::ZWriteEnable, 1);
    device->SetState(RenderState::ZEnable, 1);
    device->SetState(RenderState::Lighting, 0);
    device->SetTexture(nullptr);
    const Matrix4 identity;
    device->SetTransform(TransformKind::World, &identity);
    device->SetVertexFormat(VertexFormat::Position);
    const Vec3 eye = camera.Position();
    // Height is left out, so an eye above or below the box counts as within. No volume can be
    // spanned around the box from there; it is grown by 1000 in y and the triangles are chosen by
    // box overlap alone.
    if (eye.x >= box.min.x && eye.x <= box.max.x && eye.z >= box.min.z && eye.z <= box.max.z) {
        box.Grow(0.0f, kClipModeReach, 0.0f);
        for (GeometryPart& part : parts) {
            if (Overlaps(part.box, box)) {
                DrawGathered(part, eye, [&box](const GeometryPolygon& polygon) { return Overlaps(polygon.box, box); });
            }
        }
    } else {
        Frustum around;
        BoxFrustum(eye, box, around);
        const Frustum& view = camera.GetFrustum();
        for (GeometryPart& part : parts) {
            // Rejects whole parts by the volume first; their triangles must then also touch the
            // camera's own frustum.
            if (around.ContainsBox(part.box)) {
                DrawGathered(part, eye, [&around, &view](const GeometryPolygon& polygon) {
                    return around.ContainsBox(polygon.box) && view.ContainsBox(polygon.box);
                });
            }
        }
    }
    device->SetBlend(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
}

// The part's box rules out most work before the plane and inside tests. It stops at the first hit
// in storage order, which need not be the nearest; hit may be null when a yes or no is enough, and
// is not written on a miss.
bool SceneGeometry::RayPick(const Vec3& origin, const Vec3& dir, Vec3* const hit) const
{
    for (const GeometryPart& part : parts) {
        if (!part.box.IntersectsRay(origin, dir)) {
            continue;
        }
        for (const GeometryPolygon& polygon : part.polygons) {
            Vec3 point;
            if (polygon.plane.IntersectRay(origin, dir, point) && PointInPolygon(polygon, point)) {
                if (hit != nullptr) {
                    *hit = point;
                }
                return true;
            }
        }
    }
    return false;
}
