#pragma once

#include "graphics/BoundingBox.h"
#include "graphics/Plane3D.h"
#include "graphics/Vector.h"
#include "platform/Types.h"

// A convex polygon of the scene geometry, of clipping and of shadows.
struct GeometryPolygon {
    static constexpr i32 kMaxVertices = 16;

    Plane3D plane;
    Vec3 vertices[kMaxVertices];
    i32 vertexCount = 0;
    BoundingBox box;
};

// Crossing-number test in the two coordinates left after dropping the axis the polygon's normal
// is largest along; the point is taken as lying in the polygon's plane.
bool PointInPolygon(const GeometryPolygon& polygon, const Vec3& point);
