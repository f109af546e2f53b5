#pragma once

#include "platform/Types.h"

// The inner loops of MPEG audio decoding, in a baseline x86-64 form and in wider SIMD forms
// chosen at run time by the processor. Every form does the same floating-point operations in
// the same order on each value, so all give the same samples bit for bit.
struct MpegKernels {
    // pcm[j] = sum over the 16 taps, in order, of weights[tap][j] * rows[tap][j], for j < m
    // (m is 8, 16 or 32).
    void (*windowSum)(const f32* const* rows, const f32 (*weights)[32], i32 m, f32* pcm);
    // The 32-point DCT of MpegDct<32>.
    void (*dct32)(const f32* in, f32* out);
    // MpegFillSlot of 32 DCT outputs into the 64 values of a ring slot.
    void (*fillSlot32)(const f32* dct, f32* row);
    // out[i] = (f32)centred[i] * steps[i] * scales[i] for the 32 subbands.
    void (*dequantise)(const i32* centred, const f32* steps, const f32* scales, f32* out);
    // The layer III long-block IMDCT sums: half[m] = sum over k < 18, in order, of in[k] *
    // cosines[k][m], for the 20 values m of each padded row.
    void (*imdctSums)(const f32* in, const f32 (*cosines)[20], f32* half);
    // 16-bit samples of `count` floats (a multiple of 8): below -32768 gives -32768, below 32767
    // the value truncated, anything else 32767.
    void (*toInt16)(const f32* in, i32 count, i16* out);
    const char* name;
};

const MpegKernels& MpegBaselineKernels();
// The widest form this processor runs; the baseline when MpegUseBaselineKernels(true) was called.
const MpegKernels& MpegSelectedKernels();
// For comparisons between the forms; takes effect for decoders initialised afterwards.
void MpegUseBaselineKernels(bool baseline);
