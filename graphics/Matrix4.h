#pragma once

#include "graphics/Vector.h"

#include <type_traits>

struct Plane3D;
struct Quaternion;

// Row-major 4 x 4 matrix for row vectors: p' = p * M, translation in elements 12, 13, 14.
// A * B applies A first, then B.
struct Matrix4 {
    float m[16] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                   0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};

    bool operator==(const Matrix4&) const = default;

    Matrix4 operator*(const Matrix4& other) const;

    void SetIdentity() { *this = Matrix4(); }

    // Sets elements 12, 13, 14 only.
    void SetTranslation(const Vec3& translation)
    {
        m[12] = translation.x;
        m[13] = translation.y;
        m[14] = translation.z;
    }

    // Rx * Ry * Rz: a point turns about x first, then y, then z.
    void SetRotationXYZ(const Vec3& angles);
    void SetAxisAngle(const Vec3& axis, float angle);
    void SetQuaternion(const Quaternion& rotation);
    // Placement (camera to world) at eye, looking at target; undefined when looking along y.
    void SetLookAt(const Vec3& eye, const Vec3& target);

    // Affine inverse; a matrix that is not affine, or whose 3 x 3 part is singular, comes back unchanged.
    Matrix4 Inverse() const;
    void Invert() { *this = Inverse(); }

    Vec3 TransformNormal(const Vec3& v) const
    {
        return {v.x * m[0] + v.y * m[4] + v.z * m[8],
                v.x * m[1] + v.y * m[5] + v.z * m[9],
                v.x * m[2] + v.y * m[6] + v.z * m[10]};
    }

    // (v, 1) * M, without the division by w.
    Vec4 Transform(const Vec3& v) const
    {
        return {v.x * m[0] + v.y * m[4] + v.z * m[8] + m[12],
                v.x * m[1] + v.y * m[5] + v.z * m[9] + m[13],
                v.x * m[2] + v.y * m[6] + v.z * m[10] + m[14],
                v.x * m[3] + v.y * m[7] + v.z * m[11] + m[15]};
    }
};

static_assert(sizeof(Matrix4) == 16 * sizeof(float) && std::is_trivially_copyable_v<Matrix4>);

// Projections handed to the render device as they are; depth clips from 0 to w.
void MatrixOrthoOffCenter(Matrix4& out, float left, float top, float right, float bottom, float zNear, float zFar);
void MatrixPerspective(Matrix4& out, float fovY, float aspect, float zNear, float zFar);
// Mirror about a normalised plane.
void MatrixReflect(Matrix4& out, const Plane3D& plane);
