#pragma once

#include "platform/Types.h"

struct MpegKernels;

// The layer III hybrid filterbank of one channel: alias reduction, IMDCT with the block-type
// windows, overlap-add with the previous granule and frequency inversion.
class MpegHybridFilter {
public:
    static constexpr i32 kSubbands = 32;
    static constexpr i32 kSlots = 18;

    MpegHybridFilter();

    void Reset();
    // Alias reduction between the subbands of the long part: every boundary below
    // boundaries (1 for a mixed block), where lines of lower subbands may be non-zero.
    static void ReduceAliases(f32* lines, i32 boundaries);
    // Transforms the first subbands of lines (576 values, 18 per subband) into the subband
    // samples out[slot * stride + subband]. Subbands from nonZero on hold only zero lines; subbands
    // from the limit on are not produced. longSubbands of a mixed block use the normal window.
    void Transform(const f32* lines, i32 blockType, i32 longSubbands, i32 nonZero, i32 limit,
                   f32* out, i32 stride);

private:
    void Long(const f32* in, i32 blockType, f32* overlap, f32* out, i32 stride) const;
    void Short(const f32* in, f32* overlap, f32* out, i32 stride) const;

    alignas(32) f32 overlapState[kSubbands][kSlots] = {};
    const MpegKernels* kernels;
};
