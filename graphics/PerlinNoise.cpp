/*
 * Computes smooth gradient noise in one and three dimensions. PerlinInit must run first: it fills
 * a shuffled permutation and random gradients, which the noise functions then only read. Each
 * noise call splits its coordinates with Lattice, looks up a gradient for each surrounding lattice
 * point through the permutation, and blends the products of gradient and offset with Fade weights.
 * Because cells are masked to 0 to 255, the pattern repeats every 256 units.
 */
#include "graphics/PerlinNoise.h"

#include "compat/win32/CrtRand.h"
#include "platform/Types.h"

namespace {

constexpr i32 kTableSize = 4096;
// The tables carry a second copy of their start, so a permutation value up to 4095 plus a cell up
// to 255 can index them without wrapping.
constexpr i32 kRepeated = kTableSize + 2;
constexpr i32 kLatticeMask = 255;
constexpr float kOffset = 4096.0f;

bool g_tablesReady = false;
i32 g_permutation[kTableSize + kRepeated];
float g_gradient1[kTableSize + kRepeated];
Vec3 g_gradient3[kTableSize + kRepeated];

float RandomComponent()
{
    // Maps the remainder 0 to 8191 onto -1 up to just under 1; 6144 gives 0.5.
    return static_cast<float>(CrtRand() % (2 * kTableSize) - kTableSize) / static_cast<float>(kTableSize);
}

// Lattice cells and fractional offsets of one coordinate.
struct LatticeAxis {
    i32 cell0;
    i32 cell1;
    float offset0;
    float offset1;
};

// The cell index is wrapped by masking, so coordinates below the offset stay inside the tables.
LatticeAxis Lattice(const float coordinate)
{
    // The offset makes the sum positive for coordinates above -4096, where the cast then rounds
    // down. -0.25 becomes 4095.75: cell 4095, masked to 255, next cell 0, offsets 0.75 and -0.25.
    const float shifted = coordinate + kOffset;
    const i32 cell = static_cast<i32>(shifted);
    const float fraction = shifted - static_cast<float>(cell);
    return {cell & kLatticeMask, (cell + 1) & kLatticeMask, fraction, fraction - 1.0f};
}

float Fade(const float t)
{
    // Gives 0 at 0 and 1 at 1 with zero slope at both, so neighbouring cells join without a
    // crease; 0.25 gives 0.15625.
    return t * t * (3.0f - 2.0f * t);
}

float Mix(const float weight, const float from, const float to)
{
    return from + weight * (to - from);
}

float CornerDot(const i32 index, const float rx, const float ry, const float rz)
{
    const Vec3& gradient = g_gradient3[g_permutation[index]];
    return rx * gradient.x + ry * gradient.y + rz * gradient.z;
}

}  // namespace

void PerlinInit()
{
    if (g_tablesReady) {
        return;
    }
    g_tablesReady = true;
    for (i32 i = 0; i < kTableSize; ++i) {
        g_permutation[i] = i;
        g_gradient1[i] = RandomComponent();
        // The two-dimensional gradients are drawn to keep the sequence; no noise reads them.
        RandomComponent();
        RandomComponent();
        // Named locals fix the order of the three draws; as constructor arguments their order
        // would be unspecified.
        const float gx = RandomComponent();
        const float gy = RandomComponent();
        const float gz = RandomComponent();
        g_gradient3[i] = Vec3(gx, gy, gz).Normalized();
    }
    // Swapping entries keeps every value from 0 to 4095 in the table exactly once.
    for (i32 i = kTableSize - 1; i > 0; --i) {
        const i32 other = CrtRand() % kTableSize;
        const i32 kept = g_permutation[i];
        g_permutation[i] = g_permutation[other];
        g_permutation[other] = kept;
    }
    // Must run upwards: the last two steps read entries 4096 and 4097, which the first two steps
    // wrote.
    for (i32 i = 0; i < kRepeated; ++i) {
        g_permutation[kTableSize + i] = g_permutation[i];
        g_gradient1[kTableSize + i] = g_gradient1[i];
        g_gradient3[kTableSize + i] = g_gradient3[i];
    }
}

float PerlinNoise1(const float x)
{
    const LatticeAxis axis = Lattice(x);
    // At a whole coordinate offset0 and the fade weight are both 0, so the result is 0.
    const float start = axis.offset0 * g_gradient1[g_permutation[axis.cell0]];
    const float end = axis.offset1 * g_gradient1[g_permutation[axis.cell1]];
    return Mix(Fade(axis.offset0), start, end);
}

float PerlinNoise3(const float x, const float y, const float z)
{
    const LatticeAxis ax = Lattice(x);
    const LatticeAxis ay = Lattice(y);
    const LatticeAxis az = Lattice(z);

    // The permutation is chained through x, then y, and CornerDot adds z, giving each of the eight
    // cube corners its own table index.
    const i32 i = g_permutation[ax.cell0];
    const i32 j = g_permutation[ax.cell1];
    const i32 b00 = g_permutation[i + ay.cell0];
    const i32 b10 = g_permutation[j + ay.cell0];
    const i32 b01 = g_permutation[i + ay.cell1];
    const i32 b11 = g_permutation[j + ay.cell1];

    const float sx = Fade(ax.offset0);
    const float sy = Fade(ay.offset0);
    const float sz = Fade(az.offset0);

    // Blends along x on four edges, then along y, then z. A corner on the far side of an axis
    // takes offset1, the negative distance back to it.
    const float near0 = Mix(sx, CornerDot(b00 + az.cell0, ax.offset0, ay.offset0, az.offset0),
                            CornerDot(b10 + az.cell0, ax.offset1, ay.offset0, az.offset0));
    const float near1 = Mix(sx, CornerDot(b01 + az.cell0, ax.offset0, ay.offset1, az.offset0),
                            CornerDot(b11 + az.cell0, ax.offset1, ay.offset1, az.offset0));
    const float far0 = Mix(sx, CornerDot(b00 + az.cell1, ax.offset0, ay.offset0, az.offset1),
                           CornerDot(b10 + az.cell1, ax.offset1, ay.offset0, az.offset1));
    const float far1 = Mix(sx, CornerDot(b01 + az.cell1, ax.offset0, ay.offset1, az.offset1),
                           CornerDot(b11 + az.cell1, ax.offset1, ay.offset1, az.offset1));
    return Mix(sz, Mix(sy, near0, near1), Mix(sy, far0, far1));
}
