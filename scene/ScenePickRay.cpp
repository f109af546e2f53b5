/*
 * Turns a screen pixel into a ray for picking. MakePickRay builds the ray in world space,
 * InModelSpace moves it into a model's own space, and Hits tests it against a box, so ray and box
 * must be in the same space.
 */
#include "scene/ScenePickRay.h"

#include "graphics/BoundingBox.h"
#include "graphics/Camera.h"
#include "graphics/Matrix4.h"

namespace {

constexpr f32 kInverseScreenWidth = 0.00125f;
constexpr f32 kInverseScreenHeight = 0.0016666667f;

Vec3 MatrixRow(const Matrix4& matrix, const i32 row)
{
    return {matrix.m[row * 4], matrix.m[row * 4 + 1], matrix.m[row * 4 + 2]};
}

}  // namespace

PickRay MakePickRay(const Camera& camera, const i32 x, const i32 y)
{
    const Matrix4& projection = camera.Projection();
    // Pixels map to -1..1, and dividing by the projection's scale undoes it: x 400 gives 0, x 800
    // gives 1 / m[0]. Y is negated because pixel rows grow downwards.
    const f32 dx = (2.0f * static_cast<f32>(x) * kInverseScreenWidth - 1.0f) / projection.m[0];
    const f32 dy = -(2.0f * static_cast<f32>(y) * kInverseScreenHeight - 1.0f) / projection.m[5];
    const Matrix4& world = camera.World();
    return {camera.Position(), MatrixRow(world, 0) * dx + MatrixRow(world, 1) * dy + MatrixRow(world, 2)};
}

PickRay PickRay::InModelSpace(const Matrix4& modelWorld) const
{
    const Matrix4 toModel = modelWorld.Inverse();
    const Vec4 start = toModel.Transform(origin);
    return {Vec3(start.x, start.y, start.z), toModel.TransformNormal(direction)};
}

bool PickRay::Hits(const BoundingBox& box) const
{
    return box.IntersectsRay(origin, direction);
}
