#pragma once

#include "graphics/Camera.h"
#include "platform/Types.h"

// The cameras of a panorama view: the scene camera for 3D objects and effects, and the panorama
// camera for the cube picture. They look the same way and differ in projection only.
struct ViewCameras {
    // The panorama camera sees this much less than the scene camera (2 degrees).
    static constexpr f32 kPanoramaFovReduction = 0.034906585f;
    static constexpr f32 kSceneNear = 0.5f;
    static constexpr f32 kSceneFar = 20000.0f;
    // Inside and beyond the cube of half-size 4.95.
    static constexpr f32 kPanoramaNear = 0.495f;
    static constexpr f32 kPanoramaFar = 9.9f;

    // The near and far distances given are not used: each camera has its own.
    void SetPerspective(f32 fieldOfView, f32 unusedNear, f32 unusedFar, const f32 (&viewport)[4]);

    Camera scene;
    Camera panorama;
};
