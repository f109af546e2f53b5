#include "graphics/Frustum.h"

#include "graphics/BoundingBox.h"
#include "graphics/Matrix4.h"

namespace {

constexpr float kClassifyTolerance = 0.001f;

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
    const Plane3D sides[] = {Sum(x, w), Difference(w, x), Difference(w, y), Sum(y, w), z};
    planeCount = 0;
    for (Plane3D plane : sides) {
        plane.Normalize();
        SetPlane(planeCount, plane);
        ++planeCount;
    }
}

void Frustum::SetPlane(const i32 index, const Plane3D& plane)
{
    planes[index] = plane;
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
