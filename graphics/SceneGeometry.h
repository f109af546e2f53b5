#pragma once

#include "graphics/BoundingBox.h"
#include "graphics/Geometry.h"
#include "platform/Types.h"

#include <vector>

class Camera;
class Frustum;
class Mesh;

// The triangles of one sub-mesh of the source mesh.
struct GeometryPart {
    BoundingBox box;
    std::vector<GeometryPolygon> polygons;
    std::vector<Vec3> positions;
    // Three per polygon, in polygon order.
    std::vector<u16> indices;
    // 1 = drawn since the last ClearMarks.
    std::vector<u8> marks;
};

// The static geometry of a location as plane-carrying triangles grouped in parts: it hides 3D
// objects behind painted scenery, receives shadows and answers exact ray picks.
class SceneGeometry {
public:
    SceneGeometry() = default;
    SceneGeometry(const SceneGeometry&) = delete;
    SceneGeometry& operator=(const SceneGeometry&) = delete;
    ~SceneGeometry() = default;

    void Clear();
    // Loads the mesh through the file system and converts it turned half a turn about y (a
    // vertex (x, y, z) lies at (-x, y, -z)); false when it does not load.
    bool LoadFromMesh(const char* path);
    // Converts a loaded mesh as it stands, without the half turn.
    void LoadFromMesh(const Mesh& mesh);

    // Called once per frame before the first DrawInBox.
    void ClearMarks();
    // Draws into the depth buffer the scenery around the box that faces the camera's eye; each
    // polygon at most once between two ClearMarks.
    void DrawInBox(const Camera& camera, BoundingBox box);
    // The first polygon (in part and polygon order) the ray meets; false when none.
    bool RayPick(const Vec3& origin, const Vec3& dir, Vec3* hit) const;

    i32 PartCount() const { return static_cast<i32>(parts.size()); }
    const GeometryPart& PartAt(const i32 index) const { return parts[static_cast<std::size_t>(index)]; }
    std::vector<GeometryPart>& Parts() { return parts; }

private:
    void Convert(const Mesh& mesh);
    // Gathers the part's unmarked polygons that face the eye and pass the test into the scratch
    // buffer, marks them and draws them.
    template <typename Accept>
    void DrawGathered(GeometryPart& part, const Vec3& eye, Accept accept);

    std::vector<GeometryPart> parts;
    std::vector<u16> scratch;
};

// Replaces the points by the chain of their outline seen along the plane's normal (at least 4
// points; fewer, or an outline that does not close, leave them as they are). Returns the count.
i32 ConvexOutline(Vec3* points, i32 count, const Plane3D& plane);

// The volume seen from the eye around the box: one plane through the eye per outline edge.
void BoxFrustum(const Vec3& eye, const BoundingBox& box, Frustum& frustum);
