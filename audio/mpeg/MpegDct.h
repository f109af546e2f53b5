#pragma once

#include "platform/Types.h"

#include <cmath>
#include <numbers>
#include <type_traits>

// Factors 1 / (2 cos((2i + 1) pi / 2N)) of the butterfly stage of an N-point DCT.
template <i32 N>
struct MpegDctFactors {
    alignas(32) f32 value[N / 2];
    MpegDctFactors()
    {
        for (i32 i = 0; i < N / 2; ++i) {
            value[i] = static_cast<f32>(0.5 / std::cos((2 * i + 1) * std::numbers::pi / (2.0 * N)));
        }
    }

    static const MpegDctFactors& Get()
    {
        static const MpegDctFactors factors;
        return factors;
    }
};

// `value` in every lane of T (a float, or a vector of floats for DCTs run side by side).
template <typename T>
T MpegDctBroadcast(const f32 value)
{
    if constexpr (std::is_same_v<T, f32>) {
        return value;
    } else {
        T lanes{};
        for (i32 lane = 0; lane < static_cast<i32>(sizeof(T) / sizeof(f32)); ++lane) {
            lanes[lane] = value;
        }
        return lanes;
    }
}

// out[k] = sum of in[n] cos(pi (2n + 1) k / 2N): the fast DCT that splits into even and odd halves.
// With a vector T, each lane runs the same operations on its own DCT.
template <i32 N, typename T = f32>
struct MpegDct {
    static void Run(const T* in, T* out)
    {
        const MpegDctFactors<N>& factors = MpegDctFactors<N>::Get();
        T even[N / 2];
        T odd[N / 2];
        for (i32 n = 0; n < N / 2; ++n) {
            even[n] = in[n] + in[N - 1 - n];
            odd[n] = (in[n] - in[N - 1 - n]) * MpegDctBroadcast<T>(factors.value[n]);
        }
        T evenOut[N / 2];
        T oddOut[N / 2];
        MpegDct<N / 2, T>::Run(even, evenOut);
        MpegDct<N / 2, T>::Run(odd, oddOut);
        for (i32 k = 0; k < N / 2 - 1; ++k) {
            out[2 * k] = evenOut[k];
            out[2 * k + 1] = oddOut[k] + oddOut[k + 1];
        }
        out[N - 2] = evenOut[N / 2 - 1];
        out[N - 1] = oddOut[N / 2 - 1];
    }
};

template <typename T>
struct MpegDct<1, T> {
    static void Run(const T* in, T* out) { out[0] = in[0]; }
};

// Spreads the DCT outputs into the 2m values of one ring slot (the synthesis vector's halves that
// the window reads: its first m values and the m values from 2m on).
inline void MpegFillSlot(const f32* const dct, const i32 m, f32* const row)
{
    const i32 half = m / 2;
    for (i32 j = 0; j < half; ++j) {
        row[j] = dct[half + j];
    }
    row[half] = 0.0f;
    for (i32 j = half + 1; j < m; ++j) {
        row[j] = -dct[half + m - j];
    }
    for (i32 j = 0; j <= half; ++j) {
        row[m + j] = -dct[half - j];
    }
    for (i32 j = half + 1; j < m; ++j) {
        row[m + j] = -dct[j - half];
    }
}
