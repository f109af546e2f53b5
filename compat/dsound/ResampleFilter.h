#pragma once

#include <cstdint>
#include <vector>

// Where a run of coefficients starts (frames before the position's frame) and how many it holds.
struct FilterRun {
    int back = 0;
    int count = 0;
};

// Kaiser-windowed sincs for band-limited resampling, tabulated once per process. At unit scale
// (a source at or below the output rate) the kernel spans kUnitReach source frames on each side,
// passes the band to 0.45 of the source rate and stops from its half rate on, so that no image
// of the source's band comes out; for a faster source a shorter kernel that cuts off at its
// Nyquist frequency is widened so that it cuts off at the output's.
class ResampleFilter {
public:
    static constexpr int kUnitReach = 56;
    static constexpr int kTaps = 2 * kUnitReach;
    static constexpr int kWideZeroCrossings = 24;
    static constexpr int kPhaseBits = 8;
    static constexpr int kPhases = 1 << kPhaseBits;
    // The narrowest scale (output rate over source rate) that widens the kernel: a source at
    // 200 kHz, the highest buffer frequency, against 44.1 kHz. Faster sources keep this width.
    static constexpr float kMinScale = 44100.0f / 200000.0f;
    static constexpr int kMaxHalfWidth = 109;
    static_assert(kWideZeroCrossings / kMinScale <= kMaxHalfWidth
        && kWideZeroCrossings / kMinScale > kMaxHalfWidth - 1);
    static_assert(kUnitReach <= kMaxHalfWidth);
    // Runs are padded with zero coefficients to a multiple of this.
    static constexpr int kLanes = 8;
    static constexpr int kMaxRun = (2 * kMaxHalfWidth + kLanes - 1) / kLanes * kLanes;

    static const ResampleFilter& Shared();

    ResampleFilter();

    // The filtered samples at unit scale for a position's fraction (32 bits), from runs that start
    // kUnitReach - 1 frames before the position's frame; a null right run is not read.
    void UnitFrame(std::uint32_t fraction, const float* left, const float* right, float& outLeft,
        float& outRight) const;
    // The coefficients at a scale below 1 (output rate over source rate), zero-padded to a
    // multiple of kLanes.
    FilterRun WideRun(std::uint32_t fraction, float scale, float* coefficients) const;

private:
    // count coefficients of one side, nearest frames first, stepping by direction.
    void SideRun(float nearest, float scale, int count, float* coefficients, int direction) const;

    std::vector<float> rows;   // kPhases rows of kTaps: row p holds the taps for fraction p / kPhases
    std::vector<float> rises;  // per row, what each tap gains up to the next fraction's row
    std::vector<float> curve;  // one side of the widened kernel, kPhases points per source frame
};

// The sum of count products (count a multiple of ResampleFilter::kLanes).
float DotRun(const float* coefficients, const float* samples, int count);
