/*
 * Sets up a camera's projection and turns screen pixels into pick rays. SetPerspective leaves the
 * frustum as it was, so RefreshFrustum has to follow it.
 */
#include "graphics/Camera.h"

#include <algorithm>

namespace {

Vec3 Row(const Matrix4& matrix, const i32 row)
{
    return {matrix.m[row * 4], matrix.m[row * 4 + 1], matrix.m[row * 4 + 2]};
}

}  // namespace

void Camera::SetPerspective(const f32 fieldOfView, const f32 nearDistance, const f32 farDistance,
                            const f32 (&viewportRect)[4])
{
    fov = fieldOfView;
    near = nearDistance;
    far = farDistance;
    std::copy_n(viewportRect, 4, viewport);
    MatrixPerspective(projection, fov, viewport[2] / viewport[3], near, far);
}

void Camera::Unproject(const i32 x, const i32 y, Vec3* const origin, Vec3* const dir) const
{
    const f32 width = viewport[2];
    const f32 height = viewport[3];
    const f32 vx = (2.0f * static_cast<f32>(x) / width - 1.0f) / projection.m[0];
    // Negated because pixel rows grow downwards while row 1 of the placement points up; the middle
    // pixel gives 0.
    const f32 vy = -((2.0f * static_cast<f32>(y) / height - 1.0f) / projection.m[5]);
    *dir = Row(world, 0) * vx + Row(world, 1) * vy + Row(world, 2);
    *origin = Row(world, 3);
}
