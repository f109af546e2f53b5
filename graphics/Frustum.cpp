/*
 * Builds a convex volume as a list of inward-facing planes, either from the camera matrices or
 * from an eye looking through a polygon, then culls boxes and clips polygons against it. The
 * builders store planes through SetPlane, which also records the box corner that ContainsBox tests
 * for that plane. They restart the list at zero, so SetFifthPlane has to come after them.
 */
#include "graphics/Frustum.h"

#include "graphics/BoundingBox.h"
#include "graphics/Geometry.h"
#include "graphics/Matrix4.h"

#include <algorithm>

namespace {

constexpr float kClassifyTolerance = 0.001f;
constexpr float kShortestEdge = 0.1f;

// With points as row vectors, a column of the combined matrix read as a plane gives that clip
// coordinate of a point as its Value.
Plane3D Column(const Matrix4& matrix, const i32 column)
{
    return {matrix.m[column], matrix.m[4 + column], matrix.m[8 + column], matrix.m[12 + column]};
}

Plane3D Sum(const Plane3D& p, const Plane3D& q)
{
    return {p.a + q.a, p.b + q.b, p.c + q.c, p.d + q.d};
}

Plane3D Difference(const Plane3D& p, const Plane3D& q)
{
    return {p.a - q.a, p.b - q.b, p.c - q.c, p.d - q.d};
}

float Value(const Plane3D& plane, const Vec3& point)
{
    return plane.a * point.x + plane.b * point.y + plane.c * point.z + plane.d;
}

}  // namespace

void Frustum::FromMatrices(const Matrix4& view, const Matrix4& projection)
{
    const Matrix4 combined = view * projection;
    const Plane3D x = Column(combined, 0);
    const Plane3D y = Column(combined, 1);
    const Plane3D z = Column(combined, 2);
    const Plane3D w = Column(combined, 3);
    // Each plane is a clip inequality moved to one side: -w <= x becomes x + w >= 0. Near goes
    // last, into index 4, the one SetFifthPlane replaces.
    const Plane3D sides[] = {Sum(x, w), Difference(w, x), Difference(w, y), Sum(y, w), z};
    planeCount = 0;
    for (Plane3D plane : sides) {
        plane.Normalize();
        SetPlane(planeCount, plane);
        ++planeCount;
    }
}

void Frustum::AddEdgePlane(const Vec3& eye, const Vec3& from, const Vec3& to)
{
    const Vec3 edge = to - from;
    if (MathAbs(edge.x) <= kShortestEdge && MathAbs(edge.y) <= kShortestEdge && MathAbs(edge.z) <= kShortestEdge) {
        return;
    }
    // The winding decides which side is inside: an eye at the origin and an edge from (1, 0, 1) to
    // (1, 1, 1) give a normal along (1, 0, -1), so points with x > z are inside.
    const Vec3 normal = (eye - from).Cross(edge).Normalized();
    SetPlane(planeCount, {normal.x, normal.y, normal.z, -normal.Dot(eye)});
    ++planeCount;
}

bool Frustum::FromPolygon(const Vec3& eye, const Vec3* const points, const i32 count)
{
    // An edge adds at most one plane, so this bound keeps AddEdgePlane within the arrays.
    if (count >= kMaxPlanes) {
        return false;
    }
    planeCount = 0;
    for (i32 i = 0; i < count; ++i) {
        AddEdgePlane(eye, points[i], points[(i + 1) % count]);
    }
    return true;
}

bool Frustum::FromPolygonReversed(const Vec3& eye, const Vec3* const points, const i32 count)
{
    if (count >= kMaxPlanes) {
        return false;
    }
    planeCount = 0;
    for (i32 i = count - 1; i >= 0; --i) {
        // Swapping the ends of an edge turns its normal round. Adding count keeps the index from
        // going negative: with 4 points, i = 0 leads to 3.
        AddEdgePlane(eye, points[i], points[(i + count - 1) % count]);
    }
    return true;
}

void Frustum::SetFifthPlane(const Plane3D& plane)
{
    if (planeCount == 4 || planeCount == 5) {
        SetPlane(4, plane);
        planeCount = 5;
    }
}

bool Frustum::ClipPolygon(const GeometryPolygon& in, GeometryPolygon* const out) const
{
    // Each plane reads one buffer and writes the other, so vertices still to be read are not
    // overwritten.
    Vec3 buffers[2][GeometryPolygon::kMaxVertices];
    i32 count = std::clamp(in.vertexCount, 0, GeometryPolygon::kMaxVertices);
    std::copy(in.vertices, in.vertices + count, buffers[0]);
    i32 source = 0;
    for (i32 p = 0; p < planeCount; ++p) {
        if (count < 3) {
            return false;
        }
        const Plane3D& plane = planes[p];
        const Vec3* const from = buffers[source];
        Vec3* const to = buffers[1 - source];
        i32 kept = 0;
        for (i32 i = 0; i < count; ++i) {
            const Vec3& a = from[i];
            const Vec3& b = from[(i + 1) % count];
            const float va = Value(plane, a);
            const float vb = Value(plane, b);
            const bool aInside = va >= 0.0f;
            const bool bInside = vb >= 0.0f;
            // An inside vertex is kept and a crossing adds one more, so an edge leaving the volume
            // adds 2, one entering 1 and one wholly outside 0.
            const i32 adds = (aInside ? 1 : 0) + (aInside != bInside ? 1 : 0);
            if (kept + adds > GeometryPolygon::kMaxVertices) {
                return false;
            }
            if (aInside) {
                to[kept++] = a;
            }
            if (aInside != bInside) {
                // The signs differ here, so the divisor is not zero; va = 3 and vb = -1 put the
                // new vertex three quarters of the way to b.
                to[kept++] = a + (b - a) * (va / (va - vb));
            }
        }
        count = kept;
        source = 1 - source;
    }
    if (count < 3) {
        return false;
    }
    // A null out asks just whether anything remains. Nothing is written before this point, so a
    // failed clip leaves out untouched, and out may be the input polygon itself.
    if (out != nullptr) {
        std::copy(buffers[source], buffers[source] + count, out->vertices);
        out->vertexCount = count;
        out->plane = in.plane;
        out->box.Reset();
        for (i32 i = 0; i < count; ++i) {
            out->box.Extend(out->vertices[i]);
        }
    }
    return true;
}

void Frustum::SetPlane(const i32 index, const Plane3D& plane)
{
    planes[index] = plane;
    // A normal of (1, -1, 0) stores 3, 1, 5: the corner (max x, min y, max z).
    farCorner[index][0] = plane.a >= 0.0f ? 3 : 0;
    farCorner[index][1] = plane.b >= 0.0f ? 4 : 1;
    farCorner[index][2] = plane.c >= 0.0f ? 5 : 2;
}

bool Frustum::ContainsBox(const BoundingBox& box) const
{
    const float components[6] = {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z};
    for (i32 i = 0; i < planeCount; ++i) {
        const u8* const corner = farCorner[i];
        const Vec3 farthest(components[corner[0]], components[corner[1]], components[corner[2]]);
        // If even the farthest corner is not in front, no part of the box is. A box that just
        // touches the plane is rejected, while ClipPolygon keeps vertices at 0.
        if (Value(planes[i], farthest) <= 0.0f) {
            return false;
        }
    }
    return true;
}

i32 ClassifyPoint(const Vec3& point, const Plane3D& plane)
{
    const float value = Value(plane, point);
    if (value < -kClassifyTolerance) {
        return -1;
    }
    if (value > kClassifyTolerance) {
        return 1;
    }
    return 0;
}
