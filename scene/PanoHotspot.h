#pragma once

#include "graphics/Vector.h"
#include "platform/Types.h"

class Camera;
class TiXmlElement;

// A quadrilateral on the cube of a panorama; a click on it runs the node's action of its id.
struct PanoHotspot {
    bool enabled = false;
    i32 id = 0;
    i32 face = -1;  // 0 to 5, -1 for explicit corners
    i32 cursor = 2;
    Vec3 corners[4];
};

// The face of a side letter, compared exactly: N 0, W 1, S 2, E 3, T or U 4, B or D 5, else -1.
i32 PanoFaceOfSide(char side);

// A "hotspot" element: "id", "side", "min" and "max" on a face or "p1" to "p4" for side "X", and
// "cur". The corners turn about the vertical axis by rotateY when followRotation is set. False,
// with out unchanged, for a hotspot without "side", with an unknown side letter, or naming a face
// without both "min" and "max".
bool ParsePanoHotspot(const TiXmlElement& element, f32 rotateY, bool followRotation, PanoHotspot& out);

// Every edge product (corners[i] x corners[i + 1]) . direction is negative.
bool HotspotContains(const PanoHotspot& hotspot, const Vec3& direction);

// The centre of the axis-aligned box of the corners.
Vec3 HotspotCenter(const PanoHotspot& hotspot);

// The view direction through a screen pixel as the camera's projection draws it: the w scale of
// the projection (element 11) is taken into account, so the ray meets what is shown there.
Vec3 PickDirection(const Camera& camera, i32 x, i32 y);
