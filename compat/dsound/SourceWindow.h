#pragma once

#include "compat/dsound/ResampleFilter.h"
#include "compat/dsound/SampleStore.h"

#include <algorithm>
#include <array>
#include <cstdint>

// The source frames around a voice's position as floats, kept while the voice resamples. Frames
// behind the position are the ones it played, so a loop's wrap or a half of a ring rewritten
// behind it does not change what the filter sees; frames ahead are read as the position nears
// them. Before a fresh start nothing was played: those frames are silence.
class SourceWindow {
public:
    static constexpr int kHalf = ResampleFilter::kMaxHalfWidth;
    static constexpr int kSize = 2 * kHalf;

    bool IsFilled() const { return filled; }
    // Frames from the position's frame to the first one the window has not read: a write there
    // or after it is heard in its place.
    std::uint32_t UnreadAhead() const { return filled ? kHalf + 1 : 0; }
    // The voice starts anew at its position.
    void Restart();
    // Reads the window around the position's frame.
    void Fill(const SampleStore& store, std::uint32_t frame, bool looping);
    // The position moved on by count frames from frame; a window not filled only counts them.
    void Advance(const SampleStore& store, const std::uint32_t frame, const std::uint32_t count, const bool looping)
    {
        played = std::min<std::uint32_t>(played + count, kHalf);
        if (filled && count != 0) {
            Push(store, frame, count, looping);
        }
    }
    // Forgets the frames while the voice plays its store's frames as they are; they are read
    // again when it resamples.
    void Drop() { filled = false; }

    // Runs of the window from back frames before the position's frame on.
    const float* Left(const int back) const { return left.data() + head + (kHalf - 1 - back); }
    const float* Right(const int back) const { return right.data() + head + (kHalf - 1 - back); }

private:
    void Push(const SampleStore& store, std::uint32_t frame, std::uint32_t count, bool looping);
    void Put(int slot, const SampleStore& store, std::int64_t frames, std::int64_t frame, bool looping);

    // Each frame sits at its slot and kSize slots later, so every run of kSize is contiguous; the
    // tail lets a run padded with zero coefficients read past it.
    std::array<float, 2 * kSize + ResampleFilter::kLanes> left{};
    std::array<float, 2 * kSize + ResampleFilter::kLanes> right{};
    int head = 0;
    std::uint32_t played = 0;
    bool filled = false;
};
