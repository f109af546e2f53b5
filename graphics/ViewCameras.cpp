/*
 * Gives both cameras the same viewport, but the panorama camera a narrower angle, each with its
 * own depth range.
 */
#include "graphics/ViewCameras.h"

void ViewCameras::SetPerspective(const f32 fieldOfView, const f32 /*unusedNear*/, const f32 /*unusedFar*/,
                                 const f32 (&viewport)[4])
{
    scene.SetPerspective(fieldOfView, kSceneNear, kSceneFar, viewport);
    panorama.SetPerspective(fieldOfView - kPanoramaFovReduction, kPanoramaNear, kPanoramaFar, viewport);
}
