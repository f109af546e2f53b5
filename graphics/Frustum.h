#pragma once

#include "graphics/Plane3D.h"
#include "platform/Types.h"

struct BoundingBox;
struct GeometryPolygon;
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

    // The volume seen from the eye through the polygon: one plane through the eye per edge (point i
    // to i + 1, wrapping), edges shorter than 0.1 on every axis skipped. False, with the planes
    // unchanged, for 32 points or more.
    bool FromPolygon(const Vec3& eye, const Vec3* points, i32 count);
    // The same with the edges walked backwards (point i to i - 1, from the last point).
    bool FromPolygonReversed(const Vec3& eye, const Vec3* points, i32 count);
    // With 4 or 5 planes, plane 4 becomes the given one and the count 5; otherwise nothing.
    void SetFifthPlane(const Plane3D& plane);

    // Clips the polygon by every plane in turn, keeping the side where the plane value is 0 or more.
    // False as soon as fewer than 3 vertices remain, or when a clip would pass 16 vertices.
    bool ClipPolygon(const GeometryPolygon& in, GeometryPolygon* out) const;

    // False when the box lies wholly on the outer side of some plane; a box cut by a plane counts
    // as contained. Always true without planes.
    bool ContainsBox(const BoundingBox& box) const;

    i32 PlaneCount() const { return planeCount; }
    const Plane3D& Plane(const i32 index) const { return planes[index]; }

private:
    void SetPlane(i32 index, const Plane3D& plane);
    // Adds the plane of the edge from `from` to `to` through the eye, unless the edge is too short.
    void AddEdgePlane(const Vec3& eye, const Vec3& from, const Vec3& to);

    i32 planeCount = 0;
    Plane3D planes[kMaxPlanes];
    // Per plane, the box components (min x, y, z = 0, 1, 2; max x, y, z = 3, 4, 5) of the corner
    // farthest along the normal.
    u8 farCorner[kMaxPlanes][3] = {};
};

// -1 when the point lies below the plane by more than 0.001, 1 when above by more, else 0.
i32 ClassifyPoint(const Vec3& point, const Plane3D& plane);
