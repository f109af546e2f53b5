// The AVX2 forms of the MPEG audio kernels. Multiplies and adds stay separate (no fused
// multiply-add), so each lane rounds exactly as the baseline does.

#include "audio/mpeg/MpegKernels.h"

#if defined(__x86_64__) || defined(__i386__)

#include "audio/mpeg/MpegDct.h"

#include <immintrin.h>

#define CALDREVIN_AVX2 __attribute__((target("avx2")))

namespace {

// Four floats as one value, for DCTs run side by side (__m128 itself carries attributes that a
// template argument drops).
using FourLanes = f32 __attribute__((vector_size(16)));

CALDREVIN_AVX2 void WindowSumAvx2(const f32* const* const rows, const f32 (*const weights)[32], const i32 m,
                                  f32* const pcm)
{
    if (m == 32) {
        __m256 sum0 = _mm256_setzero_ps();
        __m256 sum1 = _mm256_setzero_ps();
        __m256 sum2 = _mm256_setzero_ps();
        __m256 sum3 = _mm256_setzero_ps();
        for (i32 tap = 0; tap < 16; ++tap) {
            const f32* const row = rows[tap];
            const f32* const tapWeights = weights[tap];
            sum0 = _mm256_add_ps(sum0, _mm256_mul_ps(_mm256_load_ps(tapWeights), _mm256_loadu_ps(row)));
            sum1 = _mm256_add_ps(sum1, _mm256_mul_ps(_mm256_load_ps(tapWeights + 8), _mm256_loadu_ps(row + 8)));
            sum2 = _mm256_add_ps(sum2, _mm256_mul_ps(_mm256_load_ps(tapWeights + 16), _mm256_loadu_ps(row + 16)));
            sum3 = _mm256_add_ps(sum3, _mm256_mul_ps(_mm256_load_ps(tapWeights + 24), _mm256_loadu_ps(row + 24)));
        }
        _mm256_storeu_ps(pcm, sum0);
        _mm256_storeu_ps(pcm + 8, sum1);
        _mm256_storeu_ps(pcm + 16, sum2);
        _mm256_storeu_ps(pcm + 24, sum3);
        return;
    }
    for (i32 j = 0; j < m; j += 8) {
        __m256 sum = _mm256_setzero_ps();
        for (i32 tap = 0; tap < 16; ++tap) {
            sum = _mm256_add_ps(sum, _mm256_mul_ps(_mm256_loadu_ps(weights[tap] + j), _mm256_loadu_ps(rows[tap] + j)));
        }
        _mm256_storeu_ps(pcm + j, sum);
    }
}

CALDREVIN_AVX2 __m256 Reversed(const __m256 values)
{
    return _mm256_permutevar8x32_ps(values, _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0));
}

// The butterfly of an N-point DCT whose halves are the 8-value vectors `low` (values 0..7) and
// `high` (values 8..15 of a 16-point block); `highReversed` is high already reversed.
struct Butterfly {
    __m256 even;
    __m256 odd;
};

CALDREVIN_AVX2 Butterfly Split(const __m256 low, const __m256 highReversed, const __m256 factors)
{
    return Butterfly{_mm256_add_ps(low, highReversed), _mm256_mul_ps(_mm256_sub_ps(low, highReversed), factors)};
}

// The recombination of a 16-point DCT from the 8-point DCTs of its halves: out[2k] = even[k],
// out[2k + 1] = odd[k] + odd[k + 1], the last odd value alone.
struct Sixteen {
    __m256 low;
    __m256 high;
};

CALDREVIN_AVX2 Sixteen Merge16(const __m256 even, const __m256 odd)
{
    const __m256 next = _mm256_permutevar8x32_ps(odd, _mm256_setr_epi32(1, 2, 3, 4, 5, 6, 7, 7));
    const __m256 sums = _mm256_blend_ps(_mm256_add_ps(odd, next), odd, 0x80);
    const __m256 low = _mm256_unpacklo_ps(even, sums);
    const __m256 high = _mm256_unpackhi_ps(even, sums);
    return Sixteen{_mm256_permute2f128_ps(low, high, 0x20), _mm256_permute2f128_ps(low, high, 0x31)};
}

CALDREVIN_AVX2 __m256 Joined(const __m128 low, const __m128 high)
{
    return _mm256_insertf128_ps(_mm256_castps128_ps256(low), high, 1);
}

// Everything stays in registers: a value stored in parts and read back whole (or shifted) waits
// for the stores to reach the cache.
CALDREVIN_AVX2 void Dct32Avx2(const f32* const in, f32* const out)
{
    const f32* const factors32 = MpegDctFactors<32>::Get().value;
    const f32* const factors16 = MpegDctFactors<16>::Get().value;
    const __m256 f16 = _mm256_load_ps(factors16);
    // 32 -> two 16-point halves.
    const Butterfly top0 = Split(_mm256_loadu_ps(in), Reversed(_mm256_loadu_ps(in + 24)), _mm256_load_ps(factors32));
    const Butterfly top1 =
        Split(_mm256_loadu_ps(in + 8), Reversed(_mm256_loadu_ps(in + 16)), _mm256_load_ps(factors32 + 8));
    // Each 16-point half -> two 8-point quarters.
    const Butterfly even = Split(top0.even, Reversed(top1.even), f16);
    const Butterfly odd = Split(top0.odd, Reversed(top1.odd), f16);
    // The four 8-point DCTs side by side, one per lane.
    __m128 lanes[8] = {
        _mm256_castps256_ps128(even.even), _mm256_castps256_ps128(even.odd),
        _mm256_castps256_ps128(odd.even),  _mm256_castps256_ps128(odd.odd),
        _mm256_extractf128_ps(even.even, 1), _mm256_extractf128_ps(even.odd, 1),
        _mm256_extractf128_ps(odd.even, 1),  _mm256_extractf128_ps(odd.odd, 1),
    };
    _MM_TRANSPOSE4_PS(lanes[0], lanes[1], lanes[2], lanes[3]);
    _MM_TRANSPOSE4_PS(lanes[4], lanes[5], lanes[6], lanes[7]);
    FourLanes lanesIn[8];
    for (i32 index = 0; index < 8; ++index) {
        lanesIn[index] = lanes[index];
    }
    FourLanes sideBySide[8];
    MpegDct<8, FourLanes>::Run(lanesIn, sideBySide);
    __m128 lanesOut[8];
    for (i32 index = 0; index < 8; ++index) {
        lanesOut[index] = sideBySide[index];
    }
    _MM_TRANSPOSE4_PS(lanesOut[0], lanesOut[1], lanesOut[2], lanesOut[3]);
    _MM_TRANSPOSE4_PS(lanesOut[4], lanesOut[5], lanesOut[6], lanesOut[7]);
    const Sixteen evenOut = Merge16(Joined(lanesOut[0], lanesOut[4]), Joined(lanesOut[1], lanesOut[5]));
    const Sixteen oddOut = Merge16(Joined(lanesOut[2], lanesOut[6]), Joined(lanesOut[3], lanesOut[7]));
    // Two 16-point DCTs -> the 32 outputs: odd[k] + odd[k + 1], the last odd value alone.
    const __m256i rotation = _mm256_setr_epi32(1, 2, 3, 4, 5, 6, 7, 0);
    const __m256 rotatedLow = _mm256_permutevar8x32_ps(oddOut.low, rotation);
    const __m256 rotatedHigh = _mm256_permutevar8x32_ps(oddOut.high, rotation);
    const __m256 sums0 = _mm256_add_ps(oddOut.low, _mm256_blend_ps(rotatedLow, rotatedHigh, 0x80));
    const __m256 sums1 = _mm256_blend_ps(_mm256_add_ps(oddOut.high, rotatedHigh), oddOut.high, 0x80);
    const __m256 low0 = _mm256_unpacklo_ps(evenOut.low, sums0);
    const __m256 high0 = _mm256_unpackhi_ps(evenOut.low, sums0);
    const __m256 low1 = _mm256_unpacklo_ps(evenOut.high, sums1);
    const __m256 high1 = _mm256_unpackhi_ps(evenOut.high, sums1);
    _mm256_storeu_ps(out, _mm256_permute2f128_ps(low0, high0, 0x20));
    _mm256_storeu_ps(out + 8, _mm256_permute2f128_ps(low0, high0, 0x31));
    _mm256_storeu_ps(out + 16, _mm256_permute2f128_ps(low1, high1, 0x20));
    _mm256_storeu_ps(out + 24, _mm256_permute2f128_ps(low1, high1, 0x31));
}

CALDREVIN_AVX2 __m256 Negated(const __m256 values)
{
    return _mm256_xor_ps(values, _mm256_set1_ps(-0.0f));
}

// The moves of MpegFillSlot for 32 outputs: row[0..15] = dct[16..31], row[16] = 0,
// row[17..47] = -dct[31..1] and row[48..63] = -dct[0..15]. Row 17..48 is -dct[31..0] whole.
CALDREVIN_AVX2 void FillSlot32Avx2(const f32* const dct, f32* const row)
{
    _mm256_storeu_ps(row, _mm256_loadu_ps(dct + 16));
    _mm256_storeu_ps(row + 8, _mm256_loadu_ps(dct + 24));
    row[16] = 0.0f;
    for (i32 i = 0; i < 32; i += 8) {
        _mm256_storeu_ps(row + 17 + i, Negated(Reversed(_mm256_loadu_ps(dct + 24 - i))));
    }
    _mm256_storeu_ps(row + 48, Negated(_mm256_loadu_ps(dct)));
    _mm256_storeu_ps(row + 56, Negated(_mm256_loadu_ps(dct + 8)));
}

CALDREVIN_AVX2 void DequantiseAvx2(const i32* const centred, const f32* const steps, const f32* const scales,
                                   f32* const out)
{
    for (i32 sb = 0; sb < 32; sb += 8) {
        const __m256i codes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(centred + sb));
        const __m256 value = _mm256_mul_ps(_mm256_cvtepi32_ps(codes), _mm256_loadu_ps(steps + sb));
        _mm256_storeu_ps(out + sb, _mm256_mul_ps(value, _mm256_loadu_ps(scales + sb)));
    }
}

CALDREVIN_AVX2 void ImdctSumsAvx2(const f32* const in, const f32 (*const cosines)[20], f32* const half)
{
    __m256 low = _mm256_setzero_ps();
    __m256 middle = _mm256_setzero_ps();
    __m128 high = _mm_setzero_ps();
    for (i32 k = 0; k < 18; ++k) {
        const f32* const row = cosines[k];
        const __m256 x = _mm256_set1_ps(in[k]);
        low = _mm256_add_ps(low, _mm256_mul_ps(x, _mm256_loadu_ps(row)));
        middle = _mm256_add_ps(middle, _mm256_mul_ps(x, _mm256_loadu_ps(row + 8)));
        high = _mm_add_ps(high, _mm_mul_ps(_mm256_castps256_ps128(x), _mm_loadu_ps(row + 16)));
    }
    _mm256_storeu_ps(half, low);
    _mm256_storeu_ps(half + 8, middle);
    _mm_storeu_ps(half + 16, high);
}

// NaN compares false both times and gives 32767, as in the baseline.
CALDREVIN_AVX2 void ToInt16Avx2(const f32* const in, const i32 count, i16* const out)
{
    const __m256 lowest = _mm256_set1_ps(-32768.0f);
    const __m256 highest = _mm256_set1_ps(32767.0f);
    for (i32 i = 0; i < count; i += 8) {
        const __m256 values = _mm256_loadu_ps(in + i);
        const __m256i truncated = _mm256_cvttps_epi32(values);
        const __m256 below = _mm256_cmp_ps(values, lowest, _CMP_LT_OQ);
        const __m256 inside = _mm256_cmp_ps(values, highest, _CMP_LT_OQ);
        __m256i result = _mm256_blendv_epi8(_mm256_set1_epi32(32767), truncated, _mm256_castps_si256(inside));
        result = _mm256_blendv_epi8(result, _mm256_set1_epi32(-32768), _mm256_castps_si256(below));
        const __m128i packed = _mm_packs_epi32(_mm256_castsi256_si128(result), _mm256_extracti128_si256(result, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), packed);
    }
}

constexpr MpegKernels kAvx2{WindowSumAvx2, Dct32Avx2, FillSlot32Avx2, DequantiseAvx2, ImdctSumsAvx2, ToInt16Avx2, "avx2"};

}  // namespace

const MpegKernels& MpegAvx2Kernels()
{
    return kAvx2;
}

#endif
