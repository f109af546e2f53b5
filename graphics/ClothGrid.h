#pragma once

#include "graphics/Vector.h"
#include "platform/Types.h"

#include <vector>

struct ClothPoint;

// A spring from one point to another, with the length it rests at.
struct ClothLink {
    ClothPoint* other = nullptr;
    f32 rest = 0.0f;
};

// One mass of the grid, simulating a vertex in place through its position and normal.
struct ClothPoint {
    Vec3* position = nullptr;
    Vec3* normal = nullptr;
    Vec3 velocity;
    std::vector<ClothLink> links;
    // How many of the first links join the eight immediate neighbours.
    u32 nearLinkCount = 0;
    u8 pinned = 0;
};

// Mass-and-spring cloth over a row-major grid of vertices: every point is linked to its eight
// neighbours and to the eight points two steps away; pinned points never move.
class ClothGrid {
public:
    // Called once per free point of a step, after its springs and gravity, to add to its velocity.
    using ForceCallback = void (*)(ClothPoint& point, void* context);

    static constexpr f32 kStiffness = 3.0f * 350.0f;

    ClothGrid() = default;
    ClothGrid(const ClothGrid&) = delete;
    ClothGrid& operator=(const ClothGrid&) = delete;

    // Points over columns x rows vertices, the n-th at firstPosition and firstNormal advanced by
    // n * stride bytes; the positions hold the rest shape.
    void Build(u32 columns, u32 rows, Vec3* firstPosition, Vec3* firstNormal, u32 stride);
    void Step(f32 dt, ForceCallback callback, void* context);
    void ComputeNormals();

    void SetGravity(const Vec3& value) { gravity = value; }
    const Vec3& Gravity() const { return gravity; }
    u32 PointCount() const { return static_cast<u32>(points.size()); }
    ClothPoint& PointAt(const u32 index) { return points[index]; }
    const ClothPoint& PointAt(const u32 index) const { return points[index]; }

private:
    void LinkNeighbours(u32 column, u32 row, i32 distance);

    Vec3 gravity{0.0f, -70.0f, 0.0f};
    u32 columns = 0;
    u32 rows = 0;
    // Built once; links point into it, so it never grows afterwards.
    std::vector<ClothPoint> points;
};
