#pragma once

#include <cstdint>
#include <vector>

// Where a run of coefficients starts (frames before the position's frame) and how many it holds.
struct FilterRun {
    int back = 0;
    int count = 0;
};

// A Kaiser-windowed sinc for band-limited resampling, tabulated once per process. At unit scale
// (a source at or below the output rate) it spans kZeroCrossings source frames on each side and
// cuts off at the source's Nyquist frequency; for a faster source it is widened so that it cuts
// off at the output's.
class ResampleFilter {
public:
    static constexpr int kZeroCrossings = 24;
    static constexpr int kTaps = 2 * kZeroCrossings;
    static constexpr int kPhaseBits = 8;
    static constexpr int kPhases = 1 << kPhaseBits;
    // The narrowest scale (output rate over source rate) that widens the kernel: a source at
    // 200 kHz, the highest buffer frequency, against 44.1 kHz. Faster sources keep this width.
    static constexpr float kMinScale = 44100.0f / 200000.0f;
    static constexpr int kMaxHalfWidth = 109;
    static_assert(kZeroCrossings / kMinScale <= kMaxHalfWidth && kZeroCrossings / kMinScale > kMaxHalfWidth - 1);
    // Runs are padded with zero coefficients to a multiple of this.
    static constexpr int kLanes = 8;
    static constexpr int kMaxRun = (2 * kMaxHalfWidth + kLanes - 1) / kLanes * kLanes;

    static const ResampleFilter& Shared();

    ResampleFilter();

    // The filtered samples at unit scale for a position's fraction (32 bits), from runs that start
    // kZeroCrossings - 1 frames before the position's frame; a null right run is not read.
    void UnitFrame(std::uint32_t fraction, const float* left, const float* right, float& outLeft,
        float& outRight) const;
    // The coefficients at a scale below 1 (output rate over source rate), zero-padded to a
    // multiple of kLanes.
    FilterRun WideRun(std::uint32_t fraction, float scale, float* coefficients) const;

private:
    // count coefficients of one side, nearest frames first, stepping by direction.
    void SideRun(float nearest, float scale, int count, float* coefficients, int direction) const;

    std::vector<float> rows;   // kPhases + 1 rows of kTaps: row p holds the taps for fraction p / kPhases
    std::vector<float> curve;  // one side of the kernel, kPhases points per source frame
};

// The sum of count products (count a multiple of ResampleFilter::kLanes).
float DotRun(const float* coefficients, const float* samples, int count);
