#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The samples of a secondary buffer, shared by the buffer and its duplicates. Writes happen
// under the mixer's lock.
struct SampleStore {
    std::vector<std::uint8_t> bytes;
    std::uint32_t channels = 2;
    std::uint32_t bitsPerSample = 16;
    std::uint32_t rate = 44100;

    std::uint32_t FrameBytes() const { return channels * (bitsPerSample / 8); }
    std::uint32_t Frames() const { return static_cast<std::uint32_t>(bytes.size()) / FrameBytes(); }

    // One sample on the 16-bit scale; 8-bit samples are unsigned.
    float Sample(const std::uint32_t frame, const std::uint32_t channel) const
    {
        const std::size_t offset = static_cast<std::size_t>(frame) * FrameBytes();
        if (bitsPerSample == 8) {
            return static_cast<float>((static_cast<int>(bytes[offset + channel]) - 128) * 256);
        }
        const std::size_t at = offset + static_cast<std::size_t>(channel) * 2;
        const auto value = static_cast<std::int16_t>(bytes[at] | (bytes[at + 1] << 8));
        return static_cast<float>(value);
    }
};
