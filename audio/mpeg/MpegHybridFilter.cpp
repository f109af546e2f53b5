/*
 * Turns the frequency lines of one channel's granule into 18 time slots of subband samples.
 * ReduceAliases works on the lines in place and belongs before Transform, which runs a long or
 * short inverse MDCT for each subband. Every transform yields 36 values: the first 18 are added to
 * the tail kept from the previous granule and output, the last 18 become the new tail. Granules
 * must therefore arrive in order, with one instance per channel. The cosine and window tables are
 * shared by all instances.
 */
#include "audio/mpeg/MpegHybridFilter.h"

#include "audio/mpeg/MpegKernels.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// 18 used columns rounded up to 20, the row length that the imdctSums kernels take; the two extra
// columns are zero.
constexpr i32 kPadded = 20;

struct HybridTables {
    // cos(pi / 72 (2i + 19)(2k + 1)) for the 18 outputs i = 0..8 and 18..26 that determine the rest.
    alignas(32) f32 longCos[18][kPadded];
    f32 longWindow[4][36];
    f32 shortCos[6][12];
    f32 shortWindow[12];
    f32 aliasCs[8];
    f32 aliasCa[8];

    HybridTables()
    {
        const f64 pi = std::numbers::pi;
        for (i32 k = 0; k < 18; ++k) {
            for (i32 m = 0; m < kPadded; ++m) {
                // Columns 0..8 stand for outputs 0..8 and columns 9..17 for outputs 18..26.
                const i32 i = m < 9 ? m : m + 9;
                longCos[k][m] = m < 18 ? static_cast<f32>(std::cos(pi / 72.0 * (2 * i + 19) * (2 * k + 1))) : 0.0f;
            }
        }
        for (i32 i = 0; i < 36; ++i) {
            const f32 sine = static_cast<f32>(std::sin(pi / 36.0 * (i + 0.5)));
            longWindow[0][i] = sine;
            // The start window: a long rise, a flat stretch, a short fall over 24..29, then zeros.
            // Row 3 is its mirror image, for going back from short to long blocks.
            longWindow[1][i] = i < 18 ? sine : (i < 24 ? 1.0f : (i < 30 ? static_cast<f32>(std::sin(pi / 12.0 * (i - 18 + 0.5))) : 0.0f));
            longWindow[3][i] = i < 6 ? 0.0f : (i < 12 ? static_cast<f32>(std::sin(pi / 12.0 * (i - 6 + 0.5))) : (i < 18 ? 1.0f : sine));
            longWindow[2][i] = sine;
        }
        for (i32 k = 0; k < 6; ++k) {
            for (i32 i = 0; i < 12; ++i) {
                shortCos[k][i] = static_cast<f32>(std::cos(pi / 24.0 * (2 * i + 7) * (2 * k + 1)));
            }
        }
        for (i32 i = 0; i < 12; ++i) {
            shortWindow[i] = static_cast<f32>(std::sin(pi / 12.0 * (i + 0.5)));
        }
        constexpr f64 kAlias[8] = {-0.6, -0.535, -0.33, -0.185, -0.095, -0.041, -0.0142, -0.0037};
        // The squares of each cs and ca pair add up to 1, so the butterfly is a rotation and keeps
        // the energy of the two lines. For -0.6 they are about 0.857 and -0.514.
        for (i32 i = 0; i < 8; ++i) {
            const f64 root = std::sqrt(1.0 + kAlias[i] * kAlias[i]);
            aliasCs[i] = static_cast<f32>(1.0 / root);
            aliasCa[i] = static_cast<f32>(kAlias[i] / root);
        }
    }
};

const HybridTables& Tables()
{
    static const HybridTables tables;
    return tables;
}

}  // namespace

MpegHybridFilter::MpegHybridFilter() : kernels(&MpegSelectedKernels())
{
    // Builds the shared tables now, so that the first granule does not pay for it.
    Tables();
}

void MpegHybridFilter::Reset()
{
    // Without a tail the next granule starts from silence instead of blending with unrelated
    // audio.
    std::memset(overlapState, 0, sizeof(overlapState));
}

void MpegHybridFilter::ReduceAliases(f32* const lines, const i32 boundaries)
{
    const HybridTables& t = Tables();
    for (i32 sb = 1; sb <= boundaries; ++sb) {
        f32* const low = lines + 18 * sb - 1;
        f32* const high = lines + 18 * sb;
        for (i32 i = 0; i < 8; ++i) {
            const f32 a = low[-i];
            const f32 b = high[i];
            low[-i] = a * t.aliasCs[i] - b * t.aliasCa[i];
            high[i] = b * t.aliasCs[i] + a * t.aliasCa[i];
        }
    }
}

void MpegHybridFilter::Long(const f32* const in, const i32 blockType, f32* const overlap,
                            f32* const out, const i32 stride) const
{
    const HybridTables& t = Tables();
    alignas(32) f32 half[kPadded];
    kernels->imdctSums(in, t.longCos, half);
    const f32* const w = t.longWindow[blockType];
    for (i32 i = 0; i < 9; ++i) {
        out[i * stride] = w[i] * half[i] + overlap[i];
    }
    // The first 18 outputs are antisymmetric about their middle, so output 9 is minus output 8,
    // and half is read backwards with the sign flipped.
    for (i32 i = 9; i < 18; ++i) {
        out[i * stride] = -w[i] * half[17 - i] + overlap[i];
    }
    // The old tail may be overwritten only now, after both loops above have added it.
    for (i32 i = 0; i < 9; ++i) {
        overlap[i] = w[18 + i] * half[9 + i];
    }
    // Outputs 18..35 are symmetric, so output 27 equals output 26, held in half[17].
    for (i32 i = 9; i < 18; ++i) {
        overlap[i] = w[18 + i] * half[26 - i];
    }
}

void MpegHybridFilter::Short(const f32* const in, f32* const overlap, f32* const out,
                             const i32 stride) const
{
    const HybridTables& t = Tables();
    f32 z[36] = {};
    for (i32 window = 0; window < 3; ++window) {
        f32 y[12] = {};
        for (i32 k = 0; k < 6; ++k) {
            // The lines of the three windows are interleaved: window 1 takes 1, 4, 7, 10, 13 and
            // 16.
            const f32 x = in[3 * k + window];
            for (i32 i = 0; i < 12; ++i) {
                y[i] += x * t.shortCos[k][i];
            }
        }
        for (i32 i = 0; i < 12; ++i) {
            // The windows start at 6, 12 and 18 and overlap by 6 values, hence the sum; z[0..5]
            // and z[30..35] stay zero.
            z[6 + 6 * window + i] += y[i] * t.shortWindow[i];
        }
    }
    for (i32 i = 0; i < 18; ++i) {
        out[i * stride] = z[i] + overlap[i];
        overlap[i] = z[18 + i];
    }
}

void MpegHybridFilter::Transform(const f32* const lines, const i32 blockType, const i32 longSubbands,
                                 const i32 nonZero, const i32 limit, f32* const out, const i32 stride)
{
    for (i32 sb = 0; sb < limit; ++sb) {
        f32* const column = out + sb;
        f32* const overlap = overlapState[sb];
        // Zero lines transform to zeros, so the old tail is the whole output and the new tail is
        // silent.
        if (sb >= nonZero) {
            for (i32 i = 0; i < 18; ++i) {
                column[i * stride] = overlap[i];
            }
            std::memset(overlap, 0, sizeof(overlapState[sb]));
        } else if (blockType == 2 && sb >= longSubbands) {
            Short(lines + 18 * sb, overlap, column, stride);
        } else {
            Long(lines + 18 * sb, sb < longSubbands ? 0 : blockType, overlap, column, stride);
        }
        // Frequency inversion negates the odd slots of odd subbands. It touches the output alone;
        // the saved tail keeps its sign until it has been added in the next granule.
        if ((sb & 1) != 0) {
            for (i32 i = 1; i < 18; i += 2) {
                column[i * stride] = -column[i * stride];
            }
        }
    }
}
