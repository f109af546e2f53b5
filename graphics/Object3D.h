#pragma once

#include "graphics/Matrix4.h"
#include "graphics/Vector.h"

// The root of every placeable 3D thing: a position and a placement matrix (row vectors,
// translation in elements 12 to 14).
class Object3D {
public:
    Object3D() = default;
    Object3D(const Object3D&) = default;
    Object3D& operator=(const Object3D&) = default;
    virtual ~Object3D() = default;

    // world = turn about y by angleY, then about x by angleX, with the position as translation.
    // The third angle is not used.
    void SetRotation(float angleX, float angleY, float unusedAngle);

    const Vec3& Position() const { return position; }
    void SetPosition(const Vec3& newPosition) { position = newPosition; }
    const Matrix4& World() const { return world; }
    void SetWorld(const Matrix4& newWorld) { world = newWorld; }

protected:
    Vec3 position;
    Matrix4 world;
};
