#pragma once

#include "graphics/Plane3D.h"
#include "platform/Types.h"

struct BoundingBox;
struct Matrix4;
struct Vec3;

// A convex volume of planes; a point is inside a plane when a*x + b*y + c*z + d > 0.
class Frustum {
public:
    static constexpr i32 kMaxPlanes = 32;

    Frustum() = default;

    // The view volume of view x projection: left, right, top, bottom and near, each normalised.
    // There is no far plane.
    void FromMatrices(const Matrix4& view, const Matrix4& projection);

    // False when the box lies wholly on the outer side of some plane; a box cut by a plane counts
    // as contained. Always true without planes.
    bool ContainsBox(const BoundingBox& box) const;

    i32 PlaneCount() const { return planeCount; }
    const Plane3D& Plane(const i32 index) const { return planes[index]; }

private:
    void SetPlane(i32 index, const Plane3D& plane);

    i32 planeCount = 0;
    Plane3D planes[kMaxPlanes];
    // Per plane, the box components (min x, y, z = 0, 1, 2; max x, y, z = 3, 4, 5) of the corner
    // farthest along the normal.
    u8 farCorner[kMaxPlanes][3] = {};
};

// -1 when the point lies below the plane by more than 0.001, 1 when above by more, else 0.
i32 ClassifyPoint(const Vec3& point, const Plane3D& plane);
