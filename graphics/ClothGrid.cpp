/*
 * Simulates cloth as point masses joined by springs, working directly on the caller's vertices.
 * Build has to come first: it ties each point to its vertex and records the current distances as
 * rest lengths. Step then moves the points that are not pinned, and ComputeNormals derives normals
 * from the positions as they stand, so it belongs after Step. The compass order in which links are
 * made is what lets ComputeNormals pair neighbouring links.
 */
#include "graphics/ClothGrid.h"

#include <cmath>

namespace {

struct Direction {
    i32 column;
    i32 row;
};

// Rows grow downwards.
constexpr Direction kDirections[8] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};

// The directions a point takes, in the order it takes them: a run of the compass starting at
// first, count long.
struct DirectionRun {
    // Index into kDirections; a run may pass the end of the table, and LinkNeighbours wraps it
    // modulo 8.
    u32 first;
    u32 count;
};

// Edge flags of a point for one link distance.
DirectionRun RunFor(const bool top, const bool bottom, const bool left, const bool right)
{
    if (top && left) {
        return {0, 3};
    }
    if (top && right) {
        return {2, 3};
    }
    if (bottom && left) {
        return {6, 3};
    }
    if (bottom && right) {
        return {4, 3};
    }
    if (top) {
        return {0, 5};
    }
    if (bottom) {
        return {4, 5};
    }
    if (left) {
        return {6, 5};
    }
    if (right) {
        return {2, 5};
    }
    return {0, 8};
}

f32 Length(const Vec3& v)
{
    return std::sqrt(v.Dot(v));
}

}  // namespace

void ClothGrid::Build(const u32 newColumns, const u32 newRows, Vec3* const firstPosition, Vec3* const firstNormal,
                      const u32 stride)
{
    columns = newColumns;
    rows = newRows;
    points.clear();
    // Sized in full before any linking, since links keep pointers to these elements and a later
    // reallocation would leave them dangling.
    points.resize(static_cast<std::size_t>(columns) * rows);
    auto* positionBytes = reinterpret_cast<u8*>(firstPosition);
    auto* normalBytes = reinterpret_cast<u8*>(firstNormal);
    for (std::size_t n = 0; n < points.size(); ++n) {
        points[n].position = reinterpret_cast<Vec3*>(positionBytes + n * stride);
        points[n].normal = reinterpret_cast<Vec3*>(normalBytes + n * stride);
    }
    for (u32 row = 0; row < rows; ++row) {
        for (u32 column = 0; column < columns; ++column) {
            LinkNeighbours(column, row, 1);
            // Taken between the two passes, so it counts only the links of distance 1, which
            // ComputeNormals uses.
            points[static_cast<std::size_t>(row) * columns + column].nearLinkCount =
                static_cast<u32>(points[static_cast<std::size_t>(row) * columns + column].links.size());
            LinkNeighbours(column, row, 2);
        }
    }
}

void ClothGrid::LinkNeighbours(const u32 column, const u32 row, const i32 distance)
{
    const auto c = static_cast<i32>(column);
    const auto r = static_cast<i32>(row);
    const auto lastColumn = static_cast<i32>(columns) - 1;
    const auto lastRow = static_cast<i32>(rows) - 1;
    // For distance 2 the second row counts as top as well, because a link two rows up would leave
    // the grid.
    const DirectionRun run = RunFor(r < distance, r > lastRow - distance, c < distance, c > lastColumn - distance);
    ClothPoint& point = points[static_cast<std::size_t>(row) * columns + column];
    for (u32 k = 0; k < run.count; ++k) {
        const Direction& direction = kDirections[(run.first + k) % 8];
        const i32 otherColumn = c + direction.column * distance;
        const i32 otherRow = r + direction.row * distance;
        // A grid too small for a link on both sides of a point has none there.
        if (otherColumn < 0 || otherColumn > lastColumn || otherRow < 0 || otherRow > lastRow) {
            continue;
        }
        ClothPoint& other = points[static_cast<std::size_t>(otherRow) * columns + static_cast<std::size_t>(otherColumn)];
        if (point.links.size() == point.links.capacity()) {
            // Capacity grows 4, 9, 19, so the 16 links of an inner point take three allocations.
            point.links.reserve(point.links.empty() ? 4 : point.links.size() * 2 + 1);
        }
        point.links.push_back({&other, Length(*other.position - *point.position)});
    }
}

void ClothGrid::Step(const f32 dt, const ForceCallback callback, void* const context)
{
    // Halves the velocity per unit of dt; as a power, two half steps damp as much as one whole
    // step.
    const f32 damping = std::pow(0.5f, dt);
    for (ClothPoint& point : points) {
        if (point.pinned != 0) {
            continue;
        }
        point.velocity *= damping;
        for (const ClothLink& link : point.links) {
            const Vec3 d = *link.other->position - *point.position;
            const f32 length = Length(d);
            // Two points at one place pull in no direction.
            if (length <= 0.0f) {
                continue;
            }
            // Dividing by length makes d a unit vector, scaled by the stretch: length 1.1 at rest
            // 1 with dt 0.01 adds 0.1 * 1050 * 0.01 = 1.05 towards the other point. A shortened
            // link gives a negative factor and pushes away.
            point.velocity += d * ((length - link.rest) / length * kStiffness * dt);
        }
        point.velocity += gravity * dt;
        if (callback != nullptr) {
            callback(point, context);
        }
    }
    // Moving waits for a second loop so that the springs above measure positions from before the
    // step, whatever the order of the points.
    for (ClothPoint& point : points) {
        if (point.pinned == 0) {
            *point.position += point.velocity * dt;
        }
    }
}

void ClothGrid::ComputeNormals()
{
    for (ClothPoint& point : points) {
        Vec3 sum;
        // Crosses each near link with the one before it, so three links at a corner give two
        // products.
        for (u32 k = 1; k < point.nearLinkCount; ++k) {
            const Vec3 previous = *point.links[k - 1].other->position - *point.position;
            const Vec3 next = *point.links[k].other->position - *point.position;
            const f32 lengths = previous.Dot(previous) * next.Dot(next);
            if (lengths > 0.0f) {
                // lengths is the product of both squared lengths, so this leaves a vector as long
                // as the sine of the angle between the links, whatever their lengths.
                sum += previous.Cross(next) * FastInvSqrt(lengths);
            }
        }
        const f32 squared = sum.Dot(sum);
        *point.normal = squared > 0.0f ? sum * FastInvSqrt(squared) : sum;
    }
}
