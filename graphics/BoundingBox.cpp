#include "graphics/BoundingBox.h"

#include "graphics/Matrix4.h"

BoundingBox BoundingBox::Transform(const Matrix4& matrix) const
{
    BoundingBox result;
    for (int corner = 0; corner < 8; ++corner) {
        const Vec3 point((corner & 1) != 0 ? max.x : min.x, (corner & 2) != 0 ? max.y : min.y,
                         (corner & 4) != 0 ? max.z : min.z);
        const Vec4 transformed = matrix.Transform(point);
        result.Extend(Vec3(transformed.x, transformed.y, transformed.z));
    }
    return result;
}
