#pragma once

#include "graphics/Frustum.h"
#include "graphics/Matrix4.h"
#include "graphics/Object3D.h"
#include "platform/Types.h"

#include <span>

// A viewpoint: the placement (rows right, up, forward; row 3 the eye), a perspective projection,
// the viewport it fills and the frustum drawing code culls against. The owner keeps the position
// equal to the placement's translation and refreshes the frustum after moving the camera.
class Camera : public Object3D {
public:
    Camera() = default;
    ~Camera() override = default;

    // Viewport x, y, width, height in pixels of the 800 x 600 screen; the height must be positive.
    void SetPerspective(f32 fieldOfView, f32 nearDistance, f32 farDistance, const f32 (&viewportRect)[4]);

    // The pick ray through the pixel: from the eye, along a direction that is not normalised.
    void Unproject(i32 x, i32 y, Vec3* origin, Vec3* dir) const;

    // The inverse of the placement.
    Matrix4 View() const { return world.Inverse(); }
    // The frustum of the view and the projection.
    void RefreshFrustum() { frustum.FromMatrices(View(), projection); }

    f32 Far() const { return far; }
    f32 Near() const { return near; }
    f32 Fov() const { return fov; }
    std::span<const f32, 4> Viewport() const { return viewport; }
    const Matrix4& Projection() const { return projection; }
    const Frustum& GetFrustum() const { return frustum; }

private:
    f32 far = 0.0f;
    f32 near = 0.0f;
    f32 fov = 0.0f;
    f32 viewport[4] = {};
    Matrix4 projection;
    Frustum frustum;
};
