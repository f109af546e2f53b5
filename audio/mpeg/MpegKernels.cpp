/*
 * Holds the plain C++ forms of the decoder's inner loops and chooses which set of function
 * pointers decoders get. MpegSelectedKernels returns the AVX2 set on x86 processors that support
 * it, unless the baseline flag is set. Callers such as MpegHybridFilter keep the returned address,
 * so changing the flag does not affect objects that already exist.
 */
#include "audio/mpeg/MpegKernels.h"

#include "audio/mpeg/MpegDct.h"

#include <atomic>

const MpegKernels& MpegAvx2Kernels();

namespace {

std::atomic<bool> g_baselineOnly{false};

void WindowSumBaseline(const f32* const* const rows, const f32 (*const weights)[32], const i32 m, f32* const pcm)
{
    alignas(32) f32 sum[32] = {};
    // The taps are added in ascending order for each j; another order would round differently and
    // break the bit-for-bit match with the wider forms.
    for (i32 tap = 0; tap < 16; ++tap) {
        const f32* const row = rows[tap];
        const f32* const tapWeights = weights[tap];
        for (i32 j = 0; j < m; ++j) {
            sum[j] += tapWeights[j] * row[j];
        }
    }
    for (i32 j = 0; j < m; ++j) {
        pcm[j] = sum[j];
    }
}

void Dct32Baseline(const f32* const in, f32* const out)
{
    MpegDct<32>::Run(in, out);
}

void FillSlot32Baseline(const f32* const dct, f32* const row)
{
    MpegFillSlot(dct, 32, row);
}

void DequantiseBaseline(const i32* const centred, const f32* const steps, const f32* const scales, f32* const out)
{
    for (i32 sb = 0; sb < 32; ++sb) {
        // The step is multiplied in before the scale, as in the AVX2 form, because the order
        // affects rounding.
        const f32 value = static_cast<f32>(centred[sb]) * steps[sb];
        out[sb] = value * scales[sb];
    }
}

void ImdctSumsBaseline(const f32* const in, const f32 (*const cosines)[20], f32* const half)
{
    for (i32 m = 0; m < 20; ++m) {
        half[m] = 0.0f;
    }
    for (i32 k = 0; k < 18; ++k) {
        const f32 x = in[k];
        const f32* const row = cosines[k];
        for (i32 m = 0; m < 20; ++m) {
            half[m] += x * row[m];
        }
    }
}

void ToInt16Baseline(const f32* const in, const i32 count, i16* const out)
{
    for (i32 i = 0; i < count; ++i) {
        const f32 value = in[i];
        // The limits are tested first because converting an out-of-range float to an integer is
        // undefined. NaN fails both tests and ends as 32767, while -1.7 truncates to -1.
        if (value < -32768.0f) {
            out[i] = -32768;
        } else if (value < 32767.0f) {
            out[i] = static_cast<i16>(static_cast<i32>(value));
        } else {
            out[i] = 32767;
        }
    }
}

constexpr MpegKernels kBaseline{WindowSumBaseline, Dct32Baseline, FillSlot32Baseline, DequantiseBaseline, ImdctSumsBaseline, ToInt16Baseline, "baseline"};

const MpegKernels& Widest()
{
#if defined(__x86_64__) || defined(__i386__)
    // The processor is queried once, on the first call.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        return MpegAvx2Kernels();
    }
#endif
    return kBaseline;
}

}  // namespace

const MpegKernels& MpegBaselineKernels()
{
    return kBaseline;
}

const MpegKernels& MpegSelectedKernels()
{
    return g_baselineOnly ? kBaseline : Widest();
}

void MpegUseBaselineKernels(const bool baseline)
{
    g_baselineOnly = baseline;
}
