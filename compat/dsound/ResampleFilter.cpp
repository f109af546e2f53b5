#include "compat/dsound/ResampleFilter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The unit kernel: a sinc cut at 0.4733 of the source rate under a Kaiser window of beta 9.3
// over kUnitReach frames on each side. Its response stays within 2e-4 of 1 up to 0.449 of the
// source rate, lies 93 dB down from the half rate on and 98 dB down from 0.52 on.
constexpr double kUnitCutoff = 0.4733;
constexpr double kUnitBeta = 9.3;
// The widened kernel: Kaiser's beta for about 75 dB of stopband over a transition of a tenth of
// the rate around its Nyquist frequency: flat to 0.45 of the rate, from 0.55 on suppressed.
constexpr double kWideBeta = 7.35;
constexpr int kCurvePoints = ResampleFilter::kWideZeroCrossings * ResampleFilter::kPhases;
constexpr float kFractionScale = 1.0f / 4294967296.0f;
constexpr float kPhaseFractionScale = 1.0f / static_cast<float>(1u << (32 - ResampleFilter::kPhaseBits));

double BesselI0(const double x)
{
    double sum = 1.0;
    double term = 1.0;
    const double half = x / 2.0;
    for (int k = 1; term > 1e-12 * sum; ++k) {
        term *= (half / k) * (half / k);
        sum += term;
    }
    return sum;
}

// A sinc cut at cutoff (cycles per frame) at a distance of u frames, windowed over reach frames.
double WindowedSinc(const double u, const double cutoff, const int reach, const double beta)
{
    const double edge = u / reach;
    if (edge >= 1.0) {
        return 0.0;
    }
    const double sinc =
        u == 0.0 ? 2.0 * cutoff : std::sin(2.0 * std::numbers::pi * cutoff * u) / (std::numbers::pi * u);
    return sinc * BesselI0(beta * std::sqrt(1.0 - edge * edge)) / BesselI0(beta);
}

// The widened kernel at a distance of u source frames before widening.
double WideKernel(const double u)
{
    // Exact at whole frames: a position on a frame gives that frame as it is.
    if (u == std::floor(u)) {
        return u == 0.0 ? 1.0 : 0.0;
    }
    return WindowedSinc(u, 0.5, ResampleFilter::kWideZeroCrossings, kWideBeta);
}

// The sum of the lanes, pairwise.
float SumLanes(float* lanes)
{
    for (int width = ResampleFilter::kLanes / 2; width > 0; width /= 2) {
        for (int lane = 0; lane < width; ++lane) {
            lanes[lane] += lanes[lane + width];
        }
    }
    return lanes[0];
}

} // namespace

const ResampleFilter& ResampleFilter::Shared()
{
    static const ResampleFilter filter;
    return filter;
}

// The curve runs on in zeros for a frame past its end, as far as a widened run reaches.
ResampleFilter::ResampleFilter()
    : rows(kPhases * kTaps), rises(kPhases * kTaps), curve(kCurvePoints + kPhases + 2, 0.0f)
{
    for (int point = 0; point < kCurvePoints; ++point) {
        curve[point] = static_cast<float>(WideKernel(static_cast<double>(point) / kPhases));
    }
    const auto tapAt = [](const int phase, const int tap) {
        const double offset = tap - (kUnitReach - 1) - static_cast<double>(phase) / kPhases;
        return static_cast<float>(WindowedSinc(std::abs(offset), kUnitCutoff, kUnitReach, kUnitBeta));
    };
    for (int phase = 0; phase < kPhases; ++phase) {
        for (int tap = 0; tap < kTaps; ++tap) {
            rows[phase * kTaps + tap] = tapAt(phase, tap);
            rises[phase * kTaps + tap] = tapAt(phase + 1, tap) - rows[phase * kTaps + tap];
        }
    }
}

void ResampleFilter::UnitFrame(const std::uint32_t fraction, const float* left, const float* right, float& outLeft,
    float& outRight) const
{
    const std::uint32_t phase = fraction >> (32 - kPhaseBits);
    const float between = static_cast<float>(fraction & ((1u << (32 - kPhaseBits)) - 1)) * kPhaseFractionScale;
    const float* low = rows.data() + phase * kTaps;
    const float* rise = rises.data() + phase * kTaps;
    float leftLanes[kLanes] = {};
    // One channel takes each coefficient as it is made; two share them.
    if (right == nullptr) {
        for (int at = 0; at < kTaps; at += kLanes) {
            for (int lane = 0; lane < kLanes; ++lane) {
                leftLanes[lane] += (low[at + lane] + between * rise[at + lane]) * left[at + lane];
            }
        }
        outLeft = SumLanes(leftLanes);
        outRight = outLeft;
        return;
    }
    float coefficients[kTaps];
    for (int tap = 0; tap < kTaps; ++tap) {
        coefficients[tap] = low[tap] + between * rise[tap];
    }
    outLeft = DotRun(coefficients, left, kTaps);
    outRight = DotRun(coefficients, right, kTaps);
}

FilterRun ResampleFilter::WideRun(const std::uint32_t fraction, const float scale, float* coefficients) const
{
    const float clamped = std::max(scale, kMinScale);
    const auto half = static_cast<int>(std::ceil(kWideZeroCrossings / clamped));
    const float offset = static_cast<float>(fraction) * kFractionScale;
    // From the position's frame back, and from the next frame on, each tap lies a frame further
    // out than the one before it.
    SideRun(offset, clamped, half, coefficients + half - 1, -1);
    SideRun(1.0f - offset, clamped, half, coefficients + half, 1);
    const int padded = (2 * half + kLanes - 1) / kLanes * kLanes;
    std::fill(coefficients + 2 * half, coefficients + padded, 0.0f);
    return FilterRun{half - 1, padded};
}

void ResampleFilter::SideRun(const float nearest, const float scale, const int count, float* coefficients,
    const int direction) const
{
    const float pointsPerFrame = scale * kPhases;
    for (int m = 0; m < count; ++m) {
        const float at = (nearest + static_cast<float>(m)) * pointsPerFrame;
        const auto point = static_cast<int>(at);
        const float between = at - static_cast<float>(point);
        coefficients[m * direction] = scale * (curve[point] + between * (curve[point + 1] - curve[point]));
    }
}

float DotRun(const float* coefficients, const float* samples, const int count)
{
    float lanes[ResampleFilter::kLanes] = {};
    for (int at = 0; at < count; at += ResampleFilter::kLanes) {
        for (int lane = 0; lane < ResampleFilter::kLanes; ++lane) {
            lanes[lane] += coefficients[at + lane] * samples[at + lane];
        }
    }
    return SumLanes(lanes);
}
