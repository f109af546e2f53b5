/*
 * Keeps a ring of 218 stereo float frames around a voice's position. Fill reads the whole ring,
 * Push overwrites its oldest slots as the position moves on, and both store frames through Put.
 */
#include "compat/dsound/SourceWindow.h"

void SourceWindow::Restart()
{
    filled = false;
    played = 0;
}

void SourceWindow::Fill(const SampleStore& store, const std::uint32_t frame, const bool looping)
{
    const auto frames = static_cast<std::int64_t>(store.Frames());
    head = 0;
    for (int slot = 0; slot < kSize; ++slot) {
        // Slot 108 is the position's own frame, so offsets run from -108 to 109.
        const int offset = slot - (kHalf - 1);
        // With played at 3, offset -3 is read but -5 becomes frame -1 with looping off, which Put
        // stores as silence.
        const bool unplayed = offset < 0 && static_cast<std::uint32_t>(-offset) > played;
        Put(slot, store, frames, unplayed ? -1 : static_cast<std::int64_t>(frame) + offset, looping && !unplayed);
    }
    filled = true;
}

void SourceWindow::Push(const SampleStore& store, const std::uint32_t frame, const std::uint32_t count,
    const bool looping)
{
    // A jump this long replaces every slot, so the window is read afresh around the new position.
    if (count >= static_cast<std::uint32_t>(kSize)) {
        Fill(store, static_cast<std::uint32_t>((static_cast<std::uint64_t>(frame) + count) % store.Frames()), looping);
        return;
    }
    const auto frames = static_cast<std::int64_t>(store.Frames());
    // The last frame already held: moving 2 frames on from 500 reads 610 and 611.
    const std::int64_t newest = static_cast<std::int64_t>(frame) + kHalf;
    for (std::uint32_t n = 1; n <= count; ++n) {
        Put(head, store, frames, newest + n, looping);
        head = (head + 1) % kSize;
    }
}

void SourceWindow::Put(const int slot, const SampleStore& store, const std::int64_t frames, std::int64_t frame,
    const bool looping)
{
    if (looping && (frame < 0 || frame >= frames)) {
        // The remainder keeps the sign of a negative frame, hence the added length: -3 of 1000
        // becomes 997.
        frame = ((frame % frames) + frames) % frames;
    }
    float first = 0.0f;
    float second = 0.0f;
    if (frame >= 0 && frame < frames) {
        first = store.Sample(static_cast<std::uint32_t>(frame), 0);
        second = store.channels == 2 ? store.Sample(static_cast<std::uint32_t>(frame), 1) : first;
    }
    left[slot] = first;
    left[slot + kSize] = first;
    right[slot] = second;
    right[slot + kSize] = second;
}
