/*
 * Carries an axis-aligned box through a matrix and tests it against a ray. Both work from the min
 * and max corners alone and leave the box unchanged.
 */
#include "graphics/BoundingBox.h"

#include "graphics/Matrix4.h"

#include <algorithm>

BoundingBox BoundingBox::Transform(const Matrix4& matrix) const
{
    BoundingBox result;
    for (int corner = 0; corner < 8; ++corner) {
        // The bits of corner choose max or min per axis: corner 5 (binary 101) is max.x, min.y,
        // max.z.
        const Vec3 point((corner & 1) != 0 ? max.x : min.x, (corner & 2) != 0 ? max.y : min.y,
                         (corner & 4) != 0 ? max.z : min.z);
        const Vec4 transformed = matrix.Transform(point);
        result.Extend(Vec3(transformed.x, transformed.y, transformed.z));
    }
    return result;
}

namespace {

constexpr float kParallelLimit = 1e-5f;
constexpr float kLargestFloat = 3.4028235e38f;

}  // namespace

bool BoundingBox::IntersectsRay(const Vec3& origin, const Vec3& dir) const
{
    const Vec3 centre = (min + max) * 0.5f - origin;
    const Vec3 halfSize = (max - min) * 0.5f;
    const float centres[3] = {centre.x, centre.y, centre.z};
    const float extents[3] = {halfSize.x, halfSize.y, halfSize.z};
    const float directions[3] = {dir.x, dir.y, dir.z};
    float nearest = -kLargestFloat;
    float farthest = kLargestFloat;
    for (int axis = 0; axis < 3; ++axis) {
        const float c = centres[axis];
        const float e = extents[axis];
        const float d = directions[axis];
        if (MathAbs(d) > kParallelLimit) {
            // Distances to the two faces in units of dir: a slab from 2 to 4 ahead of the origin
            // with d = 1 has c = 3 and e = 1, giving 4 and 2. A negative d swaps them, hence the
            // min and max below.
            const float t1 = (c + e) / d;
            const float t2 = (c - e) / d;
            nearest = std::max(nearest, std::min(t1, t2));
            farthest = std::min(farthest, std::max(t1, t2));
            if (nearest > farthest || farthest < 0.0f) {
                return false;
            }
        } else if (c < -e || c > e) {
            return false;
        }
    }
    return true;
}
