#pragma once

#include "platform/Types.h"

#include <cmath>
#include <numbers>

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

// out[k] = sum of in[n] cos(pi (2n + 1) k / 2N): the fast DCT that splits into even and odd halves.
template <i32 N>
struct MpegDct {
    static void Run(const f32* in, f32* out)
    {
        const MpegDctFactors<N>& factors = MpegDctFactors<N>::Get();
        f32 even[N / 2];
        f32 odd[N / 2];
        for (i32 n = 0; n < N / 2; ++n) {
            even[n] = in[n] + in[N - 1 - n];
            odd[n] = (in[n] - in[N - 1 - n]) * factors.value[n];
        }
        f32 evenOut[N / 2];
        f32 oddOut[N / 2];
        MpegDct<N / 2>::Run(even, evenOut);
        MpegDct<N / 2>::Run(odd, oddOut);
        for (i32 k = 0; k < N / 2 - 1; ++k) {
            out[2 * k] = evenOut[k];
            out[2 * k + 1] = oddOut[k] + oddOut[k + 1];
        }
        out[N - 2] = evenOut[N / 2 - 1];
        out[N - 1] = oddOut[N / 2 - 1];
    }
};

template <>
struct MpegDct<1> {
    static void Run(const f32* in, f32* out) { out[0] = in[0]; }
};
