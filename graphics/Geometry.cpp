/*
 * Tells whether a point lies in a polygon by flattening both to two coordinates and counting the
 * edges crossed by a ray towards larger u; an odd count means inside.
 */
#include "graphics/Geometry.h"

#include <algorithm>

namespace {

struct Projected {
    float u = 0.0f;
    float v = 0.0f;
};

enum class DroppedAxis { X, Y, Z };

DroppedAxis AxisToDrop(const Plane3D& plane)
{
    const float a = MathAbs(plane.a);
    const float b = MathAbs(plane.b);
    const float c = MathAbs(plane.c);
    if (b >= a && b >= c) {
        return DroppedAxis::Y;
    }
    if (c >= a && c >= b) {
        return DroppedAxis::Z;
    }
    return DroppedAxis::X;
}

Projected Project(const Vec3& point, const DroppedAxis dropped)
{
    switch (dropped) {
    case DroppedAxis::X:
        return {point.y, point.z};
    case DroppedAxis::Y:
        return {point.x, point.z};
    case DroppedAxis::Z:
        break;
    }
    return {point.x, point.y};
}

}  // namespace

bool PointInPolygon(const GeometryPolygon& polygon, const Vec3& point)
{
    const DroppedAxis dropped = AxisToDrop(polygon.plane);
    const Projected p = Project(point, dropped);
    const i32 count = std::clamp(polygon.vertexCount, 0, GeometryPolygon::kMaxVertices);
    bool inside = false;
    // The previous index starts at the last vertex, so the closing edge is tested too; without
    // vertices the loop does not run and the answer is false.
    for (i32 i = 0, previous = count - 1; i < count; previous = i++) {
        const Projected a = Project(polygon.vertices[i], dropped);
        const Projected b = Project(polygon.vertices[previous], dropped);
        // An end level with the point counts as below, so a ray through a shared vertex is not
        // counted twice where the outline passes across it. The test also keeps the divisor below
        // from being zero.
        if ((a.v > p.v) != (b.v > p.v)) {
            const float crossingU = a.u + (b.u - a.u) * (p.v - a.v) / (b.v - a.v);
            if (p.u < crossingU) {
                inside = !inside;
            }
        }
    }
    return inside;
}
