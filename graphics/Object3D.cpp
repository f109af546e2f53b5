/*
 * Builds the placement matrix from two turns and the stored position. The translation is set last
 * because the product replaces the whole matrix.
 */
#include "graphics/Object3D.h"

void Object3D::SetRotation(const float angleX, const float angleY, const float /*unusedAngle*/)
{
    Matrix4 turnY;
    turnY.SetRotationXYZ(Vec3(0.0f, angleY, 0.0f));
    Matrix4 turnX;
    turnX.SetRotationXYZ(Vec3(angleX, 0.0f, 0.0f));
    world = turnY * turnX;
    world.SetTranslation(position);
}
