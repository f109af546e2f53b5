/*
 * Builds and combines 4 x 4 transforms for row vectors: products, rotations, camera placement,
 * inverses, projections and mirrors. The rotation setters and the mirror work out a 3 x 3 block
 * and pass it to one helper, which resets the rest of the matrix to identity. A translation
 * therefore has to be set after the rotation, or it is lost.
 */
#include "graphics/Matrix4.h"

#include "graphics/Plane3D.h"
#include "graphics/Quaternion.h"

namespace {

constexpr float kAffineTolerance = 0.001f;

void SetRotationRows(Matrix4& out, const float (&rows)[9])
{
    out = Matrix4();
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            out.m[row * 4 + column] = rows[row * 3 + column];
        }
    }
}

}  // namespace

// Sums go into a separate matrix because each input element is read four times; the result can
// therefore be assigned back to either operand.
Matrix4 Matrix4::operator*(const Matrix4& other) const
{
    Matrix4 product;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            product.m[row * 4 + column] = m[row * 4 + 0] * other.m[0 + column] +
                                          m[row * 4 + 1] * other.m[4 + column] +
                                          m[row * 4 + 2] * other.m[8 + column] +
                                          m[row * 4 + 3] * other.m[12 + column];
        }
    }
    return product;
}

// Angles are in radians. A quarter turn about z alone gives the first row (0, 1, 0), so the point
// (1, 0, 0) moves there.
void Matrix4::SetRotationXYZ(const Vec3& angles)
{
    const float cx = MathCos(angles.x);
    const float sx = MathSin(angles.x);
    const float cy = MathCos(angles.y);
    const float sy = MathSin(angles.y);
    const float cz = MathCos(angles.z);
    const float sz = MathSin(angles.z);
    SetRotationRows(*this, {cy * cz, cy * sz, -sy,
                            sx * sy * cz - cx * sz, sx * sy * sz + cx * cz, sx * cy,
                            cx * sy * cz + sx * sz, cx * sy * sz - sx * cz, cx * cy});
}

// The formula holds for a unit axis only, hence Normalized. A quarter turn about z has c = 0, s =
// 1 and the first row (0, -1, 0).
void Matrix4::SetAxisAngle(const Vec3& axis, const float angle)
{
    const Vec3 n = axis.Normalized();
    const float c = MathCos(angle);
    const float s = MathSin(angle);
    const float t = 1.0f - c;
    SetRotationRows(*this, {n.x * n.x * t + c, n.x * n.y * t - n.z * s, n.x * n.z * t + n.y * s,
                            n.x * n.y * t + n.z * s, n.y * n.y * t + c, n.y * n.z * t - n.x * s,
                            n.x * n.z * t - n.y * s, n.y * n.z * t + n.x * s, n.z * n.z * t + c});
}

// Expects a unit quaternion, since nothing here divides by its length; another length would
// distort the block.
void Matrix4::SetQuaternion(const Quaternion& q)
{
    SetRotationRows(*this, {1.0f - 2.0f * q.y * q.y - 2.0f * q.z * q.z,
                            2.0f * q.x * q.y + 2.0f * q.z * q.w,
                            2.0f * q.x * q.z - 2.0f * q.y * q.w,
                            2.0f * q.x * q.y - 2.0f * q.z * q.w,
                            1.0f - 2.0f * q.x * q.x - 2.0f * q.z * q.z,
                            2.0f * q.y * q.z + 2.0f * q.x * q.w,
                            2.0f * q.x * q.z + 2.0f * q.y * q.w,
                            2.0f * q.y * q.z - 2.0f * q.x * q.w,
                            1.0f - 2.0f * q.x * q.x - 2.0f * q.y * q.y});
}

void Matrix4::SetLookAt(const Vec3& eye, const Vec3& target)
{
    const Vec3 forward = (target - eye).Normalized();
    // forward.y equals the dot product of (0, 1, 0) and forward, so this takes out the part of
    // world up that lies along the view. From (0, 0, 0) towards (0, 0, 5), up is (0, 1, 0) and
    // right is (1, 0, 0).
    const Vec3 up = (Vec3(0.0f, 1.0f, 0.0f) - forward * forward.y).Normalized();
    const Vec3 right = up.Cross(forward);
    SetRotationRows(*this, {right.x, right.y, right.z, up.x, up.y, up.z, forward.x, forward.y, forward.z});
    SetTranslation(eye);
}

Matrix4 Matrix4::Inverse() const
{
    if (MathAbs(m[15] - 1.0f) > kAffineTolerance || MathAbs(m[3]) > kAffineTolerance ||
        MathAbs(m[7]) > kAffineTolerance || MathAbs(m[11]) > kAffineTolerance) {
        return *this;
    }
    // Cofactors of the first row, signs included: they give the determinant and, divided by it,
    // the first column of the inverse.
    const float cofactor00 = m[5] * m[10] - m[6] * m[9];
    const float cofactor01 = m[6] * m[8] - m[4] * m[10];
    const float cofactor02 = m[4] * m[9] - m[5] * m[8];
    const float determinant = m[0] * cofactor00 + m[1] * cofactor01 + m[2] * cofactor02;
    if (determinant == 0.0f) {
        return *this;
    }
    Matrix4 inverse;
    inverse.m[0] = cofactor00 / determinant;
    inverse.m[1] = (m[2] * m[9] - m[1] * m[10]) / determinant;
    inverse.m[2] = (m[1] * m[6] - m[2] * m[5]) / determinant;
    inverse.m[4] = cofactor01 / determinant;
    inverse.m[5] = (m[0] * m[10] - m[2] * m[8]) / determinant;
    inverse.m[6] = (m[2] * m[4] - m[0] * m[6]) / determinant;
    inverse.m[8] = cofactor02 / determinant;
    inverse.m[9] = (m[1] * m[8] - m[0] * m[9]) / determinant;
    inverse.m[10] = (m[0] * m[5] - m[1] * m[4]) / determinant;
    // p' = p * R + t solves to p = p' * R^-1 - t * R^-1. A scale of 2 with translation 4 inverts
    // to scale 0.5 and translation -2.
    const Vec3 translation = inverse.TransformNormal(Vec3(m[12], m[13], m[14]));
    inverse.SetTranslation(-translation);
    return inverse;
}

void MatrixOrthoOffCenter(Matrix4& out, const float left, const float top, const float right, const float bottom,
                          const float zNear, const float zFar)
{
    out = Matrix4();
    // Left maps to -1 and right to 1: for 0 and 800, m[0] is 0.0025 and m[12] is -1, so x = 800
    // gives 1. Equal edges would divide by zero.
    out.m[0] = 2.0f / (right - left);
    out.m[5] = 2.0f / (top - bottom);
    out.m[10] = 2.0f / (zFar - zNear);
    out.m[12] = -(left + right) / (right - left);
    out.m[13] = (top + bottom) / (bottom - top);
    out.m[14] = (zNear + zFar) / (zFar - zNear);
}

void MatrixPerspective(Matrix4& out, const float fovY, const float aspect, const float zNear, const float zFar)
{
    // The tangent of half the angle, in radians. zNear cancels out of m[0] and m[5]: 90 degrees
    // with aspect 2 gives 0.5 and 1.
    const float halfHeight = MathSin(fovY / 2.0f) / MathCos(fovY / 2.0f);
    const float top = zNear * halfHeight;
    const float right = top * aspect;
    out = Matrix4();
    out.m[0] = 2.0f * zNear / (2.0f * right);
    out.m[5] = 2.0f * zNear / (2.0f * top);
    out.m[10] = (zNear + zFar) / (zFar - zNear);
    out.m[11] = 2.0f * zNear * zFar / (zFar - zNear);
    out.m[14] = -1.0f;
    out.m[15] = 0.0f;
}

void MatrixReflect(Matrix4& out, const Plane3D& p)
{
    // Each point moves back along the normal by twice its signed distance. For the plane y = 1 (b
    // = 1, d = -1) the y scale is -1 and the y translation 2, so y = 3 becomes -1.
    SetRotationRows(out, {1.0f - 2.0f * p.a * p.a, -2.0f * p.a * p.b, -2.0f * p.a * p.c,
                          -2.0f * p.a * p.b, 1.0f - 2.0f * p.b * p.b, -2.0f * p.b * p.c,
                          -2.0f * p.a * p.c, -2.0f * p.b * p.c, 1.0f - 2.0f * p.c * p.c});
    out.SetTranslation(Vec3(-2.0f * p.a * p.d, -2.0f * p.b * p.d, -2.0f * p.c * p.d));
}
