/*
 * Reads hotspot elements into four corners in world space and decides which view direction falls
 * inside them. ParsePanoHotspot takes the corners from the element or works them out from a
 * rectangle on a cube face, then turns them if asked. At run time PickDirection makes a ray from a
 * pixel, and HotspotContains tests that ray against the planes through the origin and the
 * quadrilateral's edges. Nothing is kept between calls.
 */
#include "scene/PanoHotspot.h"

#include "graphics/Camera.h"
#include "graphics/Matrix4.h"
#include "graphics/Panorama.h"
#include "gui/CursorManager.h"
#include "platform/Text.h"
#include "platform/Xml.h"

#include <algorithm>

namespace {

constexpr const char* kCornerNames[4] = {"p1", "p2", "p3", "p4"};

bool ReadExplicitCorners(const XmlElementRef& element, Vec3 (&corners)[4])
{
    for (i32 i = 0; i < 4; ++i) {
        Vec3 corner;
        element.Float3Attribute(kCornerNames[i], corner.x, corner.y, corner.z);
        corners[i] = corner;
    }
    return true;
}

bool ReadFaceCorners(const XmlElementRef& element, const i32 face, Vec3 (&corners)[4])
{
    f32 minX = 0.0f;
    f32 minY = 0.0f;
    f32 maxX = 0.0f;
    f32 maxY = 0.0f;
    if (!element.Float2Attribute("min", minX, minY) || !element.Float2Attribute("max", maxX, maxY)) {
        return false;
    }
    return Panorama::FaceRectToWorld(face, minX, minY, maxX, maxY, corners);
}

void TurnCorners(const f32 angle, Vec3 (&corners)[4])
{
    // The corners are turned as directions, so only the rotation applies and their distance from
    // the origin stays the same.
    Matrix4 turn;
    turn.SetAxisAngle(Vec3(0.0f, 1.0f, 0.0f), angle);
    for (Vec3& corner : corners) {
        corner = turn.TransformNormal(corner);
    }
}

Vec3 Row(const Matrix4& matrix, const i32 row)
{
    return {matrix.m[row * 4], matrix.m[row * 4 + 1], matrix.m[row * 4 + 2]};
}

}  // namespace

i32 PanoFaceOfSide(const char side)
{
    switch (side) {
    case 'N':
        return 0;
    case 'W':
        return 1;
    case 'S':
        return 2;
    case 'E':
        return 3;
    case 'T':
    case 'U':
        return 4;
    case 'B':
    case 'D':
        return 5;
    default:
        return -1;
    }
}

bool ParsePanoHotspot(const TiXmlElement& element, const f32 rotateY, const bool followRotation, PanoHotspot& out)
{
    const XmlElementRef ref(&element);
    const char* const side = ref.Attribute("side");
    if (side == nullptr) {
        return false;
    }
    PanoHotspot hotspot;
    if (EqualsNoCase(side, "X")) {
        ReadExplicitCorners(ref, hotspot.corners);
    } else {
        // Only the first letter counts, and its case matters here, whereas "X" above matches in
        // either case.
        hotspot.face = PanoFaceOfSide(side[0]);
        if (hotspot.face < 0 || !ReadFaceCorners(ref, hotspot.face, hotspot.corners)) {
            return false;
        }
    }
    if (rotateY != 0.0f && followRotation) {
        TurnCorners(rotateY, hotspot.corners);
    }
    ref.IntAttribute("id", hotspot.id);
    hotspot.cursor = CursorIdByName(ref.Attribute("cur"));
    out = hotspot;
    return true;
}

bool HotspotContains(const PanoHotspot& hotspot, const Vec3& direction)
{
    for (i32 i = 0; i < 4; ++i) {
        const Vec3& from = hotspot.corners[i];
        const Vec3& to = hotspot.corners[(i + 1) % 4];
        // The negated comparison also rejects zero and NaN, so a ray exactly on an edge plane is
        // outside. Corners (-1,1,1), (1,1,1), (1,-1,1), (-1,-1,1) give -2 for each edge with
        // direction (0,0,1); the opposite ray gives +2 and is rejected, as reversed corner order
        // would be.
        if (!(from.Cross(to).Dot(direction) < 0.0f)) {
            return false;
        }
    }
    return true;
}

Vec3 HotspotCenter(const PanoHotspot& hotspot)
{
    Vec3 low = hotspot.corners[0];
    Vec3 high = hotspot.corners[0];
    for (const Vec3& corner : hotspot.corners) {
        low = Vec3(std::min(low.x, corner.x), std::min(low.y, corner.y), std::min(low.z, corner.z));
        high = Vec3(std::max(high.x, corner.x), std::max(high.y, corner.y), std::max(high.z, corner.z));
    }
    // This is not the average of the corners: x values 0, 0, 1 and 4 give 2, not 1.25.
    return (low + high) * 0.5f;
}

Vec3 PickDirection(const Camera& camera, const i32 x, const i32 y)
{
    const Matrix4& projection = camera.Projection();
    const f32 wScale = projection.m[11] > 0.0f ? projection.m[11] : 1.0f;
    const auto viewport = camera.Viewport();
    // An empty viewport falls back to 800 by 600, which also avoids dividing by zero.
    const f32 width = viewport[2] > 0.0f ? viewport[2] : 800.0f;
    const f32 height = viewport[3] > 0.0f ? viewport[3] : 600.0f;
    const f32 ndcX = 2.0f * (static_cast<f32>(x) - viewport[0]) / width - 1.0f;
    // Screen y grows downwards, so the sign is turned: with a viewport from 0 to 600, y = 0 gives
    // 1 and y = 600 gives -1.
    const f32 ndcY = -(2.0f * (static_cast<f32>(y) - viewport[1]) / height - 1.0f);
    // At depth 1 the projection yields x * m[0] / m[11], so this reverses it to get the offset at
    // that depth.
    const f32 nx = ndcX * wScale / projection.m[0];
    const f32 ny = ndcY * wScale / projection.m[5];
    const Matrix4& world = camera.World();
    // The result is not normalised; HotspotContains needs only the sign of its products.
    return Row(world, 0) * nx + Row(world, 1) * ny + Row(world, 2);
}
