#pragma once

#include "graphics/Vector.h"
#include "platform/Types.h"

class Camera;
struct BoundingBox;
struct Matrix4;

// The ray from a camera through a pixel of the 800 x 600 screen, picking the scene's objects.
struct PickRay {
    Vec3 origin;
    // Not normalised: forward plus the pixel's offsets along right and up.
    Vec3 direction;

    // The same ray in the space of a model placed by the matrix.
    PickRay InModelSpace(const Matrix4& modelWorld) const;
    bool Hits(const BoundingBox& box) const;
};

PickRay MakePickRay(const Camera& camera, i32 x, i32 y);
